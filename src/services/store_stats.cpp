/*
 * Collects an app's rating figures from its Google Play page and from Apple's look-up service, and
 * caches them per project. StoreStats::get answers from the settings cache while the record is
 * fresh; otherwise it asks the stores one after the other, merges both results into one record and
 * writes that back. Play figures are cut out of the page's HTML with regular expressions, Apple's
 * come from a JSON answer. Both requests go through one HTTP helper that reports a failure as an
 * empty answer, so one store failing does not lose the other's figures.
 */
#include "services/store_stats.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"
#include "services/http_fetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>
#include <chrono>
#include <cmath>
#include <qcoro/qcoronetworkreply.h>

namespace vexo {

namespace {

// Handed out by reference so that setLookupBase can replace the address in place. A look-up copies
// it before sending its request, so a change affects only later ones.
QUrl &lookupBaseSlot()
{
    static QUrl base(QStringLiteral("https://itunes.apple.com"));
    return base;
}

QNetworkAccessManager &network()
{
    // Lives as long as the application; created on the thread of the first call (the UI thread).
    static auto *nam = newAppNetwork();
    return *nam;
}

// The charset in the Content-Type decides the decoding: "text/html; charset=utf-8" captures
// "utf-8", quoted or not. With no charset, or one QStringDecoder does not know, the bytes are read
// as Latin-1, which has a character for every byte.
QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetRe(QStringLiteral(R"(charset\s*=\s*"?([^";\s]+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = charsetRe.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

struct Answer {
    bool ok = false; // status 200 and the whole body arrived
    QByteArray body;
    QByteArray contentType;
};

// A status other than 200, a network error and a time-out all end as an Answer with `ok` false and
// an empty body, so callers need to test only `ok`.
QCoro::Task<Answer> fetch(QNetworkRequest request)
{
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network().get(request);
    const bool finished = co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(StoreStats::kTimeoutMs));
    Answer out;
    if (finished) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && reply->error() == QNetworkReply::NoError) {
            out.ok = true;
            out.body = reply->readAll();
            out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        }
    } else {
        // The wait gave up while the reply was still running, so it is stopped before being
        // released below.
        reply->abort();
    }
    reply->deleteLater();
    co_return out;
}

QCoro::Task<PlayFigures> fetchPlay(QString playUrl)
{
    QNetworkRequest req{QUrl(StoreStats::playAddress(playUrl))};
    req.setRawHeader("User-Agent", StoreStats::kUserAgent.toLatin1());
    const Answer a = co_await fetch(req);
    if (!a.ok)
        co_return PlayFigures{};
    co_return StoreStats::parsePlay(decodeBody(a.body, a.contentType));
}

struct AppStoreFigures {
    std::optional<double> rating;
    std::optional<qint64> count;
};

// The app id is the first run of digits that follows "id" in the address: ".../app/name/id123456"
// asks for "/lookup?id=123456". An address without one gives no figures and sends no request.
QCoro::Task<AppStoreFigures> fetchAppStore(QString appStoreUrl)
{
    static const QRegularExpression idRe(QStringLiteral(R"(id(\d+))"));
    const auto m = idRe.match(appStoreUrl);
    if (!m.hasMatch())
        co_return AppStoreFigures{};
    QUrl url = StoreStats::lookupBase();
    // A base ending in "/" would otherwise give "//lookup".
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/lookup"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("id"), m.captured(1));
    url.setQuery(q);
    const Answer a = co_await fetch(QNetworkRequest(url));
    AppStoreFigures out;
    if (!a.ok)
        co_return out;
    const QJsonDocument doc = QJsonDocument::fromJson(a.body);
    if (!doc.isObject())
        co_return out;
    const QJsonValue results = doc.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty())
        co_return out;
    const QJsonObject first = results.toArray().first().toObject();
    bool bad = false;
    out.rating = storejson::number(first.value(QLatin1String("averageUserRating")), &bad);
    if (bad) // an unreadable rating ends the look-up with nothing
        co_return AppStoreFigures{};
    out.count = storejson::integer(first.value(QLatin1String("userRatingCount")), &bad);
    co_return out; // an unreadable count keeps the rating
}

} // namespace

// ---- StoreStats ----

QUrl StoreStats::lookupBase() { return lookupBaseSlot(); }
void StoreStats::setLookupBase(const QUrl &base) { lookupBaseSlot() = base; }

QString StoreStats::playAddress(const QString &playUrl)
{
    if (playUrl.contains(QLatin1String("hl=")))
        return playUrl;
    return playUrl + (playUrl.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
           QStringLiteral("hl=en");
}

PlayFigures StoreStats::parsePlay(const QString &page)
{
    // Rating and count come from one match, so they are found only where ratingCount directly
    // follows ratingValue: ratingValue":"4.5","ratingCount":"1200" gives 4.5 and 1200.
    static const QRegularExpression ratingRe(
        QStringLiteral(R"re(ratingValue"?\s*:\s*"?([0-9.]+)"?\s*,\s*"?ratingCount"?\s*:\s*"?(\d+))re"));
    // Finds the figure by the English label after it, which is why playAddress asks for "hl=en".
    // The text is kept as shown, "10K+" for example.
    static const QRegularExpression downloadsRe(
        QStringLiteral(R"(>([0-9][0-9.,]*[KMB]?\+?)</div><div[^>]*>Downloads<)"));
    PlayFigures out;
    const auto r = ratingRe.match(page);
    if (r.hasMatch()) {
        // The pattern also admits text such as "4.5.1" and digit runs too long for a qint64; `ok`
        // then drops that figure alone.
        bool ok = false;
        const double rating = r.captured(1).toDouble(&ok);
        if (ok)
            out.rating = rating;
        const qint64 count = r.captured(2).toLongLong(&ok);
        if (ok)
            out.count = count;
    }
    const auto d = downloadsRe.match(page);
    if (d.hasMatch())
        out.downloads = d.captured(1);
    return out;
}

QCoro::Task<std::optional<StoreStatsData>> StoreStats::get(std::optional<qint64> projectId, QString playUrl,
                                                           QString appStoreUrl, bool force)
{
    if (playUrl.isEmpty() && appStoreUrl.isEmpty())
        co_return std::nullopt;
    using Cache = settings::Member<QString>;
    const std::optional<Cache> cache = projectId ? std::optional(projects::kStoreStats(*projectId)) : std::nullopt;
    // `force` skips only this read; the fresh figures are still written to the cache below.
    if (cache && !force) {
        const std::optional<QString> stored = co_await settings::find(*cache);
        if (stored) {
            const auto cached = StoreStatsData::fromJsonText(*stored);
            // The limit is 72,000,000 ms. A stored text that does not decode falls through to a
            // new fetch.
            if (cached && cached->at.msecsTo(Clock::current()) < kFreshSecs * 1000)
                co_return cached;
        }
    }

    StoreStatsData fresh;
    // The Play request ends before Apple's starts, so with both addresses set the waiting can add
    // up to two time-outs, 24 s.
    if (!playUrl.isEmpty()) {
        const PlayFigures play = co_await fetchPlay(playUrl);
        fresh.pr = play.rating;
        fresh.pc = play.count;
        fresh.pi = play.downloads;
    }
    if (!appStoreUrl.isEmpty()) {
        const AppStoreFigures apple = co_await fetchAppStore(appStoreUrl);
        fresh.ir = apple.rating;
        fresh.ic = apple.count;
    }
    // Stamped after both fetches, so the age counts from when the record was complete. A store
    // that gave nothing is stored as null beside the other's figures.
    fresh.at = Clock::current();
    if (!fresh.hasAny())
        co_return std::nullopt;
    if (cache)
        co_await settings::set(*cache, fresh.toJson());
    co_return fresh;
}

// Age is not checked, so stale records come back too. A key that is not a whole number, or a text
// that does not decode, is skipped without losing the rest.
QCoro::Task<QMap<qint64, StoreStatsData>> StoreStats::cachedAll()
{
    const QMap<QString, QString> all = co_await settings::members(projects::kStoreStats);
    QMap<qint64, StoreStatsData> out;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        const auto data = ok ? StoreStatsData::fromJsonText(it.value()) : std::nullopt;
        if (data)
            out.insert(id, *data);
    }
    co_return out;
}

} // namespace vexo
