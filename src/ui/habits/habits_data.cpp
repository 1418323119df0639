#include "ui/habits/habits_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "core/store_changes.h"

namespace vexo {

QString habitScheduleLabel(const QList<int> &schedule)
{
    if (schedule.isEmpty())
        return QStringLiteral("Daily");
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
    if (scheduled(d) && !done.contains(habitDayKey(d)))
        d = d.addDays(-1);
    int count = 0;
    for (int i = 0; i < kHabitStreakLimit; ++i, d = d.addDays(-1)) {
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
    for (int i = kHabitStripDays - 1; i >= 0; --i)
        row.strip << days.contains(habitDayKey(today.addDays(-i)));
    row.doneToday = row.strip.last();
    return row;
}

HabitsSnapshot summarizeHabits(const QList<Habit> &habits, const QHash<qint64, QSet<QString>> &done, const QDate &today)
{
    HabitsSnapshot s;
    s.today = today;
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

// What the loader keeps between loads: the newest snapshot it made, and the habits whose days
// were written since (kept until a load that read them ends, so a load dropped for a newer
// one loses nothing).
struct HabitsCache {
    HabitsSnapshotPtr last;
    quint64 lastGeneration = 0;
    bool pendingAll = true;
    QSet<qint64> pendingDays;
};

QCoro::Task<HabitsSnapshotPtr> loadHabitsChanged(std::shared_ptr<HabitsCache> cache, LiveReload::Ticket ticket)
{
    const QDate today = Clock::current().date();
    const QString dayPrefix = QStringLiteral("habit_log/");
    if (ticket.full() || !cache->last || cache->last->today != today)
        cache->pendingAll = true;
    for (const QString &t : ticket.touched()) {
        if (t.startsWith(dayPrefix))
            cache->pendingDays.insert(t.mid(dayPrefix.size()).toLongLong());
        else if (touchesTables({t}, {QStringLiteral("habits"), QStringLiteral("habit_log")}))
            cache->pendingAll = true;
    }
    const bool all = cache->pendingAll;
    const QSet<qint64> ids = cache->pendingDays;
    const HabitsSnapshotPtr base = cache->last;
    AppDb &db = AppDb::instance();
    HabitsSnapshotPtr snap;
    if (all) {
        HabitLog log = co_await ops::habitLog(db);
        auto job = summed([log = std::move(log), today] { return summarizeHabits(log.habits, log.days, today); });
        snap = co_await std::move(job);
    } else {
        const QList<qint64> only(ids.begin(), ids.end());
        HabitLog log = co_await ops::habitLog(db, only);
        auto job = summed([base, log = std::move(log)] {
            HabitsSnapshot s = *base;
            s.doneToday = 0;
            for (HabitSummary &row : s.rows) {
                if (row.habit.id && log.days.contains(*row.habit.id))
                    row = summarizeHabit(row.habit, log.days.value(*row.habit.id), s.today);
                if (row.doneToday)
                    ++s.doneToday;
            }
            return s;
        });
        snap = co_await std::move(job);
    }
    if (ticket.generation() > cache->lastGeneration) {
        cache->last = snap;
        cache->lastGeneration = ticket.generation();
        if (all)
            cache->pendingAll = false;
        for (const qint64 id : ids)
            cache->pendingDays.remove(id);
    }
    co_return snap;
}

} // namespace

SectionLoader<HabitsSnapshotPtr> habitsLoader()
{
    auto cache = std::make_shared<HabitsCache>();
    return {{QStringLiteral("habits"), QStringLiteral("habit_log")}, true, [cache](LiveReload::Ticket t) {
                return loadHabitsChanged(cache, std::move(t));
            }};
}

} // namespace vexo
