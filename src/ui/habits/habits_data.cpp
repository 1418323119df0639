/*
 * Turns habits and their kept days into the snapshot the cards show, and wraps the work in a
 * loader. A full load reads the whole log; a change that names its rows by key reads just those
 * habits' days and patches a copy of the last snapshot. Both ways end in summarizeHabit, so a
 * patched row and a fresh one follow the same rules. Finished snapshots are const and shared, so a
 * load replaces the pointer and leaves what the screen still holds untouched.
 */
#include "ui/habits/habits_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "core/tables.h"

namespace vexo {

QString habitScheduleLabel(const QList<int> &schedule)
{
    if (schedule.isEmpty())
        return QStringLiteral("Daily");
    // Sorted in a copy, so the caller's order stays: {6, 2} gives "Tue Sat".
    QList<int> sorted = schedule;
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    for (int d : sorted)
        names << weekdayShort(d);
    return names.join(QLatin1Char(' '));
}

int habitStreak(const QList<int> &schedule, const QSet<QString> &done, const QDate &today)
{
    const auto scheduled = [&](const QDate &d) { return schedule.isEmpty() || schedule.contains(d.dayOfWeek()); };
    QDate d = today;
    // Today stays open until it is over: with the last two days kept and today not, a daily habit
    // shows 2 instead of 0, and 3 once today is ticked.
    if (scheduled(d) && !done.contains(habitDayKey(d)))
        d = d.addDays(-1);
    int count = 0;
    // The limit counts calendar days, not kept ones, so a once-a-week habit tops out near 521. It
    // also ends the loop when no weekday matches the schedule and nothing would break it.
    for (int i = 0; i < kHabitStreakLimit; ++i, d = d.addDays(-1)) {
        // A day off neither adds to the streak nor ends it, even if it was kept: with Monday and
        // Friday scheduled, the weekend between them is stepped over.
        if (!scheduled(d))
            continue;
        if (!done.contains(habitDayKey(d)))
            break;
        ++count;
    }
    return count;
}

HabitSummary summarizeHabit(const Habit &habit, const QSet<QString> &days, const QDate &today)
{
    HabitSummary row;
    row.habit = habit;
    row.scheduleLabel = habitScheduleLabel(habit.schedule);
    row.streak = habitStreak(habit.schedule, days, today);
    // Runs from 13 days ago down to 0, which puts today last; doneToday below relies on that
    // order.
    for (int i = kHabitStripDays - 1; i >= 0; --i)
        row.strip << days.contains(habitDayKey(today.addDays(-i)));
    row.doneToday = row.strip.last();
    return row;
}

HabitsSnapshot summarizeHabits(const QList<Habit> &habits, const QHash<qint64, QSet<QString>> &done, const QDate &today)
{
    HabitsSnapshot s;
    s.today = today;
    // Stands in for a habit without an id or without kept days, which still gets its row.
    static const QSet<QString> none;
    for (const Habit &h : habits) {
        const auto it = h.id ? done.constFind(*h.id) : done.constEnd();
        HabitSummary row = summarizeHabit(h, it == done.constEnd() ? none : *it, today);
        if (row.doneToday)
            ++s.doneToday;
        s.rows << std::move(row);
    }
    return s;
}

namespace {

// Sums up off the UI thread: the streaks look at up to ten years of days per habit.
QCoro::Task<HabitsSnapshotPtr> summed(std::function<HabitsSnapshot()> sum)
{
    auto job = offUiThread([sum = std::move(sum)] { return std::make_shared<const HabitsSnapshot>(sum()); });
    co_return co_await std::move(job);
}

// What one load asks: the day it sums up as of.
struct HabitsAsk {
    QDate today;
};
// The snapshot is the one part's reads: after a tick (a write naming one habit's days) only that
// habit's days are read and summed up again.
struct HabitsReads {
    HabitsSnapshotPtr snapshot;
};
using HabitsPart = LoaderPart<HabitsReads, HabitsAsk>;

QCoro::Task<> readHabits(HabitsReads &r, HabitsAsk &ask, const PartRows &rows)
{
    AppDb &db = AppDb::instance();
    const QDate today = ask.today;
    // Without an earlier snapshot there is nothing to patch, so even a change with named rows
    // reads everything.
    if (rows.all || !r.snapshot) {
        HabitLog log = co_await ops::habitLog(db);
        auto job = summed([log = std::move(log), today] { return summarizeHabits(log.habits, log.days, today); });
        r.snapshot = co_await std::move(job);
        co_return;
    }
    QList<qint64> only;
    for (const QString &key : rows.keys)
        only << key.toLongLong();
    HabitLog log = co_await ops::habitLog(db, only);
    // The job holds the old snapshot by shared pointer and copies it on the worker. Patched rows
    // use that snapshot's own day, so their strips line up with the rows left alone.
    auto job = summed([base = r.snapshot, log = std::move(log)] {
        HabitsSnapshot s = *base;
        // Counted anew over all rows, since a patched habit may have gone from done to not done or
        // back.
        s.doneToday = 0;
        for (HabitSummary &row : s.rows) {
            if (row.habit.id && log.days.contains(*row.habit.id))
                row = summarizeHabit(row.habit, log.days.value(*row.habit.id), s.today);
            if (row.doneToday)
                ++s.doneToday;
        }
        return s;
    });
    r.snapshot = co_await std::move(job);
}

using HabitsParts = LoaderParts<HabitsReads, HabitsAsk>;

QCoro::Task<HabitsSnapshotPtr> loadHabitsChanged(std::shared_ptr<HabitsParts> parts, LiveReload::Ticket ticket)
{
    // The day is taken once per load, so a load that runs past midnight still sums up every row as
    // of one day.
    HabitsAsk ask{Clock::current().date()};
    std::optional<PartsRead<HabitsReads>> read = co_await readParts(parts, ticket, ask);
    parts->keep(ticket, *read);
    co_return read->reads.snapshot;
}

} // namespace

PartedLoader<HabitsSnapshotPtr> habitsLoader()
{
    // The load function below shares ownership of the parts, which keeps the last snapshot alive
    // between loads for the next patch.
    auto parts = std::make_shared<HabitsParts>(QList<HabitsPart>{{table::kHabits,
                                                                  {table::kHabits, table::kHabitLog},
                                                                  readHabits,
                                                                  [](const HabitsAsk &a) { return QVariant(a.today); },
                                                                  table::kHabitLog}});
    return {{parts->tables(), true, [parts](LiveReload::Ticket t) { return loadHabitsChanged(parts, std::move(t)); }},
            parts->declared()};
}

} // namespace vexo
