// What the tracking sections (habits, goals, reviews) read, and the statements behind it that
// run inside one job on the store's worker (the tracking ops read through them).
#pragma once

#include "core/ops/fin_sums.h"
#include "core/records/tracking.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace vexo {

// Habits by id and their kept days, by habit id.
struct HabitLog {
    QList<Habit> habits;
    QHash<qint64, QSet<QString>> days;
};

struct TodoTally {
    int total = 0;
    int done = 0;
};

// What a goal's automatic progress counts: its project's to-dos, or its habit's kept days between
// two day keys (both included).
struct GoalTallyAsk {
    qint64 goalId = 0;
    std::optional<qint64> projectId;
    std::optional<qint64> habitId;
    QString fromDay, toDay;
};

// A period [from, to) in the two stored text forms: moments and day keys.
struct PeriodBounds {
    QString fromMoment, toMoment;
    QString fromDay, toDay;
    QDateTime from, to; // the moments themselves, for the money reader
};

struct PeriodTotals {
    qint64 todosDone = 0;
    qint64 habitCheckins = 0;
    qint64 workouts = 0;
    double focusMinutes = 0;
    qint64 journalDays = 0;
    std::optional<double> avgMood; // none without a mood above 0
    qint64 releases = 0;
    qint64 goalsAchieved = 0;
    qint64 booksFinished = 0;
    std::optional<qint64> watched; // year periods only
    FinCents money;
};

// The weekly review's reads: counted and summed where they are stored, and of the habits and
// workouts only the days of the week.
struct ReviewWeekReads {
    qint64 todosThis = 0, todosLast = 0;    // completed in [weekStart, now) and in the week before
    qint64 focusThis = 0, focusLast = 0;    // minutes, by the session's start
    QList<Habit> habits;                    // by id
    QHash<qint64, QSet<QString>> habitDays; // kept days within the week
    QSet<QString> workoutDays;              // within the week
    FinCents money;                         // entries dated from the week's start on, later ones too
    QList<Goal> activeGoals;                // in the store's order
    QStringList journalDays;                // of the 30 newest entries, newest first
};

// The journal as its section shows it: today's entry, the newest entries, one month's, and the
// days that run back without a gap from today (or from yesterday when today has none).
struct JournalReads {
    std::optional<JournalEntry> today;
    QList<JournalEntry> recent; // newest day first
    QList<JournalEntry> month;  // the entries of the month read
    QSet<QString> run;
};

// The focus section's reads, newest first: the newest sessions, and every session that may have
// started at or after a moment (a day's margin either way of the stored text, and every row whose
// start is not stored as a date; the caller compares the moments).
struct FocusReads {
    QList<FocusSession> recent;
    QList<FocusSession> since;
};

namespace ops::detail {

// Every kept day of every habit, by habit id; with `only`, of those habits alone.
QHash<qint64, QSet<QString>> habitLogByHabit(Sql &sql, const std::optional<QList<qint64>> &only = std::nullopt);

TodoTally projectTodoTally(Sql &sql, qint64 projectId);

// Kept days of one habit with from <= day <= to (day keys compared as text).
int habitCheckinsBetween(Sql &sql, qint64 habitId, const QString &fromDay, const QString &toDay);

// `watchedYear` set: also counts media whose yearWatched holds that year's digits.
PeriodTotals periodTotals(Sql &sql, const PeriodBounds &b, std::optional<int> watchedYear);

// `weekStart` is a Monday at 00:00; `firstDay` and `lastDay` the week's day keys.
ReviewWeekReads reviewWeekReads(Sql &sql, const QDateTime &weekStart, const QDateTime &now, const QString &firstDay,
                                const QString &lastDay);

// `monthFrom` and `monthTo`: the month's first day key and the next month's.
JournalReads journalReads(Sql &sql, const QDate &today, const QString &monthFrom, const QString &monthTo, int recent);

// All habits by id.
QList<Habit> habitsInOrder(Sql &sql);

} // namespace ops::detail

} // namespace vexo
