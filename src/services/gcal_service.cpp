#include "services/gcal_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/iso_time.h"
#include "core/ops/settings_ops.h"
#include "core/settings/events_settings.h"
#include "core/settings/setting_store.h"
#include "services/feed_fetch.h"
#include "services/http_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <chrono>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

namespace vexo {

namespace {

QNetworkAccessManager &network()
{
    // Lives as long as the application; used only from the interface thread.
    static auto *nam = newAppNetwork();
    return *nam;
}

struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};

struct Fetched {
    QByteArray body;
    QByteArray contentType;
};

// One GET within the limits of a feed fetch; none on any failure.
QCoro::Task<std::optional<Fetched>> fetch(QUrl url)
{
    if (!feed_fetch::isAllowedAddress(url))
        co_return std::nullopt; // not requested at all
    QNetworkRequest request(url);
    // Each hop is checked like the address itself, so a feed can't redirect to a local file or
    // to plain http elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().get(request));
    QNetworkReply *r = reply.get();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(r, &QNetworkReply::redirected, r, [r](const QUrl &target) {
        // Never from https down to plain http, not even to this machine.
        const QUrl next = r->url().resolved(target);
        if (feed_fetch::isAllowedAddress(next) &&
            (next.scheme() == QLatin1String("https") || r->url().scheme() == QLatin1String("http")))
            Q_EMIT r->redirectAllowed();
        else
            r->abort();
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, tooLarge](qint64 received, qint64 total) {
        if (received > feed_fetch::kMaxBodyBytes || total > feed_fetch::kMaxBodyBytes) {
            *tooLarge = true;
            r->abort();
        }
    });
    const bool finished = co_await qCoro(r).waitForFinished(std::chrono::milliseconds(feed_fetch::kTimeoutMs));
    if (!finished) {
        r->abort();
        co_return std::nullopt;
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*tooLarge || r->error() != QNetworkReply::NoError || status != 200)
        co_return std::nullopt;
    Fetched out{r->readAll(), r->rawHeader("Content-Type")};
    if (out.body.size() > feed_fetch::kMaxBodyBytes)
        co_return std::nullopt;
    co_return out;
}

// What the parse of one fetched feed gives the refresh.
struct Parsed {
    qsizetype count = 0;
    QString entry; // the cache entry's JSON text
};

// Off the interface thread: a large feed takes a noticeable time to decode, read and expand. None
// when the body does not decode or is not a calendar.
std::optional<Parsed> parseFeed(const Fetched &got, const QDateTime &from, const QDateTime &to)
{
    const std::optional<QString> text = feed_fetch::decodeBody(got.body, got.contentType);
    if (!text || !IcsParser::looksLikeCalendar(*text))
        return std::nullopt;
    const QList<EventItem> events = IcsParser::parseIcs(*text, from, to);
    return Parsed{events.size(), gcalEntryText(events)};
}

QString syncMessage(qsizetype events, int ok, int failed)
{
    const QString eventCount =
        countText(events, QStringLiteral("event"), QStringLiteral("events")); // lint: not a table (plural word)
    if (failed > 0)
        return QStringLiteral("Synced %1 (%2 ok, %3 failed).").arg(eventCount).arg(ok).arg(failed);
    return QStringLiteral("Synced %1 from %2 calendar%3.")
        .arg(eventCount)
        .arg(ok)
        .arg(ok == 1 ? QString() : QStringLiteral("s"));
}

// The cache object written back: the feeds' entries in list order (each id once), then, when
// `keepOthers`, the entries of ids no longer listed.
QString cacheText(const QList<GCalCalendar> &feeds, const GCalCache &kept, const QHash<QString, QString> &fresh,
                  bool keepOthers)
{
    QList<std::pair<QString, QString>> entries;
    QSet<QString> done;
    for (const GCalCalendar &feed : feeds) {
        if (done.contains(feed.id))
            continue;
        if (const auto f = fresh.constFind(feed.id); f != fresh.constEnd())
            entries.append({feed.id, *f});
        else if (const auto k = kept.constFind(feed.id); k != kept.constEnd())
            entries.append({feed.id, gcalEntryText(*k)});
        else
            continue;
        done.insert(feed.id);
    }
    if (keepOthers)
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
            if (!done.contains(it.key()))
                entries.append({it.key(), gcalEntryText(it.value())});
    return encodeGCalCache(entries);
}

} // namespace

QCoro::Task<QList<GCalCalendar>> GCalService::calendars()
{
    const QString stored = co_await settings::get(kGCalCalendars);
    if (!stored.isEmpty())
        co_return decodeGCalCalendars(stored);

    // Nothing stored yet: an older installation's single feed becomes the first entry.
    const QString url = (co_await settings::get(kGCalLegacyUrl)).trimmed();
    if (url.isEmpty())
        co_return QList<GCalCalendar>();
    GCalCalendar feed;
    feed.id = _newId();
    feed.name = kGCalLegacyName;
    feed.url = url;
    feed.enabled = co_await settings::get(kGCalLegacyShow);
    QList<GCalCalendar> list;
    list.append(feed);
    co_await saveCalendars(list);
    const std::optional<QString> cache = co_await settings::find(kGCalCache);
    const std::optional<QJsonValue> events = cache ? decodeLegacyGCalCache(*cache) : std::nullopt;
    if (events) {
        QList<std::pair<QString, QString>> entries;
        entries.append({feed.id, gcalEntryText(*events)});
        co_await settings::set(kGCalCache, encodeGCalCache(entries));
    }
    co_return list;
}

QCoro::Task<> GCalService::saveCalendars(QList<GCalCalendar> list)
{
    co_await settings::set(kGCalCalendars, encodeGCalCalendars(list));
}

QCoro::Task<GCalCalendar> GCalService::addCalendar(QString name, QString url)
{
    QList<GCalCalendar> list = co_await calendars();
    GCalCalendar feed;
    feed.id = _newId();
    feed.name = name.trimmed().isEmpty() ? kGCalDefaultName : name.trimmed();
    feed.url = url.trimmed();
    list.append(feed);
    co_await saveCalendars(list);
    co_return feed;
}

QCoro::Task<> GCalService::updateCalendar(GCalCalendar calendar)
{
    QList<GCalCalendar> list = co_await calendars();
    bool found = false;
    for (GCalCalendar &c : list)
        if (c.id == calendar.id) {
            c = calendar;
            found = true;
        }
    if (found)
        co_await saveCalendars(list);
}

QCoro::Task<> GCalService::removeCalendar(QString id)
{
    QList<GCalCalendar> list = co_await calendars();
    if (list.removeIf([&](const GCalCalendar &c) { return c.id == id; }) == 0)
        co_return;
    co_await saveCalendars(list);
    GCalCache cache = co_await _cacheMap();
    cache.remove(id);
    co_await settings::set(kGCalCache, cacheText(list, cache, {}, true));
}

QCoro::Task<> GCalService::setEnabled(QString id, bool enabled)
{
    QList<GCalCalendar> list = co_await calendars();
    bool found = false;
    for (GCalCalendar &c : list)
        if (c.id == id) {
            c.enabled = enabled;
            found = true;
        }
    if (found)
        co_await saveCalendars(list);
}

QCoro::Task<std::optional<QDateTime>> GCalService::lastSync()
{
    const QString stored = co_await settings::get(kGCalLast);
    if (stored.isEmpty())
        co_return std::nullopt;
    co_return parseLocalIso(stored);
}

QCoro::Task<GCalSyncResult> GCalService::refresh()
{
    const QList<GCalCalendar> feeds = co_await calendars();
    if (feeds.isEmpty()) {
        GCalSyncResult none{QStringLiteral("No calendars added.")};
        status().set(none.message);
        co_return none;
    }
    status().set(QStringLiteral("syncing…"));
    const QDateTime now = Clock::current();
    const QDate month(now.date().year(), now.date().month(), 1);
    const QDateTime from(month.addMonths(-1), QTime(0, 0));
    const QDateTime to(month.addMonths(15), QTime(0, 0));
    const GCalCache kept = co_await _cacheMap();

    QHash<QString, QString> fresh;
    qsizetype events = 0;
    int ok = 0, failed = 0;
    QStringList plainHttp; // feeds refused for an address other machines would see in the clear
    for (const GCalCalendar &feed : feeds) {
        const QString typed = feed.url.trimmed();
        if (typed.isEmpty())
            continue; // neither fetched nor failed; its cache stays
        const QUrl address(feed_fetch::fetchAddress(typed));
        if (address.scheme() == QLatin1String("http") && !feed_fetch::isAllowedAddress(address)) {
            ++failed;
            plainHttp << feed.name;
            continue;
        }
        const std::optional<Fetched> got = co_await fetch(address);
        if (!got) {
            ++failed;
            continue;
        }
        auto job = QtConcurrent::run(parseFeed, *got, from, to);
        const std::optional<Parsed> parsed = co_await job;
        if (!parsed) {
            ++failed; // bad text or a page that is not a calendar: the feed's events stay as they were
            continue;
        }
        fresh.insert(feed.id, parsed->entry);
        events += parsed->count;
        ++ok;
    }

    // Entries of feeds no longer listed go, even when every fetch failed.
    auto saving = ops::saveSettings(AppDb::instance(), {settings::row(kGCalCache, cacheText(feeds, kept, fresh, false)),
                                                        settings::row(kGCalLast, localIso(now))});
    co_await std::move(saving);
    GCalSyncResult result{syncMessage(events, ok, failed)};
    for (const QString &name : plainHttp)
        result.message += QStringLiteral(" \u201C%1\u201D needs its https:// address.").arg(name);
    status().set(result.message);
    co_return result;
}

QCoro::Task<QList<EventItem>> GCalService::cachedEvents()
{
    const QList<GCalCalendar> feeds = co_await calendars();
    const std::optional<QString> stored = co_await settings::find(kGCalCache);
    if (feeds.isEmpty() || !stored)
        co_return QList<EventItem>();
    // A cache of many feeds is large; it is decoded off the interface thread.
    auto job = QtConcurrent::run([feeds, text = *stored, now = Clock::current()] {
        return gcalEventsFromCache(feeds, decodeGCalCache(text), now);
    });
    co_return co_await job;
}

QCoro::Task<GCalCache> GCalService::_cacheMap()
{
    const std::optional<QString> stored = co_await settings::find(kGCalCache);
    co_return stored ? decodeGCalCache(*stored) : GCalCache();
}

QString GCalService::_newId()
{
    static std::atomic<qint64> last{0};
    const qint64 now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    qint64 prev = last.load();
    qint64 next = 0;
    do
        next = std::max(now, prev + 1);
    while (!last.compare_exchange_weak(prev, next));
    return QString::number(next, 36);
}

ServiceStatus &GCalService::status()
{
    static ServiceStatus s;
    return s;
}

} // namespace vexo
