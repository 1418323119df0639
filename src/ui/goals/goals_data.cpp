#include "ui/goals/goals_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"

#include <algorithm>
#include <cmath>

namespace vexo {

QDate goalPeriodStart(const Goal &g)
{
    if (g.period == QLatin1String("quarter"))
        return QDate(g.year, g.quarter * 3 - 2, 1);
    return QDate(g.year, 1, 1);
}

QDate goalPeriodEnd(const Goal &g)
{
    if (g.period == QLatin1String("quarter")) {
        const QDate first(g.year, g.quarter * 3, 1);
        return QDate(g.year, g.quarter * 3, first.daysInMonth());
    }
    return QDate(g.year, 12, 31);
}

double goalHabitProgress(int checkins, const Goal &g, const QDateTime &now)
{
    const QDate start = goalPeriodStart(g);
    const QDate end = goalPeriodEnd(g);
    int elapsed = 1;
    if (now.date() >= start)
        elapsed = int(start.daysTo(std::min(now.date(), end))) + 1;
    return std::clamp(double(checkins) / std::max(1, elapsed), 0.0, 1.0);
}

double goalProgress(const Goal &g, const QList<GoalMilestone> &milestones, std::optional<double> automatic)
{
    if (!milestones.isEmpty()) {
        const auto done = std::count_if(milestones.begin(), milestones.end(), [](const auto &m) { return m.done; });
        return double(done) / milestones.size();
    }
    if (automatic)
        return *automatic;
    return g.done() ? 1.0 : 0.0;
}

int goalPercent(double progress) { return int(std::floor(progress * 100 + 0.5)); }

QString goalGroupLabel(const Goal &g)
{
    if (g.period == QLatin1String("quarter"))
        return QStringLiteral("Q%1 %2").arg(g.quarter).arg(g.year);
    return QString::number(g.year);
}

QList<QPair<QString, QList<Goal>>> goalGroups(const QList<Goal> &goals, bool showClosed)
{
    QList<QPair<QString, QList<Goal>>> groups;
    for (const Goal &g : goals) {
        if (!showClosed && g.status != QLatin1String("active"))
            continue;
        const QString label = goalGroupLabel(g);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &p) { return p.first == label; });
        if (it == groups.end())
            groups.append({label, {g}});
        else
            it->second << g;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return groups;
}

QString GoalsSnapshot::projectName(std::optional<qint64> id) const
{
    if (id)
        for (const auto &p : projects)
            if (p.first == *id)
                return p.second;
    return {};
}

QString GoalsSnapshot::habitName(std::optional<qint64> id) const
{
    if (id)
        for (const auto &h : habits)
            if (h.first == *id)
                return h.second;
    return {};
}

QCoro::Task<GoalsSnapshotPtr> loadGoalsSnapshot(QDateTime now)
{
    AppDb &db = AppDb::instance();
    auto snap = std::make_shared<GoalsSnapshot>();
    snap->goals = co_await ops::goals(db);
    const MilestonesByGoal ms = co_await ops::allMilestones(db);
    snap->milestones = ms.lists;
    const QList<Project> projects = co_await ops::projects(db);
    for (const Project &p : projects)
        if (p.id)
            snap->projects.append({*p.id, p.name});
    const QList<Habit> habits = co_await ops::habits(db);
    for (const Habit &h : habits)
        if (h.id)
            snap->habits.append({*h.id, h.name});
    const auto has = [](const QList<QPair<qint64, QString>> &l, qint64 id) {
        return std::any_of(l.begin(), l.end(), [id](const auto &p) { return p.first == id; });
    };
    QList<GoalTallyAsk> asks;
    for (const Goal &g : snap->goals) {
        if (!g.id)
            continue;
        if (g.projectId) {
            if (has(snap->projects, *g.projectId))
                asks.append({*g.id, g.projectId, std::nullopt, {}, {}});
        } else if (g.habitId && has(snap->habits, *g.habitId)) {
            asks.append(
                {*g.id, std::nullopt, g.habitId, habitDayKey(goalPeriodStart(g)), habitDayKey(goalPeriodEnd(g))});
        }
    }
    const QHash<qint64, TodoTally> tallies = co_await ops::goalTallies(db, asks);
    for (const Goal &g : snap->goals) {
        if (!g.id || !tallies.contains(*g.id))
            continue;
        const TodoTally t = tallies.value(*g.id);
        if (g.projectId) {
            if (t.total >= 1)
                snap->automatic.insert(*g.id, double(t.done) / t.total);
        } else {
            snap->automatic.insert(*g.id, goalHabitProgress(t.done, g, now));
        }
    }
    co_return snap;
}

SectionLoader<GoalsSnapshotPtr> goalsLoader()
{
    return {{QStringLiteral("goals"), QStringLiteral("goal_milestones"), QStringLiteral("projects"),
             QStringLiteral("habits"), QStringLiteral("todos"), QStringLiteral("habit_log")},
            true,
            [](LiveReload::Ticket) { return loadGoalsSnapshot(Clock::current()); }};
}

} // namespace vexo
