// Habits and their kept days, the journal, goals and milestones, and focus sessions.
#pragma once

#include "core/ops/tracking_read_ops.h"
#include "core/records/tracking.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// Saves take the record by value and answer its row id.
class TrackingOps {
public:
    QCoro::Task<QList<Habit>> habits();
    QCoro::Task<QSet<QString>> habitDays(qint64 habitId);
    // A kept day becomes un-kept and an un-kept day kept.
    QCoro::Task<> toggleHabitDay(qint64 habitId, QString day);
    QCoro::Task<qint64> saveHabit(Habit habit);
    QCoro::Task<> deleteHabit(qint64 id); // with its kept days; linked goals keep habitId
    // A deleted habit back under a new id with every one of its kept days: all or nothing.
    QCoro::Task<qint64> restoreHabit(Habit habit, QSet<QString> days);
    // The habits by id with their kept days; with `only`, no habit records and the kept days of
    // those habits alone.
    QCoro::Task<HabitLog> habitLog(std::optional<QList<qint64>> only = std::nullopt);

    QCoro::Task<QList<JournalEntry>> journalEntries(std::optional<int> limit = std::nullopt); // newest day first
    QCoro::Task<std::optional<JournalEntry>> journalFor(QString day);
    // A new entry for a day that already has one updates that day's entry.
    QCoro::Task<qint64> saveJournal(JournalEntry entry);
    QCoro::Task<> deleteJournal(qint64 id);
    // The journal section's reads: `month` is any day of the month read.
    QCoro::Task<JournalReads> readJournal(QDate today, QDate month, int recent);

    QCoro::Task<QList<Goal>> goals();
    QCoro::Task<qint64> saveGoal(Goal goal);
    QCoro::Task<> deleteGoal(qint64 id); // with its milestones
    QCoro::Task<MilestonesByGoal> allMilestones();
    QCoro::Task<qint64> saveMilestone(GoalMilestone milestone);
    QCoro::Task<> deleteMilestone(qint64 id);
    // Per goal id, what its automatic progress counts (a habit's kept days go in `done`).
    QCoro::Task<QHash<qint64, TodoTally>> goalTallies(QList<GoalTallyAsk> asks);

    // The month and year review's totals, and the weekly review's reads.
    QCoro::Task<PeriodTotals> readPeriodTotals(PeriodBounds period, std::optional<int> watchedYear);
    QCoro::Task<ReviewWeekReads> readReviewWeek(QDateTime weekStart, QDateTime now);

    // Newest first; with `since`, only those started at or after it.
    QCoro::Task<QList<FocusSession>> focusSessions(std::optional<QDateTime> since = std::nullopt);
    QCoro::Task<qint64> saveFocusSession(FocusSession session);
    QCoro::Task<> deleteFocusSession(qint64 id);
};

} // namespace vexo
