// The goals section with 10,000 goals (40 of them active, the rest reached in past years) and
// their milestones: its reload after a milestone is ticked, beside the plain SQL read of the
// same rows.
#include "core/async.h"
#include "core/ops/tracking_ops.h"
#include "section_bench.h"
#include "ui/goals/goals_screen.h"

using namespace vexo;

int main(int argc, char **argv)
{
    // kActive sets both the number of goals left open and the number of milestones.
    constexpr int kGoals = 10000;
    constexpr int kActive = 40;
    const int year = QDate::currentDate().year();
    bench::SectionBench b;
    b.section = "goals";
    b.scale = "10000 goals (40 active), 40 milestones";
    b.fill = [&] {
        bench::insertRecords(QStringLiteral("goals"), kGoals, [&](int i) {
            // The first 40 goals belong to this year and the rest go back 1 to 20 years: goal 40
            // lands one year back, goal 59 twenty.
            Goal g(QStringLiteral("Goal number %1 with an ordinary title").arg(i),
                   year - (i < kActive ? 0 : 1 + i % 20));
            // Odd goals are quarterly. For odd i, i % 4 is 1 or 3, so they fall in quarter 2 or 4.
            if (i % 2) {
                g.period = QStringLiteral("quarter");
                g.quarter = 1 + i % 4;
            }
            if (i >= kActive) {
                g.status = QStringLiteral("done");
                g.completedAt = QDateTime::currentDateTime().addDays(-i);
            }
            g.sortOrder = i;
            g.createdAt = QDateTime::currentDateTime().addDays(-i);
            return g;
        });
        bench::insertRecords(QStringLiteral("goal_milestones"), kActive, [&](int i) {
            GoalMilestone m;
            // Relies on the goals having been inserted first with ids counting from 1, which gives
            // each active goal one milestone.
            m.goalId = 1 + i;
            m.title = QStringLiteral("Milestone %1").arg(i);
            m.sortOrder = 1;
            return m;
        });
    };
    // Rewrites milestone 1 with its filled-in values except for done, which flips with i so that
    // consecutive rounds store different values.
    b.write = [](int i) {
        GoalMilestone m;
        m.id = 1;
        m.goalId = 1;
        m.title = QStringLiteral("Milestone 0");
        m.done = i % 2;
        m.sortOrder = 1;
        blockOn(ops::saveMilestone(AppDb::instance(), m));
    };
    // Neither projects nor habits are filled above; they are read here so the baseline covers
    // those tables too.
    b.baseline = {{"SELECT * FROM goals ORDER BY sortOrder, id", {}},
                  {"SELECT * FROM goal_milestones ORDER BY sortOrder, id", {}},
                  {"SELECT * FROM projects", {}},
                  {"SELECT * FROM habits ORDER BY id", {}}};
    return bench::runSectionBench<GoalsScreen>(argc, argv, b);
}
