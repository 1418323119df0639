// Queries of the tracking sections (habits, goals, reviews) that run inside a job on the
// store's worker, so that a loader can read and sum up in one pass off the UI thread.
#pragma once

#include "core/sqlite.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace vexo {

// Every kept day of every habit, by habit id.
QHash<qint64, QSet<QString>> habitLogByHabit(Sql &sql);

struct TodoTally {
    int total = 0;
    int done = 0;
};
TodoTally projectTodoTally(Sql &sql, qint64 projectId);
// Kept days of one habit with from <= day <= to (day keys compared as text).
int habitCheckinsBetween(Sql &sql, qint64 habitId, const QString &fromDay, const QString &toDay);

// A period [from, to) in the two stored text forms: moments and day keys.
struct PeriodBounds {
    QString fromMoment, toMoment;
    QString fromDay, toDay;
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
    double income = 0;
    double expenses = 0;
};
// `watchedYear` set: also counts media whose yearWatched holds that year's digits.
PeriodTotals periodTotals(Sql &sql, const PeriodBounds &b, std::optional<int> watchedYear);

} // namespace vexo

#include "core/records/tracking.h"

namespace vexo {
// All habits by id, for a loader that sums up their kept days in the same job.
QList<Habit> habitsInOrder(Sql &sql);
// Puts back a deleted habit's kept days under its new id, all in one transaction.
void insertHabitDays(Sql &sql, qint64 habitId, const QSet<QString> &days);
} // namespace vexo
