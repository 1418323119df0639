/*
 * Reads, saves and deletes calendar events and meetings. Each read or delete runs one statement in
 * a store job, while saves go through the shared saveEdit. Both event reads take the same columns
 * and order by start.
 */
#include "core/ops/event_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kEvents;
using table::kMeetings;
// A macro, because it is joined to the neighbouring string literals at compile time. A column that
// EventItem::fromRow is to fill must be listed here.
#define EVENT_COLS "id, title, tag, startAt, endAt, allDay, booked, location, notes, tickets, createdAt, linkedUid"
} // namespace

QCoro::Task<QList<EventItem>> ops::events(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        return queryRecords<EventItem>(sql, kEvents,
                                       QStringLiteral("SELECT " EVENT_COLS " FROM events ORDER BY startAt"), {},
                                       &EventItem::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<QList<EventItem>> ops::eventsInRange(AppDb &db, QDateTime from, QDateTime to)
{
    // The end of the range is bound first, as the first placeholder limits startAt. For 1 May to 1
    // June, an event from 28 April to 2 May is found, one starting at the very end is not. An
    // event without endAt counts as ending when it starts.
    const QVariantList params{localIso(to), localIso(from)};
    auto job = db.run([params](Sql &sql) {
        return queryRecords<EventItem>(
            sql, kEvents,
            QStringLiteral("SELECT " EVENT_COLS
                           " FROM events WHERE startAt < ? AND COALESCE(endAt, startAt) >= ? ORDER BY startAt"),
            params, &EventItem::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveEvent(AppDb &db, EventItem event, std::optional<EventItem> loaded)
{
    return ops::saveEdit(db, kEvents, std::move(event), std::move(loaded));
}

QCoro::Task<> ops::deleteEvent(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM events WHERE id = ?"), {id}); });
    co_await job;
}

// The id settles equal start times. latestMeeting repeats this order to pick its one row, so
// change both together.
QCoro::Task<QList<Meeting>> ops::meetings(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        return queryRecords<Meeting>(
            sql, kMeetings,
            QStringLiteral("SELECT id, title, projectId, startedAt, durationSec, audioPath, transcript, "
                           "notes, attendees, createdAt FROM meetings ORDER BY startedAt DESC, id DESC"),
            {}, &Meeting::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveMeeting(AppDb &db, Meeting meeting, std::optional<Meeting> loaded)
{
    return ops::saveEdit(db, kMeetings, std::move(meeting), std::move(loaded));
}

QCoro::Task<> ops::deleteMeeting(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM meetings WHERE id = ?"), {id}); });
    co_await job;
}

} // namespace vexo
