/*
 * Finds poster art and season counts for a title by asking TMDB or, without a stored key, the
 * iTunes search, and saves the chosen picture to a local file. resolve runs the whole path: a kept
 * file is returned at once, otherwise search yields hits, bestMatch picks one and downloadTo
 * stores its poster. The JSON helpers throw ParseFailure on a malformed answer, and the methods
 * that use them catch it. An empty list, an empty string or nullopt therefore stands for a failed
 * request as well as for no match.
 */
#include "services/media_art.h"

#include "core/app_db.h"
#include "core/settings/films_settings.h"
#include "core/settings/setting_store.h"
#include "services/cover_files.h"
#include "services/credential_store.h"
#include "services/http_fetch.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <cmath>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

using Answer = HttpAnswer;

// A URL without scheme or host, which is what an empty base address leads to, comes back as a
// default Answer without a request being made.
QCoro::Task<Answer> httpGet(QUrl url)
{
    Answer out;
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        co_return out;
    QNetworkRequest req(url);
    req.setTransferTimeout(films_settings::kRequestTimeoutMs);
    // The key rides in the query, so a redirect may not take it to another host.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    co_return co_await httpFetch(req);
}

// Thrown by the helpers below for an answer of the wrong shape. Both searches and seasonInfo catch
// it, so one malformed member turns the whole answer into an empty result.
struct ParseFailure {};

// The text goes through decodeHttpText and back to UTF-8, the encoding QJsonDocument::fromJson
// expects. An array at the root is passed on too, so callers check for an object themselves.
QJsonValue parse(const Answer &a)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(decodeHttpText(a).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        throw ParseFailure{};
    if (doc.isObject())
        return doc.object();
    return doc.array();
}

// "results" of an answer; missing or null is empty.
QJsonArray resultsOf(const Answer &a)
{
    const QJsonValue root = parse(a);
    if (!root.isObject())
        throw ParseFailure{};
    const QJsonValue r = root.toObject().value(QLatin1String("results"));
    if (r.isUndefined() || r.isNull())
        return {};
    if (!r.isArray())
        throw ParseFailure{};
    return r.toArray();
}

// A text member: none when missing or null; anything but text is a malformed answer.
std::optional<QString> textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw ParseFailure{};
    return v.toString();
}

// A whole-number member: 0 when missing or null.
qint64 integerOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble())
        throw ParseFailure{};
    const double d = v.toDouble();
    // 9e15 lies just under 2^53 (about 9.007e15), up to which a double holds each whole number
    // exactly. So 42.0 passes, while 42.5 and 1e16 are refused.
    if (d != std::floor(d) || std::abs(d) > 9e15)
        throw ParseFailure{};
    return qint64(d);
}

// Takes the year from the first four characters: "2019-05-01" gives 2019, while "201" is too short
// and "soon" is no number, so both give none.
std::optional<int> yearOf(const QString &date)
{
    if (date.size() < 4)
        return std::nullopt;
    bool ok = false;
    const int y = date.left(4).toInt(&ok);
    return ok ? std::optional<int>(y) : std::nullopt;
}

QCoro::Task<QString> base(settings::Setting<QString> address)
{
    auto read = settings::get(address);
    QString out = (co_await std::move(read)).trimmed();
    // The paths appended later start with "/", so "host/" with "/3/tv" would otherwise become
    // "host//3/tv".
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    co_return out;
}

// As a URI component: all but A-Z a-z 0-9 - _ . ! ~ * ' ( ) encoded, a blank as %20.
QString component(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()")); }

// Case matters: "series", like any other kind, is searched as a film.
bool isSeries(const QString &kind) { return kind == QLatin1String("Series"); }

QCoro::Task<Answer> tmdbGet(QString pathAndQuery)
{
    auto root = base(films_settings::kTmdbBase);
    const QString r = co_await std::move(root);
    // The path arrives percent-encoded, and fromEncoded keeps it so: a "%26" inside a title stays
    // data and does not split the query as "&" would.
    auto get = httpGet(QUrl::fromEncoded((r + pathAndQuery).toUtf8()));
    co_return co_await std::move(get);
}

} // namespace

QCoro::Task<QString> MediaArt::tmdbKey()
{
    auto read = loadSecret(films_settings::kTmdbKey);
    const QString key = co_await std::move(read);
    co_return key.trimmed();
}

QCoro::Task<QList<MediaHit>> MediaArt::_searchTmdb(QString title, QString kind, QString key, int limit)
{
    // The key is encoded like any other value, so a stray "&" or "#" in it cannot add parameters.
    const QString path = QStringLiteral("/3/search/") +
                         (isSeries(kind) ? QStringLiteral("tv") : QStringLiteral("movie")) +
                         QStringLiteral("?api_key=") + component(key) + QStringLiteral("&query=") + component(title) +
                         QStringLiteral("&include_adult=false");
    auto get = tmdbGet(path);
    const Answer a = co_await std::move(get);
    if (!a.reached || a.status != 200)
        co_return {};
    auto images = base(films_settings::kTmdbImageBase);
    const QString img = co_await std::move(images);
    try {
        const QJsonArray results = resultsOf(a);
        QList<MediaHit> out;
        // The limit counts results looked at, not hits kept: with a limit of 10 and three of ten
        // results lacking a poster, 7 hits come back.
        for (int i = 0; i < results.size() && i < limit; ++i) {
            // An entry that is not an object rejects the whole answer, unlike one without poster
            // or title, which is merely skipped.
            if (!results[i].isObject())
                co_return {};
            const QJsonObject o = results[i].toObject();
            const QString poster = textOf(o, "poster_path").value_or(QString());
            // Films carry title and release_date, series name and first_air_date; trying one and
            // then the other lets a single loop serve both kinds.
            const auto name = textOf(o, "title");
            const QString title = name ? *name : textOf(o, "name").value_or(QString());
            const auto release = textOf(o, "release_date");
            const QString date = release ? *release : textOf(o, "first_air_date").value_or(QString());
            const qint64 id = integerOf(o, "id");
            if (poster.isEmpty() || title.isEmpty())
                continue;
            // poster_path brings its own leading "/", so "/abc.jpg" gives "/t/p/w500/abc.jpg" for
            // the poster and the smaller w185 form for the thumbnail.
            out << MediaHit{title, yearOf(date), img + QStringLiteral("/t/p/w500") + poster,
                            img + QStringLiteral("/t/p/w185") + poster, id};
        }
        co_return out;
    } catch (const ParseFailure &) {
        co_return {};
    }
}

QCoro::Task<QList<MediaHit>> MediaArt::_searchItunes(QString title, QString kind, int limit)
{
    const bool series = isSeries(kind);
    auto root = base(films_settings::kItunesBase);
    const QString r = co_await std::move(root);
    // Here the limit travels in the query; the loop below does not cap the results again.
    const QString path = QStringLiteral("/search?term=") + component(title) + QStringLiteral("&media=") +
                         (series ? QStringLiteral("tvShow") : QStringLiteral("movie")) + QStringLiteral("&entity=") +
                         (series ? QStringLiteral("tvSeason") : QStringLiteral("movie")) + QStringLiteral("&limit=") +
                         QString::number(limit);
    auto get = httpGet(QUrl::fromEncoded((r + path).toUtf8()));
    const Answer a = co_await std::move(get);
    if (!a.reached || a.status != 200)
        co_return {};
    // Matches the size part of an artwork address: "100x100bb" becomes "600x600bb" for the poster
    // and "200x200bb" for the thumbnail. An address without that part is used unchanged for both.
    static const QRegularExpression size(QStringLiteral("\\d+x\\d+bb"));
    try {
        const QJsonArray results = resultsOf(a);
        QList<MediaHit> out;
        for (const QJsonValue &v : results) {
            if (!v.isObject())
                co_return {};
            const QJsonObject o = v.toObject();
            const QString art = textOf(o, "artworkUrl100").value_or(QString());
            const auto track = textOf(o, "trackName");
            const QString name = track ? *track : textOf(o, "collectionName").value_or(QString());
            const auto date = textOf(o, "releaseDate");
            if (art.isEmpty() || name.isEmpty())
                continue;
            QString poster = art;
            QString thumb = art;
            poster.replace(size, QStringLiteral("600x600bb"));
            thumb.replace(size, QStringLiteral("200x200bb"));
            // The 0 marks a hit without a TMDB id; seasonInfo takes an id under 1 as unknown and
            // searches by title instead.
            out << MediaHit{name, date ? yearOf(*date) : std::nullopt, poster, thumb, 0};
        }
        co_return out;
    } catch (const ParseFailure &) {
        co_return {};
    }
}

// The key alone picks the source. With one, the answer from TMDB is final even when empty; iTunes
// is not asked as a second try.
QCoro::Task<QList<MediaHit>> MediaArt::search(QString title, QString kind, int limit)
{
    auto read = tmdbKey();
    const QString key = co_await std::move(read);
    if (!key.isEmpty()) {
        auto db = _searchTmdb(title, kind, key, limit);
        co_return co_await std::move(db);
    }
    auto store = _searchItunes(title, kind, limit);
    co_return co_await std::move(store);
}

// Reduces a title to lower-case a-z, 0-9 and single blanks, so "Spider-Man:  Far" and "spiderman
// far" compare equal. Other characters are dropped, not replaced by a blank.
QString MediaArt::_norm(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString out;
    for (QChar c : text.toLower()) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
            out += c;
    }
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

// Tries an equal normalised title first, then a hit that starts with the wanted one, then simply
// the first hit. For "Alien" with the hits "Aliens" and "Alien" the second wins, although the
// first would pass as a prefix match. Only an empty list gives nullopt.
std::optional<MediaHit> MediaArt::bestMatch(const QString &title, const QList<MediaHit> &hits)
{
    if (hits.isEmpty())
        return std::nullopt;
    const QString n = _norm(title);
    for (const MediaHit &h : hits)
        if (_norm(h.title) == n)
            return h;
    for (const MediaHit &h : hits)
        if (_norm(h.title).startsWith(n))
            return h;
    return hits.first();
}

QString MediaArt::destFor(const QString &kind, const QString &title)
{
    return cover_files::destFor(QStringLiteral("media_") + kind.toLower(), title);
}

QCoro::Task<QString> MediaArt::downloadTo(QString url, QString dest)
{
    // Picture hosts never see the key.
    auto get = httpGet(QUrl(url));
    const Answer a = co_await std::move(get);
    // saveAnswer decides whether the picture is accepted; the empty string tells the caller that
    // it was not.
    if (!cover_files::saveAnswer(a, dest))
        co_return QString();
    co_return QFileInfo(dest).absoluteFilePath();
}

QCoro::Task<QString> MediaArt::resolve(QString title, QString kind)
{
    const QString dest = destFor(kind, title);
    // Ends the call before any network use. A cover set through setCoverFromUrl lies under the
    // same dest, so while isKept accepts it, no search replaces it.
    if (cover_files::isKept(dest))
        co_return QFileInfo(dest).absoluteFilePath();
    auto find = search(title, kind, 10);
    const QList<MediaHit> hits = co_await std::move(find);
    const auto best = bestMatch(title, hits);
    if (!best)
        co_return QString();
    auto get = downloadTo(best->posterUrl, dest);
    co_return co_await std::move(get);
}

// Leaves out the isKept check of resolve, which would hand back the old poster without downloading
// the new one.
QCoro::Task<QString> MediaArt::setCoverFromUrl(QString kind, QString title, QString url)
{
    // The new picture replaces the old file only once it is complete and accepted, so a failed
    // download leaves the title with the poster it had.
    auto get = downloadTo(url, destFor(kind, title));
    co_return co_await std::move(get);
}

QCoro::Task<std::optional<SeasonInfo>> MediaArt::seasonInfo(QString title, qint64 tmdbId)
{
    auto read = tmdbKey();
    const QString key = co_await std::move(read);
    // The season count comes from TMDB alone, so without a key there is nothing to ask.
    if (key.isEmpty())
        co_return std::nullopt;
    qint64 id = tmdbId;
    if (id < 1) {
        auto find = _searchTmdb(title, QStringLiteral("Series"), key, 10);
        const QList<MediaHit> hits = co_await std::move(find);
        const auto best = bestMatch(title, hits);
        if (!best || best->tmdbId < 1)
            co_return std::nullopt;
        id = best->tmdbId;
    }
    auto get = tmdbGet(QStringLiteral("/3/tv/%1?api_key=").arg(id) + component(key));
    const Answer a = co_await std::move(get);
    if (!a.reached || a.status != 200)
        co_return std::nullopt;
    try {
        const QJsonValue root = parse(a);
        if (!root.isObject())
            co_return std::nullopt;
        // A missing or null number_of_seasons gives 0, while text or a fraction throws and ends in
        // nullopt.
        co_return SeasonInfo{id, int(integerOf(root.toObject(), "number_of_seasons"))};
    } catch (const ParseFailure &) {
        co_return std::nullopt;
    }
}

} // namespace vexo
