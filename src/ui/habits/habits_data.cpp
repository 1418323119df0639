#include "ui/habits/habits_data.h"

#include "core/app_db.h"
#include "core/ops/tracking_read_ops.h"

namespace vexo {

QString habitDayKey(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString habitDayKey(const QDateTime &moment) { return habitDayKey(moment.date()); }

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

HabitsSnapshot summarizeHabits(const QList<Habit> &habits, const QHash<qint64, QSet<QString>> &done, const QDate &today)
{
    HabitsSnapshot s;
    s.today = today;
    QStringList stripKeys;
    for (int i = kHabitStripDays - 1; i >= 0; --i)
        stripKeys << habitDayKey(today.addDays(-i));
    const QString todayKey = stripKeys.last();
    static const QSet<QString> none;
    for (const Habit &h : habits) {
        const auto it = h.id ? done.constFind(*h.id) : done.constEnd();
        const QSet<QString> &days = it == done.constEnd() ? none : *it;
        HabitSummary row;
        row.habit = h;
        row.scheduleLabel = habitScheduleLabel(h.schedule);
        row.streak = habitStreak(h.schedule, days, today);
        row.doneToday = days.contains(todayKey);
        for (const QString &k : stripKeys)
            row.strip << days.contains(k);
        if (row.doneToday)
            ++s.doneToday;
        s.rows << std::move(row);
    }
    return s;
}

QCoro::Task<HabitsSnapshotPtr> loadHabitsSnapshot(QDate today)
{
    auto job = AppDb::instance().run([today](Sql &sql) {
        const QList<Habit> habits = habitsInOrder(sql);
        const auto done = habitLogByHabit(sql);
        return std::make_shared<const HabitsSnapshot>(summarizeHabits(habits, done, today));
    });
    co_return co_await job;
}

} // namespace vexo
