// Habits and their kept days, the journal, goals and milestones, and focus sessions.
#pragma once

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

    QCoro::Task<QList<JournalEntry>> journalEntries(std::optional<int> limit = std::nullopt); // newest day first
    QCoro::Task<std::optional<JournalEntry>> journalFor(QString day);
    // A new entry for a day that already has one updates that day's entry.
    QCoro::Task<qint64> saveJournal(JournalEntry entry);
    QCoro::Task<> deleteJournal(qint64 id);

    QCoro::Task<QList<Goal>> goals();
    QCoro::Task<qint64> saveGoal(Goal goal);
    QCoro::Task<> deleteGoal(qint64 id); // with its milestones
    QCoro::Task<MilestonesByGoal> allMilestones();
    QCoro::Task<qint64> saveMilestone(GoalMilestone milestone);
    QCoro::Task<> deleteMilestone(qint64 id);

    // Newest first; with `since`, only those started at or after it.
    QCoro::Task<QList<FocusSession>> focusSessions(std::optional<QDateTime> since = std::nullopt);
    QCoro::Task<qint64> saveFocusSession(FocusSession session);
    QCoro::Task<> deleteFocusSession(qint64 id);
};

} // namespace vexo
