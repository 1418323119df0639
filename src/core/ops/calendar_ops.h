// What the calendar's overlay of other sections reads from their tables: open to-dos with a due
// moment, released builds, logged workout days and habit days. The rest of the overlay (reminders,
// subscriptions, habits, journal) comes through the record operations of those sections.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <initializer_list>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

struct OverlayTodo {
    QString title;
    QDateTime dueAt;
};

// The open to-dos due in the month shown, thousands in a large store: kept as one block of
// titles (UTF-8) beside a row of due moments, not one string per to-do, so that the calendar's
// snapshot costs a few large blocks, which go back to the system whole when a reload replaces it.
class OverlayTodos {
public:
    OverlayTodos() = default;
    OverlayTodos(std::initializer_list<OverlayTodo> rows);
    void append(QStringView title, const QDateTime &dueAt);
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QDateTime &dueAt(qsizetype i) const { return m_rows.at(i).dueAt; }
    QString title(qsizetype i) const;

private:
    struct Row {
        QDateTime dueAt;
        qsizetype from = 0; // in m_titles
        qsizetype length = 0;
    };
    QList<Row> m_rows;
    QByteArray m_titles;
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
    OverlayTodos todos;         // table order; a due text that does not parse is skipped
    QList<OverlayBuild> builds; // table order
    QStringList workoutDays;    // as stored
    QList<OverlayHabitDay> habitDays;
};

namespace ops {
// What falls on the days first..last (a month on show), from the four tables in one job: a read
// sized by the calendar, not by the store. To-dos and builds with a moment written in another
// form or with an offset may come from a day beside those; the caller keeps the days it shows.
QCoro::Task<CalendarOverlayRows> calendarOverlayRows(AppDb &db, QDate first, QDate last);
} // namespace ops

} // namespace vexo
