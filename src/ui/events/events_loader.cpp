#include "ui/events/events_loader.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "services/gcal_service.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

std::pair<QDateTime, QDateTime> eventsWindow(const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    return {QDateTime(first.addMonths(-1), QTime(0, 0)), QDateTime(first.addMonths(2), QTime(0, 0))};
}

QCoro::Task<cal::EventsSnapshotPtr> loadEventsSnapshot(QDate month, std::function<bool()> wanted)
{
    const auto stop = [&wanted] { return wanted && !wanted(); };
    const auto [from, to] = eventsWindow(month);
    QList<EventItem> rows = co_await AppDb::instance().eventsInRange(from, to);
    if (stop())
        co_return cal::EventsSnapshotPtr();
    QList<GCalCalendar> calendars = co_await GCalService::calendars();
    if (stop())
        co_return cal::EventsSnapshotPtr();
    QList<EventItem> feed = co_await GCalService::cachedEvents();
    if (stop())
        co_return cal::EventsSnapshotPtr();
    cal::OverlaySources src;
    src.rows = co_await calendarOverlayRows(AppDb::instance());
    if (stop())
        co_return cal::EventsSnapshotPtr();
    src.reminders = co_await AppDb::instance().reminders(true);
    if (stop())
        co_return cal::EventsSnapshotPtr();
    src.subscriptions = co_await AppDb::instance().subscriptions();
    if (stop())
        co_return cal::EventsSnapshotPtr();
    src.habits = co_await AppDb::instance().habits();
    if (stop())
        co_return cal::EventsSnapshotPtr();
    src.journal = co_await AppDb::instance().journalEntries();
    if (stop())
        co_return cal::EventsSnapshotPtr();
    // The amounts follow the currency and the hiding of this moment.
    cal::MoneyText money;
    if (!Money::isHidden())
        money = [c = Money::active()](double amount) { return Money::fmtWith(c, amount); };
    auto job = QtConcurrent::run([month, rows = std::move(rows), calendars = std::move(calendars),
                                  feed = std::move(feed), src = std::move(src), now = Clock::current(),
                                  money] { return cal::buildSnapshot(month, rows, calendars, feed, src, now, money); });
    co_return co_await job;
}

} // namespace vexo
