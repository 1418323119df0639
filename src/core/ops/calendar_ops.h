// What the calendar's overlay of other sections reads from their tables: open to-dos with a due
// moment, released builds, logged workout days and habit days. The rest of the overlay (reminders,
// subscriptions, habits, journal) comes through the record operations of those sections.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

struct OverlayTodo {
    QString title;
    QDateTime dueAt;
};

struct OverlayBuild {
    QString version;
    qint64 buildNumber = 0;
    QDateTime releasedAt;
};

struct OverlayHabitDay {
    qint64 habitId = 0;
    QString day;
};

struct CalendarOverlayRows {
    QList<OverlayTodo> todos;   // table order; a due text that does not parse is skipped
    QList<OverlayBuild> builds; // table order
    QStringList workoutDays;    // as stored
    QList<OverlayHabitDay> habitDays;
};

namespace ops {
// One pass over the four tables in one job.
QCoro::Task<CalendarOverlayRows> calendarOverlayRows(AppDb &db);
} // namespace ops

} // namespace vexo
