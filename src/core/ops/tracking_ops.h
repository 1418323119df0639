// Habits and their kept days, the journal, goals and milestones, and focus sessions.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/ops/tracking_read_ops.h"
#include "core/records/tracking.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// Saves take the record by value and answer its row id.
namespace ops {
QCoro::Task<QList<Habit>> habits(AppDb &db);
QCoro::Task<QSet<QString>> habitDays(AppDb &db, qint64 habitId);
// A kept day becomes un-kept and an un-kept day kept.
QCoro::Task<> toggleHabitDay(AppDb &db, qint64 habitId, QString day);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveHabit(AppDb &db, Habit habit, std::optional<Habit> loaded = std::nullopt);
QCoro::Task<> deleteHabit(AppDb &db, qint64 id); // with its kept days; linked goals keep habitId
// A deleted habit back under a new id with every one of its kept days: all or nothing.
QCoro::Task<qint64> restoreHabit(AppDb &db, Habit habit, QSet<QString> days);
// The habits by id with their kept days; with `only`, no habit records and the kept days of
// those habits alone.
QCoro::Task<HabitLog> habitLog(AppDb &db, std::optional<QList<qint64>> only = std::nullopt);

QCoro::Task<QList<JournalEntry>> journalEntries(AppDb &db, std::optional<int> limit = std::nullopt); // newest day first
QCoro::Task<std::optional<JournalEntry>> journalFor(AppDb &db, QString day);
// A new entry for a day that already has one updates that day's entry.
// With `loaded` (the stored entry the editor opened) only what the edit changed is written, to
// that entry; without it a new entry for a day that has one writes that day's row.
QCoro::Task<qint64> saveJournal(AppDb &db, JournalEntry entry, std::optional<JournalEntry> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteJournal(AppDb &db, qint64 id); // answered for the Undo
// The journal section's reads: `month` is any day of the month read.
QCoro::Task<JournalReads> readJournal(AppDb &db, QDate today, QDate month, int recent);

QCoro::Task<QList<Goal>> goals(AppDb &db);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveGoal(AppDb &db, Goal goal, std::optional<Goal> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteGoal(AppDb &db, qint64 id); // with its milestones, answered for the Undo
QCoro::Task<MilestonesByGoal> allMilestones(AppDb &db);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveMilestone(AppDb &db, GoalMilestone milestone,
                                  std::optional<GoalMilestone> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteMilestone(AppDb &db, qint64 id); // answered for the Undo
// Per goal id, what its automatic progress counts (a habit's kept days go in `done`).
QCoro::Task<QHash<qint64, TodoTally>> goalTallies(AppDb &db, QList<GoalTallyAsk> asks);

// The month and year review's totals, and the weekly review's reads.
QCoro::Task<PeriodTotals> readPeriodTotals(AppDb &db, PeriodBounds period, std::optional<int> watchedYear);
QCoro::Task<ReviewWeekReads> readReviewWeek(AppDb &db, QDateTime weekStart, QDateTime now);

// Newest first; with `since`, only those started at or after it.
QCoro::Task<QList<FocusSession>> focusSessions(AppDb &db, std::optional<QDateTime> since = std::nullopt);
// The newest `recent` sessions and those that may have started at or after `since`.
QCoro::Task<FocusReads> readFocus(AppDb &db, QDateTime since, int recent);
QCoro::Task<qint64> saveFocusSession(AppDb &db, FocusSession session);
QCoro::Task<RemovedRows> deleteFocusSession(AppDb &db, qint64 id); // answered for the Undo
} // namespace ops

} // namespace vexo
