/*
 * Works out goal periods, progress and groups, and loads the snapshot that goal views show. A load
 * runs the parts declared in goalsParts() over one GoalsReads, and snapshotOf() copies the outcome
 * into a new snapshot. The progress part builds on the goals and names the parts before it have
 * read, and its figures later reach goalProgress() as the automatic value.
 */
#include "ui/goals/goals_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "core/tables.h"

#include <algorithm>
#include <cmath>

namespace vexo {

// The first month of quarter q is 3q - 2, so quarter 3 starts in month 7. The quarter has to be 1
// to 4 here.
QDate goalPeriodStart(const Goal &g)
{
    if (g.period == QLatin1String("quarter"))
        return QDate(g.year, g.quarter * 3 - 2, 1);
    return QDate(g.year, 1, 1);
}

// The last day is inclusive and is taken from the month's own length: quarter 2 ends in month 6,
// on day 30.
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
    // Both the first day and today count: on 10 January a yearly goal has 9 + 1 = 10 elapsed days,
    // so 5 check-ins give 0.5. Past the end the count stops at the period's length, and before the
    // start it stays at 1, which avoids a division by zero.
    int elapsed = 1;
    if (now.date() >= start)
        elapsed = int(start.daysTo(std::min(now.date(), end))) + 1;
    return std::clamp(double(checkins) / std::max(1, elapsed), 0.0, 1.0);
}

// Milestones outrank the automatic figure, and that outranks the goal's own state. One of four
// milestones done gives 0.25 even for a goal marked done.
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

// Rounds halves up: 0.125 becomes 12.5 and then 13.
int goalPercent(double progress) { return int(std::floor(progress * 100 + 0.5)); }

QString goalGroupLabel(const Goal &g)
{
    if (g.period == QLatin1String("quarter"))
        return QStringLiteral("Q%1 %2").arg(g.quarter).arg(g.year);
    return QString::number(g.year);
}

// Collects goals under their label, keeping the given order within a group. Groups whose goals are
// all closed do not appear unless closed ones are asked for.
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
    // Labels are compared as text in descending order. "Q" sorts after digits, so quarter groups
    // stand before year groups, and "Q4 2024" stands before "Q3 2024".
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return groups;
}

// An absent id and an unknown id both give an empty name, which callers can treat as nothing
// tracked.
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

namespace {

// What a load asks: the moment a habit goal's progress is counted up to.
struct GoalsAsk {
    QDateTime now;
};

// The reads of a load, each from its own tables: after a write only the parts whose tables it
// touched are read again (a ticked milestone reads the milestones, not ten thousand goals).
struct GoalsReads {
    QList<Goal> goals;
    QHash<qint64, QList<GoalMilestone>> milestones;
    QList<QPair<qint64, QString>> projects;
    QList<QPair<qint64, QString>> habits;
    QHash<qint64, double> automatic;
};

using GoalsPart = LoaderPart<GoalsReads, GoalsAsk>;
using GoalsParts = LoaderParts<GoalsReads, GoalsAsk>;

bool hasId(const QList<QPair<qint64, QString>> &l, qint64 id)
{
    return std::any_of(l.begin(), l.end(), [id](const auto &p) { return p.first == id; });
}

// The automatic progress of the goals that track a project's to-dos or a habit's days: the
// asks and the figures are worked out off the interface thread, the counts in the store.
QCoro::Task<> readProgress(GoalsReads &r, GoalsAsk &ask, const PartRows &)
{
    // The lists are captured by value, so the worker does not share `r` with the interface thread.
    auto asking = offUiThread([goals = r.goals, projects = r.projects, habits = r.habits] {
        QList<GoalTallyAsk> asks;
        for (const Goal &g : goals) {
            if (!g.id)
                continue;
            // A project id settles the matter: if that project is not among the names, the goal is
            // skipped and its habit is not tried.
            if (g.projectId) {
                if (hasId(projects, *g.projectId))
                    asks.append({*g.id, g.projectId, std::nullopt, {}, {}});
            } else if (g.habitId && hasId(habits, *g.habitId)) {
                // A habit is counted between the first and last day of the goal's period, whereas
                // the project ask above leaves both day keys empty.
                asks.append(
                    {*g.id, std::nullopt, g.habitId, habitDayKey(goalPeriodStart(g)), habitDayKey(goalPeriodEnd(g))});
            }
        }
        return asks;
    });
    const QList<GoalTallyAsk> asks = co_await std::move(asking);
    // Stays empty when there is nothing to ask. The figures then come out empty too and replace
    // those of an earlier load.
    QHash<qint64, TodoTally> tallies;
    if (!asks.isEmpty())
        tallies = co_await ops::goalTallies(AppDb::instance(), asks);
    auto figuring = offUiThread([goals = r.goals, tallies = std::move(tallies), now = ask.now] {
        QHash<qint64, double> automatic;
        if (tallies.isEmpty())
            return automatic;
        for (const Goal &g : goals) {
            if (!g.id || !tallies.contains(*g.id))
                continue;
            const TodoTally t = tallies.value(*g.id);
            if (g.projectId) {
                // A project without to-dos gets no entry, which avoids dividing by zero and leaves
                // the goal to its done state. Three of four done gives 0.75.
                if (t.total >= 1)
                    automatic.insert(*g.id, double(t.done) / t.total);
            } else {
                automatic.insert(*g.id, goalHabitProgress(t.done, g, now));
            }
        }
        return automatic;
    });
    r.automatic = co_await std::move(figuring);
}

const QList<GoalsPart> &goalsParts()
{
    // Each entry names a part, the tables that make it stale and its read; the last one also has a
    // key that changes with the date.
    static const QList<GoalsPart> parts = {
        {table::kGoals,
         {table::kGoals},
         [](GoalsReads &r, GoalsAsk &, const PartRows &) -> QCoro::Task<> {
             r.goals = co_await ops::goals(AppDb::instance());
         }},
        {QStringLiteral("milestones"),
         {table::kGoalMilestones},
         [](GoalsReads &r, GoalsAsk &, const PartRows &) -> QCoro::Task<> {
             const MilestonesByGoal ms = co_await ops::allMilestones(AppDb::instance());
             r.milestones = ms.lists;
         }},
        {QStringLiteral("names"),
         {table::kProjects, table::kHabits},
         [](GoalsReads &r, GoalsAsk &, const PartRows &) -> QCoro::Task<> {
             AppDb &db = AppDb::instance();
             const QList<Project> projects = co_await ops::projects(db);
             // Cleared before appending, because `r` can still hold the names of an earlier load
             // and they would be listed twice.
             r.projects.clear();
             for (const Project &p : projects)
                 if (p.id)
                     r.projects.append({*p.id, p.name});
             const QList<Habit> habits = co_await ops::habits(db);
             r.habits.clear();
             for (const Habit &h : habits)
                 if (h.id)
                     r.habits.append({*h.id, h.name});
         }},
        // Counted again when the goals, the names it checks or the counted rows change, and on a
        // new day (a habit goal's share of elapsed days).
        {QStringLiteral("progress"),
         {table::kGoals, table::kProjects, table::kHabits, table::kTodos, table::kHabitLog},
         readProgress,
         [](const GoalsAsk &a) { return QVariant(a.now.date()); }},
    };
    return parts;
}

// Makes a fresh snapshot for every load, so a view that still holds the previous one does not see
// it change.
GoalsSnapshotPtr snapshotOf(const GoalsReads &r)
{
    auto snap = std::make_shared<GoalsSnapshot>();
    snap->goals = r.goals;
    snap->milestones = r.milestones;
    snap->projects = r.projects;
    snap->habits = r.habits;
    snap->automatic = r.automatic;
    return snap;
}

QCoro::Task<GoalsSnapshotPtr> loadGoalsChanged(std::shared_ptr<GoalsParts> parts, LiveReload::Ticket ticket)
{
    // The clock is read once, so all habit goals in a load are measured against the same moment.
    GoalsAsk ask{Clock::current()};
    std::optional<PartsRead<GoalsReads>> read = co_await readParts(parts, ticket, ask);
    parts->keep(ticket, *read);
    co_return snapshotOf(read->reads);
}

} // namespace

PartedLoader<GoalsSnapshotPtr> goalsLoader()
{
    // The parts are shared with the load function, so what one load keeps is there for the next.
    // Each call of goalsLoader() starts with its own set.
    auto parts = std::make_shared<GoalsParts>(goalsParts());
    return {{parts->tables(), true, [parts](LiveReload::Ticket t) { return loadGoalsChanged(parts, std::move(t)); }},
            parts->declared()};
}

} // namespace vexo
