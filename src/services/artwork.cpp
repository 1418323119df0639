/*
 * Finds cover pictures for games and saves them under a path made from source and id. resolve
 * tries the nearest place first: a cover already kept, Steam's cache on disk, Steam's picture
 * host, and last steamGridDb, which searches a service that needs a key. Requests run through
 * httpGet, with serviceGet carrying the key and _download carrying no headers. A missing key, no
 * answer or an unreadable answer gives an empty result, while a file that cannot be removed or
 * copied throws ArtworkError.
 */
#include "services/artwork.h"

#include "core/app_db.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/setting_store.h"
#include "services/cover_files.h"
#include "services/credential_store.h"
#include "services/http_fetch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <atomic>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

using Answer = HttpAnswer;

// Zero means no override. Atomic, so it can be set while another thread reads it.
std::atomic<int> g_testTimeoutMs{0};

// The arguments are taken by value because the coroutine can be suspended after a caller's
// temporaries are gone.
QCoro::Task<Answer> httpGet(QUrl url, Headers headers, bool sameOriginOnly)
{
    Answer out;
    // Without a scheme and a host there is nothing to ask, so the default answer goes back and no
    // request is made.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        co_return out;
    QNetworkRequest req(url);
    for (const auto &[name, value] : headers)
        req.setRawHeader(name, value);
    // A request that carries the key never follows a redirect to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, sameOriginOnly
                                                                   ? QNetworkRequest::SameOriginRedirectPolicy
                                                                   : QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled server ends the step as no answer instead of holding the batch.
    req.setTransferTimeout(Artwork::transferTimeoutMs());
    co_return co_await httpFetch(req);
}

// Signals an answer of the wrong shape from the parsing helpers to the coroutines, which catch it
// and return an empty result.
struct ParseFailure {};

// The "data" list of a service answer; a missing or null one is empty. Throws ParseFailure.
QJsonArray dataOf(const Answer &a)
{
    QJsonParseError err;
    // The body is first decoded to text and then encoded again, since fromJson takes UTF-8.
    const QJsonDocument doc = QJsonDocument::fromJson(decodeHttpText(a).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ParseFailure{};
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    // A "data" of null counts as no results, but one that is a number or an object is a failure.
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isArray())
        throw ParseFailure{};
    return data.toArray();
}

QCoro::Task<QString> base(settings::Setting<QString> address)
{
    auto read = settings::get(address);
    QString out = (co_await read).trimmed();
    // The paths added later begin with a slash, so all trailing ones go. An address made of
    // slashes alone becomes empty, and httpGet then refuses the result for want of a host.
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    co_return out;
}

QCoro::Task<QString> serviceBase()
{
    auto pending6 = base(gaming_settings::kSteamGridDbBase);
    co_return co_await std::move(pending6);
}

QCoro::Task<Answer> serviceGet(QString pathAndQuery, Headers headers)
{
    auto pending7 = serviceBase();
    const QString root = co_await std::move(pending7);
    // The path is percent-encoded already, so the address is parsed as encoded. The last argument
    // keeps redirects on the same origin, as the headers hold the key.
    auto pending8 = httpGet(QUrl::fromEncoded((root + pathAndQuery).toUtf8()), headers, true);
    co_return co_await std::move(pending8);
}

QString searchPath(const QString &name)
{
    // The name must stay a single path segment: "A/B?" becomes "A%2FB%3F". The five characters
    // listed are left as they are.
    return QStringLiteral("/api/v2/search/autocomplete/") + QString::fromLatin1(QUrl::toPercentEncoding(name, "!*'()"));
}

QString steamGridsPath(const QString &appId)
{
    // Encoded because steamGridDb passes the id on without the digit check that resolve makes.
    return QStringLiteral("/api/v2/grids/steam/") + QString::fromLatin1(QUrl::toPercentEncoding(appId)) +
           QStringLiteral("?dimensions=600x900");
}

// A Steam app id is decimal digits; anything else is never put into a cache path or an address.
bool plainSteamId(const QString &appId)
{
    // The loop below would let an empty id through.
    if (appId.isEmpty())
        return false;
    // Compared with '0' to '9' directly, as QChar's own digit test also accepts digits of other
    // scripts.
    for (QChar c : appId)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString gameGridsPath(qint64 id) { return QStringLiteral("/api/v2/grids/game/%1?dimensions=600x900").arg(id); }

// All or nothing: one entry of the wrong shape rejects the whole list. The id is required, while
// name and release date may be missing or null but not of another type.
QList<SgdbGame> parseHits(const QJsonArray &data)
{
    QList<SgdbGame> out;
    for (const QJsonValue &v : data) {
        if (!v.isObject())
            throw ParseFailure{};
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        if (!id.isDouble())
            throw ParseFailure{};
        SgdbGame g;
        // JSON numbers arrive as doubles, which hold whole numbers exactly up to 2^53.
        g.id = qint64(id.toDouble());
        const QJsonValue name = o.value(QLatin1String("name"));
        if (!name.isNull() && !name.isUndefined()) {
            if (!name.isString())
                throw ParseFailure{};
            g.name = name.toString();
        }
        const QJsonValue released = o.value(QLatin1String("release_date"));
        if (!released.isNull() && !released.isUndefined()) {
            if (!released.isDouble())
                throw ParseFailure{};
            // The value is in seconds since 1970, so 1000000000 gives 2001.
            g.year = QDateTime::fromSecsSinceEpoch(qint64(released.toDouble())).date().year();
        }
        out << g;
    }
    return out;
}

// More lenient than parseHits: a member of another type reads as empty text and does not fail the
// answer.
QString textMember(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A file that is not there is fine; an existing one that cannot be deleted throws.
void removeOrThrow(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw ArtworkError(QStringLiteral("Could not replace %1").arg(QDir::toNativeSeparators(path)));
}

void copyOver(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite, so the target has to go first. A caller should know that
    // the source is usable before it calls this.
    removeOrThrow(to);
    QFile src(from);
    if (!src.copy(to))
        throw ArtworkError(
            QStringLiteral("Could not copy %1: %2").arg(QDir::toNativeSeparators(from), src.errorString()));
}

} // namespace

int Artwork::transferTimeoutMs()
{
    const int forTests = g_testTimeoutMs.load();
    // Zero or a negative value set by a test falls back to the normal timeout.
    return forTests > 0 ? forTests : gaming_settings::kRequestTimeoutMs;
}

void Artwork::setTransferTimeoutForTests(int ms) { g_testTimeoutMs.store(ms); }

QString Artwork::_artDir() { return cover_files::artDir(); }

QString Artwork::_safe(const QString &id) { return cover_files::safeName(id); }

// The one naming rule that resolve, steamGridDb and setCoverFromUrl share, so a cover saved by one
// of them is found by the others.
QString Artwork::destFor(const QString &source, const QString &id) { return cover_files::destFor(source, id); }

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> Artwork::_headers()
{
    auto read = loadSecret(gaming_settings::kSteamGridDbKey);
    const QString key = co_await read;
    // An empty list stands for no key, and the callers take it as the sign to stop before sending
    // a request.
    if (key.isEmpty())
        co_return {};
    co_return Headers{{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toUtf8()}};
}

QCoro::Task<bool> Artwork::_download(QUrl url, QString dest)
{
    // Picture hosts never see the key: no headers here.
    auto pending9 = httpGet(url, {}, false);
    const Answer a = co_await std::move(pending9);
    // The HTTP answer is passed on unchecked; saveAnswer decides whether it becomes a file, and
    // its verdict is the result.
    co_return cover_files::saveAnswer(a, dest);
}

QCoro::Task<QList<SgdbGame>> Artwork::searchGames(QString name)
{
    auto pending10 = _headers();
    const Headers headers = co_await std::move(pending10);
    // No key, no connection, another status and an unreadable answer all look like no hits to the
    // caller.
    if (headers.isEmpty())
        co_return {};
    auto pending11 = serviceGet(searchPath(name), headers);
    const Answer a = co_await std::move(pending11);
    if (!a.reached || a.status != 200)
        co_return {};
    try {
        co_return parseHits(dataOf(a));
    } catch (const ParseFailure &) {
        co_return {};
    }
}

QCoro::Task<QList<SgdbGrid>> Artwork::gridsFor(qint64 id)
{
    auto pending12 = _headers();
    const Headers headers = co_await std::move(pending12);
    if (headers.isEmpty())
        co_return {};
    auto pending13 = serviceGet(gameGridsPath(id), headers);
    const Answer a = co_await std::move(pending13);
    if (!a.reached || a.status != 200)
        co_return {};
    try {
        const QJsonArray data = dataOf(a);
        QList<SgdbGrid> out;
        // At most the first ten pictures. A malformed entry among them empties the result, while
        // later entries are not looked at.
        for (int i = 0; i < data.size() && i < 10; ++i) {
            if (!data[i].isObject())
                co_return {};
            const QJsonObject o = data[i].toObject();
            SgdbGrid g;
            g.url = textMember(o, "url");
            g.thumb = textMember(o, "thumb");
            // Without a thumbnail the full picture stands in for it.
            if (g.thumb.isEmpty())
                g.thumb = g.url;
            out << g;
        }
        co_return out;
    } catch (const ParseFailure &) {
        co_return {};
    }
}

// Four rules from strict to loose, each tried on the whole list before the next. For "Star Road",
// the hits "Star Road 2" and "STAR ROAD" give the second, although the first also begins with the
// name. A list that is not empty always yields a hit.
std::optional<SgdbGame> Artwork::bestMatch(const QString &name, const QList<SgdbGame> &hits)
{
    if (hits.isEmpty())
        return std::nullopt;
    // Keeps a to z, digits and spaces after lowering the case, so "Star-Road!" and "StarRoad" both
    // become "starroad". Accented letters are dropped, not replaced by plain ones.
    auto norm = [](const QString &s) {
        QString out;
        for (QChar c : s.toLower()) {
            const ushort u = c.unicode();
            if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
                out += c;
        }
        return out.trimmed();
    };
    const QString exact = name.toLower().trimmed();
    for (const SgdbGame &h : hits)
        if (h.name.toLower().trimmed() == exact)
            return h;
    const QString n = norm(name);
    for (const SgdbGame &h : hits)
        if (norm(h.name) == n)
            return h;
    // Catches hits with a longer title, such as an edition name after the game's own.
    for (const SgdbGame &h : hits)
        if (norm(h.name).startsWith(n))
            return h;
    // Nothing resembles the name, so the service's own order decides.
    return hits.first();
}

QCoro::Task<QString> Artwork::steamGridDb(ScannedGame game, bool force)
{
    auto pending14 = _headers();
    const Headers headers = co_await std::move(pending14);
    if (headers.isEmpty())
        co_return QString();
    const QString dest = destFor(game.source, game.appId);
    // The old file has to go before the check below, which would otherwise return it.
    if (force)
        removeOrThrow(dest);
    if (cover_files::isKept(dest))
        co_return dest;

    // The search goes first, for Steam games too; its best hit is the last candidate.
    auto pending15 = serviceGet(searchPath(game.name), headers);
    const Answer search = co_await std::move(pending15);
    // The later service requests go to the same address, so no answer here ends the attempt.
    if (!search.reached)
        co_return QString();
    // In order of preference: for a Steam game the pictures listed under its app id, then those of
    // the best search hit.
    QStringList candidates;
    if (game.source == QLatin1String("steam"))
        candidates << steamGridsPath(game.appId);
    // Another status just leaves out the search's candidate, and a Steam game can still go on with
    // its app id. An unreadable answer ends the attempt for both.
    if (search.status == 200) {
        try {
            if (const auto hit = bestMatch(game.name, parseHits(dataOf(search))))
                candidates << gameGridsPath(hit->id);
        } catch (const ParseFailure &) {
            co_return QString();
        }
    }
    for (const QString &path : std::as_const(candidates)) {
        auto pending16 = serviceGet(path, headers);
        const Answer a = co_await std::move(pending16);
        if (!a.reached)
            co_return QString();
        // This candidate has nothing to offer, but the next may; a server that did not answer has
        // already ended the loop above.
        if (a.status != 200)
            continue;
        QString url;
        try {
            const QJsonArray data = dataOf(a);
            // No pictures, or a first one without an address, moves on to the next candidate. A
            // first entry or address of the wrong type gives up.
            if (data.isEmpty())
                continue;
            if (!data[0].isObject())
                co_return QString();
            const QJsonValue u = data[0].toObject().value(QLatin1String("url"));
            if (u.isUndefined() || u.isNull())
                continue;
            if (!u.isString())
                co_return QString();
            url = u.toString();
        } catch (const ParseFailure &) {
            co_return QString();
        }
        // A picture that cannot be fetched or saved does not end the search; the loop goes on to
        // the next candidate.
        auto pending17 = _download(QUrl(url), dest);
        const bool pending17ok = co_await std::move(pending17);
        if (pending17ok)
            co_return dest;
    }
    co_return QString();
}

QCoro::Task<QString> Artwork::resolve(ScannedGame game)
{
    const QString dest = destFor(game.source, game.appId);
    if (cover_files::isKept(dest))
        co_return dest;
    // An id with anything but digits skips the cache and the picture host and goes straight to
    // steamGridDb.
    if (game.source == QLatin1String("steam") && plainSteamId(game.appId)) {
        for (const QString &root : GameScanner::steamRoots()) {
            const QString cache = QDir(root).filePath(QStringLiteral("appcache/librarycache"));
            // The cache is looked up in two layouts, a folder per app and a flat one: for id 42,
            // "42/library_600x900.jpg" and then "42_library_600x900.jpg".
            const QStringList names = {QString(game.appId + QStringLiteral("/library_600x900.jpg")),
                                       QString(game.appId + QStringLiteral("_library_600x900.jpg"))};
            for (const QString &name : names) {
                const QString file = QDir(cache).filePath(name);
                if (cover_files::isKept(file)) {
                    // Copied to dest, so the next call finds it at the first check and no longer
                    // depends on Steam's cache.
                    copyOver(file, dest);
                    co_return dest;
                }
            }
        }
        auto pending18 = base(gaming_settings::kSteamImageBase);
        const QString images = co_await std::move(pending18);
        // The library picture is tried first, and the header picture only if that one could not be
        // saved.
        for (const char *file : {"/library_600x900.jpg", "/header.jpg"}) {
            const QUrl url = QUrl::fromEncoded(
                (images + QStringLiteral("/steam/apps/") + game.appId + QLatin1String(file)).toUtf8());
            auto pending19 = _download(url, dest);
            const bool pending19ok = co_await std::move(pending19);
            if (pending19ok)
                co_return dest;
        }
    }
    // Without force, since dest was found missing above and there is no old cover to clear.
    auto pending20 = steamGridDb(game, false);
    co_return co_await std::move(pending20);
}

QCoro::Task<QString> Artwork::setCoverFromUrl(QString source, QString id, QString url)
{
    const QString dest = destFor(source, id);
    // The old cover is removed before the download starts, so after an empty result it is no
    // longer there.
    removeOrThrow(dest);
    auto pending21 = _download(QUrl(url), dest);
    const bool pending21ok = co_await std::move(pending21);
    if (!pending21ok)
        co_return QString();
    co_return dest;
}

QCoro::Task<QString> Artwork::importCustom(QString path, qint64 launcherId)
{
    const QString suffix = QFileInfo(path).suffix();
    // For launcher 7, "pic.PNG" becomes "custom_7.PNG"; a file without a suffix gets no trailing
    // dot.
    const QString name = QStringLiteral("custom_%1").arg(launcherId) +
                         (suffix.isEmpty() ? QString() : QString(QLatin1Char('.') + suffix));
    const QString dest = QDir(_artDir()).filePath(name);
    // Checked before copyOver, which deletes the target first: a wrong path would otherwise cost
    // the cover already there.
    if (!QFileInfo(path).isFile())
        throw ArtworkError(QStringLiteral("Could not read %1").arg(QDir::toNativeSeparators(path)));
    copyOver(path, dest);
    co_return dest;
}

} // namespace vexo
