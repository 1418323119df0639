// Calendar events and recorded meetings.
#pragma once

#include "core/records/events.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class EventOps {
public:
    QCoro::Task<QList<EventItem>> events();
    // Every event that overlaps [from, to); an event without end counts as its start moment.
    QCoro::Task<QList<EventItem>> eventsInRange(QDateTime from, QDateTime to);
    // Inserts or updates; answers the row's id.
    QCoro::Task<qint64> saveEvent(EventItem event);
    QCoro::Task<> deleteEvent(qint64 id);

    QCoro::Task<QList<Meeting>> meetings(); // newest first
    QCoro::Task<qint64> saveMeeting(Meeting meeting);
    // Forgets the meeting; its audio file stays.
    QCoro::Task<> deleteMeeting(qint64 id);
};

} // namespace vexo
