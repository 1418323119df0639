/*
 * Reads what the calendar section needs for a month and turns it into one snapshot. A table of
 * parts ties each read to the tables or settings whose change makes it stale; a load runs them
 * into one EventsReads, which build() then hands to a worker. loadEventsSnapshot() does this once
 * from start to end, while eventsLoader() shares its parts between loads so that earlier reads can
 * be used again. Both ask along the way whether the load is still wanted, and a stopped one ends
 * with a null snapshot.
 */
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
#include "core/tables.h"
#include "services/gcal_service.h"
#include "services/gcal_settings.h"

namespace vexo {

std::pair<QDateTime, QDateTime> eventsWindow(const QDate &month)
{
    // Counting from the first keeps addMonths() from clamping a day such as the 31st. For 15
    // January 2024 the window runs from 1 December 2023 to 1 March 2024.
    const QDate first(month.year(), month.month(), 1);
    return {QDateTime(first.addMonths(-1), QTime(0, 0)), QDateTime(first.addMonths(2), QTime(0, 0))};
}

namespace {

// Filled piece by piece: each part writes its own members and leaves the others alone, so a part
// can be read again without disturbing the rest.
struct EventsReads {
    QList<EventItem> rows;
    QList<GCalCalendar> calendars;
    QList<EventItem> feed;
    cal::OverlaySources src;
};

// What one load asks: the month shown, and whether it is still wanted.
struct EventsAsk {
    QDate month;
    // An empty function means that the load is never stopped.
    std::function<bool()> wanted;
    bool stopped() const { return wanted && !wanted(); }
};

using EventsPart = LoaderPart<EventsReads, EventsAsk>;
using EventsParts = LoaderParts<EventsReads, EventsAsk>;

// The reads of a load, each from its own tables: after a write only those whose tables it
// touched are read again, the rest come from the last load.
const QList<EventsPart> &eventsParts()
{
    static const QList<EventsPart> parts = {
        // The window's own events; the window moves with the month.
        {table::kEvents,
         {table::kEvents},
         [](EventsReads &r, EventsAsk &a, const PartRows &) -> QCoro::Task<> {
             const auto [from, to] = eventsWindow(a.month);
             r.rows = co_await ops::eventsInRange(AppDb::instance(), from, to);
         },
         [](const EventsAsk &a) { return QVariant(a.month); }},
        // The feed list and the cached feed events.
        {QStringLiteral("feeds"),
         {kGCalCalendars.change(), kGCalCache.change(), kGCalLegacyUrl.change()},
         [](EventsReads &r, EventsAsk &a, const PartRows &) -> QCoro::Task<> {
             r.calendars = co_await GCalService::calendars();
             // Asked between the two reads, so that the second is not started for a load nobody
             // waits for.
             if (a.stopped())
                 co_return;
             r.feed = co_await GCalService::cachedEvents();
         }},
        {QStringLiteral("overlay rows"),
         {table::kTodos, table::kBuilds, table::kWorkoutLog, table::kHabitLog},
         [](EventsReads &r, EventsAsk &a, const PartRows &) -> QCoro::Task<> {
             // Only the shown month, not the three of the events' window, and the end is the last
             // day itself: for February 2024, the 1st plus 28 days gives the 29th.
             const QDate first(a.month.year(), a.month.month(), 1);
             r.src.rows =
                 co_await ops::calendarOverlayRows(AppDb::instance(), first, first.addDays(first.daysInMonth() - 1));
         },
         // Read for the month shown: another month reads its own.
         [](const EventsAsk &a) { return QVariant(a.month); }},
        {table::kReminders,
         {table::kReminders, table::kProjects},
         [](EventsReads &r, EventsAsk &, const PartRows &) -> QCoro::Task<> {
             r.src.reminders = co_await ops::reminders(AppDb::instance(), true);
         }},
        {table::kSubscriptions,
         {table::kSubscriptions},
         [](EventsReads &r, EventsAsk &, const PartRows &) -> QCoro::Task<> {
             r.src.subscriptions = co_await ops::subscriptions(AppDb::instance());
         }},
        {table::kHabits,
         {table::kHabits},
         [](EventsReads &r, EventsAsk &, const PartRows &) -> QCoro::Task<> {
             r.src.habits = co_await ops::habits(AppDb::instance());
         }},
        {table::kJournal,
         {table::kJournal},
         [](EventsReads &r, EventsAsk &, const PartRows &) -> QCoro::Task<> {
             r.src.journal = co_await ops::journalEntries(AppDb::instance());
         }},
    };
    return parts;
}

// Merges and indexes off the interface thread; the amounts follow the currency and the hiding
// of this moment.
QCoro::Task<cal::EventsSnapshotPtr> build(QDate month, EventsReads r)
{
    // The currency is copied into the function here, before the worker starts, so one snapshot
    // can't mix two currencies. While amounts are hidden the function stays empty.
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
    EventsAsk ask{month, std::move(wanted)};
    EventsReads r;
    // All bits of the mask are set, so no part is left out. The reading fills r and asks ask by
    // reference; both live in this coroutine until it has ended.
    auto reading = readPartsInto(eventsParts(), ~quint64(0), r, ask, [&ask] { return ask.stopped(); });
    if (!co_await std::move(reading))
        co_return cal::EventsSnapshotPtr();
    co_return co_await build(month, std::move(r));
}

namespace {

QCoro::Task<EventsLoad> loadEvents(std::shared_ptr<EventsParts> parts, QDate month, bool withSettings,
                                   LiveReload::Ticket ticket)
{
    EventsLoad load;
    // The settings come before the events, so they go back to the screen even when the reading
    // below is stopped.
    if (withSettings) {
        load.withSettings = true;
        load.view = co_await settings::get(kEventsView);
        load.showPortal = co_await settings::get(kEventsShowPortal);
    }
    // A newer load reads the same again: this one stops at its next step.
    EventsAsk ask{month, [ticket] { return ticket.current(); }};
    auto reading = readParts(parts, ticket, ask, false, [&ask] { return ask.stopped(); });
    std::optional<PartsRead<EventsReads>> r = co_await std::move(reading);
    if (!r)
        co_return load;
    // Must come before the next line, which moves the lists out of r; the other way round, emptied
    // lists would be kept for later loads.
    parts->keep(ticket, *r);
    load.snapshot = co_await build(month, std::move(r->reads));
    co_return load;
}

} // namespace

PartedLoader<EventsLoad> eventsLoader(std::function<QDate()> month, std::function<bool()> withSettings)
{
    auto parts = std::make_shared<EventsParts>(eventsParts());
    return {{parts->tables(),
             true,
             [parts, month = std::move(month), withSettings = std::move(withSettings)](LiveReload::Ticket t) {
                 // The month and the settings question are answered when a load starts, not when
                 // the loader is made, so paging needs no new loader.
                 return loadEvents(parts, month(), withSettings(), std::move(t));
             },
             {kEventsView.change(), kEventsShowPortal.change()}},
            parts->declared()};
}

} // namespace vexo
