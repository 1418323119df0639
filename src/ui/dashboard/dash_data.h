// Everything the dashboard's built-in blocks show, read in one pass. The pass also reads what
// the month, today and coming-up blocks need, so that a rebuild never waits on the store.
// No widgets: the screen applies a snapshot; the benchmark and tests run the pass alone.
#pragma once

#include "core/records/collections.h"
#include "core/records/events.h"
#include "core/records/launchers.h"
#include "core/records/notes.h"
#include "core/records/projects.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"
#include "core/records/tracking.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct DashSnapshot {
    QDateTime now;
    QList<Todo> todos;      // open, without a project or marked for the dashboard
    QList<Note> notes;      // without a project, pinned first, newest change first
    QList<Todo> recentDone; // the 8 newest completed
    QList<Reminder> reminders;
    QHash<qint64, Project> projects;
    qint64 doneWeek = 0, doneMonth = 0, doneYear = 0;
    QList<int> perDay;
    QString userName;
    std::optional<JournalEntry> todayEntry;
    int streak = 0;
    QList<Goal> goals; // up to 4 active
    MilestonesByGoal milestones;
    int focusToday = 0, focusWeek = 0;
    QList<Book> reading; // up to 3
    QList<Launcher> picks;
    QList<Launcher> launchers;
    // This month's money.
    double income = 0, expenses = 0, subs = 0;
    // Today and the next two weeks.
    QList<EventItem> upcoming;    // first 8 of the next 14 days
    QList<EventItem> todayEvents; // events touching today
    int habitsDone = 0, habitsTotal = 0;
    bool workoutDone = false;
    // Settings the screen reads once.
    std::optional<QString> todoSort;
    std::optional<QString> showDone;
    std::optional<QString> layout;
};

// One pass over the store. `sort` orders the open to-dos; `withSettings` also reads the stored
// sort, show-done flag and layout (the first pass of a screen).
QCoro::Task<DashSnapshot> loadDashSnapshot(QString sort, bool withSettings = false);

// Helpers of the today block, on a snapshot.
QList<Todo> dueTodos(const DashSnapshot &s);         // due before tomorrow, list order
QList<Reminder> dueReminders(const DashSnapshot &s); // before tomorrow
QDateTime weekStartOf(const QDateTime &now);

} // namespace vexo
