/*
 * Checks the combined read behind the workout section and the copying of one routine day onto
 * others. The tests build exercises and routine items through the fixture's helpers, which save
 * through `ops` and return the new ids, then compare what comes back. `workoutSection` is checked
 * against data placed inside and outside its date window and routine, while `copyRoutineDay` must
 * keep the order of the source and change either all the target days or none.
 */
#include "core/ops/workout_ops.h"
#include "core/records/workout.h"
#include "core/settings/workout_settings.h"
#include "support/test_env.h"

using namespace vexo;

namespace {

class WorkoutSectionOps : public test::StoreTest {
protected:
    qint64 addExercise(const QString &name)
    {
        Exercise e;
        e.name = name;
        e.muscles = {QStringLiteral("chest")};
        e.id = blockOn(ops::saveExercise(store(), e));
        return *e.id;
    }
    // Items keep the order in which they are added, and the copy test relies on that. The id is
    // dereferenced, so the save must have returned one.
    qint64 addItem(int day, qint64 exerciseId, int sets = 3, int reps = 10, QList<PlanSet> plan = {})
    {
        RoutineItem i;
        i.day = day;
        i.exerciseId = exerciseId;
        i.sets = sets;
        i.reps = reps;
        i.plan = plan;
        i.id = blockOn(ops::saveRoutineItem(store(), i));
        return *i.id;
    }
    // Keeps the order `routineItems` returns, so callers can check positions within the day.
    QList<RoutineItem> dayItems(int day)
    {
        QList<RoutineItem> out;
        for (const RoutineItem &i : blockOn(ops::routineItems(store())))
            if (i.day == day)
                out << i;
        return out;
    }
};

} // namespace

TEST_F(WorkoutSectionOps, OneReadHoldsWhatTheSectionShows)
{
    const qint64 a = addExercise(QStringLiteral("Bench"));
    const qint64 b = addExercise(QStringLiteral("Row"));
    addItem(0, a);
    test::storeText(workout_settings::kPerDay, QStringLiteral("perday"));
    blockOn(ops::toggleWorkoutDay(store(), QStringLiteral("2026-12-10")));
    blockOn(ops::saveSets(store(), a, QStringLiteral("2026-12-14"), {SetLog{0, 10, std::nullopt, 60}}));
    blockOn(
        ops::saveSets(store(), b, QStringLiteral("2026-12-14"), {SetLog{0, 8, std::nullopt, 40}})); // not in routine
    // Dated before the window that starts on 2026-12-08. It must stay out of `recentLog`, and it
    // must lose to the 60 kg of 2026-12-14 in `lastKg`.
    blockOn(ops::setExerciseKg(store(), a, QStringLiteral("2026-12-01"), 55.0));

    const WorkoutSectionReads r =
        blockOn(ops::workoutSection(store(), QStringLiteral("2026-12-14"), QStringLiteral("2026-12-08")));
    // Compared with the full list instead of 2, since the store may hold exercises of its own.
    EXPECT_EQ(r.exercises.size(), blockOn(ops::exercises(store())).size());
    EXPECT_EQ(r.routine.size(), 1);
    EXPECT_TRUE(r.perDay);
    EXPECT_EQ(r.doneDays, QSet<QString>{QStringLiteral("2026-12-10")});
    EXPECT_EQ(r.todayLog.value(a), 60.0);
    EXPECT_EQ(r.todaySets.value(a), (QList<SetLog>{SetLog{0, 10, std::nullopt, 60}}));
    // Sets for today are limited to exercises in the routine, yet the recent log is not: its two
    // entries are those of `a` and `b` on 2026-12-14.
    EXPECT_FALSE(r.todaySets.contains(b));
    EXPECT_EQ(r.lastKg.value(a), 60.0);
    EXPECT_EQ(r.recentLog.size(), 2); // 2026-12-01 is before the window
}

TEST_F(WorkoutSectionOps, CopyReplacesTargetDaysInSourceOrder)
{
    const qint64 a = addExercise(QStringLiteral("A"));
    const qint64 b = addExercise(QStringLiteral("B"));
    const qint64 c = addExercise(QStringLiteral("C"));
    // `b` goes in before `a`, although `a` was created first, so a copy sorted by exercise would
    // fail the position checks.
    addItem(1, b, 4, 8, {{8, std::nullopt, 40}});
    addItem(1, a, 3, 10);
    // Day 3 starts with two items and day 5 with none, which covers both replacing and filling.
    // Appending to day 3 would leave four items there.
    addItem(3, c);
    addItem(3, c);

    blockOn(ops::copyRoutineDay(store(), 1, {3, 5}));
    for (int day : {3, 5}) {
        const QList<RoutineItem> items = dayItems(day);
        ASSERT_EQ(items.size(), 2) << day;
        EXPECT_EQ(items.at(0).exerciseId, b);
        EXPECT_EQ(items.at(0).plan, (QList<PlanSet>{{8, std::nullopt, 40}}));
        EXPECT_EQ(items.at(0).sets, 4);
        EXPECT_EQ(items.at(1).exerciseId, a);
    }
    EXPECT_EQ(dayItems(1).size(), 2);
}

TEST_F(WorkoutSectionOps, FailedCopyLeavesEveryDayAsItWas)
{
    const qint64 a = addExercise(QStringLiteral("A"));
    addItem(1, a);
    // The id is kept so the check can tell the untouched row from one that was deleted and written
    // again.
    const qint64 keep = addItem(3, a);
    // Day 3 is replaced first; the insert into day 4 then fails.
    sql([](Sql &s) {
        // SQLite runs a TEMP trigger only for the connection that created it, so this test needs
        // `sql` and the copy to share one connection.
        s.execScript(QStringLiteral("CREATE TEMP TRIGGER no_thursday BEFORE INSERT ON routine_items "
                                    "WHEN NEW.day = 4 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    EXPECT_FALSE(test::errorOf(ops::copyRoutineDay(store(), 1, {3, 4})).isEmpty());
    sql([](Sql &s) { s.execScript(QStringLiteral("DROP TRIGGER no_thursday")); });
    ASSERT_EQ(dayItems(3).size(), 1);
    EXPECT_EQ(*dayItems(3).first().id, keep);
    EXPECT_TRUE(dayItems(4).isEmpty());
}

TEST_F(WorkoutSectionOps, LastWeightIsTheLatestDayWithOneWhateverTheWritingOrder)
{
    const qint64 a = addExercise(QStringLiteral("Bench"));
    const qint64 b = addExercise(QStringLiteral("Row"));
    blockOn(ops::setExerciseKg(store(), a, QStringLiteral("2026-12-10"), 70.0));
    blockOn(ops::setExerciseKg(store(), a, QStringLiteral("2026-12-01"), 55.0)); // written later, dated earlier
    blockOn(ops::setExerciseKg(store(), a, QStringLiteral("2026-12-12"), std::nullopt));
    // `b` has a log row but never a weight, so it must be absent from the map, not present with 0.
    // For `a`, the 12th has no weight and the 1st is older despite being written later, which
    // leaves 70 from the 10th.
    blockOn(ops::setExerciseKg(store(), b, QStringLiteral("2026-12-11"), std::nullopt));

    const WorkoutSectionReads r =
        blockOn(ops::workoutSection(store(), QStringLiteral("2026-12-14"), QStringLiteral("2026-12-08")));
    EXPECT_EQ(r.lastKg, (QMap<qint64, double>{{a, 70.0}}));
    EXPECT_EQ(blockOn(ops::lastExerciseKg(store(), a)), 70.0);
}
