// Calendar events and recorded meetings.
#pragma once

#include "core/records/events.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
QCoro::Task<QList<EventItem>> events(AppDb &db);
// Every event that overlaps [from, to); an event without end counts as its start moment.
QCoro::Task<QList<EventItem>> eventsInRange(AppDb &db, QDateTime from, QDateTime to);
// Inserts or updates; answers the row's id.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveEvent(AppDb &db, EventItem event, std::optional<EventItem> loaded = std::nullopt);
QCoro::Task<> deleteEvent(AppDb &db, qint64 id);

QCoro::Task<QList<Meeting>> meetings(AppDb &db); // newest first
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveMeeting(AppDb &db, Meeting meeting, std::optional<Meeting> loaded = std::nullopt);
// Forgets the meeting; its audio file stays.
QCoro::Task<> deleteMeeting(AppDb &db, qint64 id);
} // namespace ops

} // namespace vexo
