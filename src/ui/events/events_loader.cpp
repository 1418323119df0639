#include "ui/events/events_loader.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/events_settings.h"
#include "core/settings/setting_store.h"
#include "services/gcal_service.h"
#include "services/gcal_settings.h"

namespace vexo {

std::pair<QDateTime, QDateTime> eventsWindow(const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    return {QDateTime(first.addMonths(-1), QTime(0, 0)), QDateTime(first.addMonths(2), QTime(0, 0))};
}

namespace {

// The reads of a load, each from its own tables: after a write only those whose tables it
// touched are read again, the rest come from the last load.
enum EventsPart : quint32 {
    EvRows = 1 << 0,  // the window's own events
    EvFeeds = 1 << 1, // the feed list and the cached feed events
    EvOverlayRows = 1 << 2,
    EvReminders = 1 << 3,
    EvSubscriptions = 1 << 4,
    EvHabits = 1 << 5,
    EvJournal = 1 << 6,
};
constexpr quint32 kAllEventsParts = (1u << 7) - 1;

QStringList eventsPartTables(quint32 parts)
{
    static const QList<QPair<quint32, QStringList>> tables = {
        {EvRows, {QStringLiteral("events")}},
        {EvFeeds, {kGCalCalendars.change(), kGCalCache.change(), kGCalLegacyUrl.change()}},
        {EvOverlayRows,
         {QStringLiteral("todos"), QStringLiteral("builds"), QStringLiteral("workout_log"),
          QStringLiteral("habit_log")}},
        {EvReminders, {QStringLiteral("reminders")}},
        {EvSubscriptions, {QStringLiteral("subscriptions")}},
        {EvHabits, {QStringLiteral("habits")}},
        {EvJournal, {QStringLiteral("journal")}},
    };
    QStringList out;
    for (const auto &[part, names] : tables)
        if (parts & part)
            out << names;
    return out;
}

struct EventsReads {
    QList<EventItem> rows;
    QList<GCalCalendar> calendars;
    QList<EventItem> feed;
    cal::OverlaySources src;
};

// Reads `parts` over `base`; none once `wanted` answers false.
QCoro::Task<std::optional<EventsReads>> readEvents(QDate month, quint32 parts, EventsReads base,
                                                   std::function<bool()> wanted)
{
    const auto stop = [&wanted] { return wanted && !wanted(); };
    AppDb &db = AppDb::instance();
    EventsReads r = std::move(base);
    if (parts & EvRows) {
        const auto [from, to] = eventsWindow(month);
        r.rows = co_await ops::eventsInRange(db, from, to);
        if (stop())
            co_return std::nullopt;
    }
    if (parts & EvFeeds) {
        r.calendars = co_await GCalService::calendars();
        if (stop())
            co_return std::nullopt;
        r.feed = co_await GCalService::cachedEvents();
        if (stop())
            co_return std::nullopt;
    }
    if (parts & EvOverlayRows) {
        r.src.rows = co_await ops::calendarOverlayRows(db);
        if (stop())
            co_return std::nullopt;
    }
    if (parts & EvReminders) {
        r.src.reminders = co_await ops::reminders(db, true);
        if (stop())
            co_return std::nullopt;
    }
    if (parts & EvSubscriptions) {
        r.src.subscriptions = co_await ops::subscriptions(db);
        if (stop())
            co_return std::nullopt;
    }
    if (parts & EvHabits) {
        r.src.habits = co_await ops::habits(db);
        if (stop())
            co_return std::nullopt;
    }
    if (parts & EvJournal) {
        r.src.journal = co_await ops::journalEntries(db);
        if (stop())
            co_return std::nullopt;
    }
    co_return r;
}

// Merges and indexes off the interface thread; the amounts follow the currency and the hiding
// of this moment.
QCoro::Task<cal::EventsSnapshotPtr> build(QDate month, EventsReads r)
{
    cal::MoneyText money;
    if (!Money::isHidden())
        money = [c = Money::active()](double amount) { return Money::fmtWith(c, amount); };
    auto job = offUiThread([month, r = std::move(r), now = Clock::current(), money] {
        return cal::buildSnapshot(month, r.rows, r.calendars, r.feed, r.src, now, money);
    });
    co_return co_await std::move(job);
}

} // namespace

QCoro::Task<cal::EventsSnapshotPtr> loadEventsSnapshot(QDate month, std::function<bool()> wanted)
{
    std::optional<EventsReads> r = co_await readEvents(month, kAllEventsParts, {}, std::move(wanted));
    if (!r)
        co_return cal::EventsSnapshotPtr();
    co_return co_await build(month, std::move(*r));
}

namespace {

// What the loader keeps between loads: the reads of the newest load that ended while it was the
// newest, the month they are of, and the parts written since (kept until such a load read them).
struct EventsCache {
    std::optional<EventsReads> last;
    QDate month;
    quint32 pending = kAllEventsParts;
};

QCoro::Task<EventsLoad> loadEvents(std::shared_ptr<EventsCache> cache, QDate month, bool withSettings,
                                   LiveReload::Ticket ticket)
{
    EventsLoad load;
    if (withSettings) {
        load.withSettings = true;
        load.view = co_await settings::get(kEventsView);
        load.showPortal = co_await settings::get(kEventsShowPortal);
    }
    for (quint32 p = 1; p & kAllEventsParts; p <<= 1)
        if (ticket.touches(eventsPartTables(p)))
            cache->pending |= p;
    // The window moves with the month.
    if (!cache->last || cache->month != month)
        cache->pending |= EvRows;
    const quint32 parts = cache->last ? cache->pending : kAllEventsParts;
    // A newer load reads the same again: this one stops at its next step.
    auto reading = readEvents(month, parts, cache->last.value_or(EventsReads{}), [ticket] { return ticket.current(); });
    std::optional<EventsReads> r = co_await std::move(reading);
    if (!r)
        co_return load;
    if (ticket.current()) {
        cache->last = *r;
        cache->month = month;
        cache->pending = 0;
    }
    load.snapshot = co_await build(month, std::move(*r));
    co_return load;
}

} // namespace

SectionLoader<EventsLoad> eventsLoader(std::function<QDate()> month, std::function<bool()> withSettings)
{
    auto cache = std::make_shared<EventsCache>();
    return {eventsPartTables(kAllEventsParts),
            true,
            [cache, month = std::move(month), withSettings = std::move(withSettings)](LiveReload::Ticket t) {
                return loadEvents(cache, month(), withSettings(), std::move(t));
            },
            {kEventsView.change(), kEventsShowPortal.change()}};
}

} // namespace vexo
