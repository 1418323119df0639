// The habits section's figures, without widgets: day keys, streaks, schedule labels and the
// snapshot a load hands to the screen. Days step by calendar days, so a daylight-saving change
// neither skips nor repeats one.
#pragma once

#include "core/records/tracking.h"
#include "ui/kit/parted_loader.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

// "Daily", or the weekday short names Monday first ("Tue Sat").
QString habitScheduleLabel(const QList<int> &schedule);
// Scheduled days kept in a row, counted back from today (or yesterday when today is scheduled
// and not kept yet); at most 3,650 days are looked at.
int habitStreak(const QList<int> &schedule, const QSet<QString> &done, const QDate &today);

inline constexpr int kHabitStripDays = 14;
inline constexpr int kHabitStripDaysNarrow = 7;
inline constexpr int kHabitStreakLimit = 3650;

// What one card shows: the figures are worked out by the loader, off the UI thread.
struct HabitSummary {
    Habit habit;
    QString scheduleLabel;
    int streak = 0;
    bool doneToday = false;
    QList<bool> strip; // kHabitStripDays entries, oldest first; the last is today
};

struct HabitsSnapshot {
    QDate today;
    QList<HabitSummary> rows;
    int doneToday = 0;
};
using HabitsSnapshotPtr = std::shared_ptr<const HabitsSnapshot>;

// Sums up the given habits and kept days as of `today` (any thread).
HabitsSnapshot summarizeHabits(const QList<Habit> &habits, const QHash<qint64, QSet<QString>> &done,
                               const QDate &today);
HabitSummary summarizeHabit(const Habit &habit, const QSet<QString> &days, const QDate &today);

// The section's loader. After a tick (a write naming one habit's days) only that habit's days
// are read and summed up again; everything else is taken from the last snapshot.
PartedLoader<HabitsSnapshotPtr> habitsLoader();

} // namespace vexo
