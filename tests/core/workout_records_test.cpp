/*
 * Checks how workout data is turned into rows and back, and how the workout operations keep the
 * stored tables consistent. The first tests need no database: they pass plan text and row maps
 * straight to the record types and pin down defaults, limits and rejected types. The
 * `WorkoutStore` tests then write through `ops` and read back, mostly through other operations.
 * Saved sets and the per-day exercise log are tied together there: saving a day's sets also writes
 * that day's top weight, so both are checked after a replacement, an emptying and a failed save.
 */
#include "core/ops/workout_ops.h"
#include "core/records/workout.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

namespace {
// A set counted in repetitions; the seconds stay unset. Weight 0 stands for no weight, which is
// why the encoder leaves "k" out for it.
PlanSet reps(int r, double k = 0) { return PlanSet{r, std::nullopt, k}; }
PlanSet secs(int s) { return PlanSet{std::nullopt, s, 0}; }
} // namespace

TEST(WorkoutPlan, WritesMembersOnlyWhenGivenAndWholeWeightsWithFraction)
{
    // The text is compared exactly, so key order and number format count. `reps(10, 20)` gives "r"
    // then "k", with 20 written as 20.0; `secs(30)` has weight 0 and gives only "s"; an empty set
    // becomes {} instead of vanishing, which keeps the later sets in their positions.
    EXPECT_EQ(encodePlan({reps(10, 20), secs(30), PlanSet{}, reps(8, 22.5)}),
              QStringLiteral(R"([{"r":10,"k":20.0},{"s":30},{},{"r":8,"k":22.5}])"));
    EXPECT_EQ(encodePlan({}), QStringLiteral("[]"));
    // Repetitions given as a fraction are cut, not rounded: 10.9 reads as 10.
    const QList<PlanSet> back = decodePlan(QStringLiteral(R"([{"r":10.9,"k":20.0},{"s":30},{}])"));
    const QList<PlanSet> want{reps(10, 20), secs(30), PlanSet{}};
    EXPECT_EQ(back, want);
}

struct DamagedCase {
    const char *name;
    const char *plan;
};
class DamagedPlan : public ::testing::TestWithParam<DamagedCase> {};
TEST_P(DamagedPlan, ReadsAsNoPlanAndFallsBackToSetsOfReps)
{
    // The damaged text goes in beside valid `sets` and `reps` columns, because those two are what
    // the plan falls back on.
    RoutineItem it = RoutineItem::fromRow(Row::fromMap({{"id", 1},
                                                        {"day", 0},
                                                        {"exerciseId", 4},
                                                        {"sets", 2},
                                                        {"reps", 12},
                                                        {"plan", QString::fromUtf8(GetParam().plan)}}));
    // One bad element discards the whole plan: [{"r":5},7] yields no sets, not the one readable
    // set of 5.
    EXPECT_TRUE(it.plan.isEmpty());
    const QList<PlanSet> want{reps(12), reps(12)};
    // 2 sets of 12 become two entries of 12 repetitions. With `true` the same column is read as
    // seconds, so the first entry is 12 seconds.
    EXPECT_EQ(it.effectivePlan(false), want);
    EXPECT_EQ(it.effectivePlan(true).value(0), secs(12));
}
INSTANTIATE_TEST_SUITE_P(Cases, DamagedPlan,
                         ::testing::Values(DamagedCase{"empty", ""}, DamagedCase{"not_json", "not json"},
                                           DamagedCase{"object", "{}"}, DamagedCase{"array_of_numbers", "[1]"},
                                           DamagedCase{"number_among_sets", R"([{"r":5},7])"},
                                           DamagedCase{"reps_as_text", R"([{"r":"five"}])"}),
                         vexo::test::caseName);

TEST(WorkoutRecords, MusclesDropEmptyPiecesButKeepBlanksAndRequiredColumnsFail)
{
    // Splitting at commas gives "back", "" and " biceps". The empty piece is dropped, but the
    // leading blank stays, and joining with a bare comma then gives "back, biceps" again.
    Exercise e = Exercise::fromRow(Row::fromMap({{"name", "Row"}, {"muscles", "back,, biceps"}, {"custom", 1}}));
    EXPECT_EQ(e.muscles, QStringList({"back", " biceps"}));
    EXPECT_TRUE(e.custom);
    EXPECT_EQ(e.measure, QStringLiteral("reps"));
    EXPECT_EQ(e.toRow().value("muscles"), QStringLiteral("back, biceps"));
    // A value of the wrong type throws, while an absent optional column takes its default, as
    // `measure` did above and `sets` does below with 3.
    EXPECT_THROW(Exercise::fromRow(Row::fromMap({{"name", 5}})), RowError);
    EXPECT_THROW(RoutineItem::fromRow(Row::fromMap({{"day", "Monday"}, {"exerciseId", 1}})), RowError);
    EXPECT_EQ(RoutineItem::fromRow(Row::fromMap({{"exerciseId", 1}})).sets, 3);
    EXPECT_EQ(RoutineItem::fromRow(Row::fromMap({{"exerciseId", 1}, {"sets", 101}})).sets, 100);
    // The limit has to be applied before narrowing to int: the low 32 bits of 1 << 40 are all
    // zero, so narrowing first would lose the large value and the result could not be 100.
    EXPECT_EQ(RoutineItem::fromRow(Row::fromMap({{"exerciseId", 1}, {"sets", qint64(1) << 40}})).sets, 100);
    // A day stored as a number is refused even though its digits look like a date; it is not
    // converted to text.
    EXPECT_THROW(SetLog::fromRow(Row::fromMap({{"exerciseId", 1}, {"day", 20260101}})), RowError);
}

class WorkoutStore : public vexo::test::StoreTest {
protected:
    int count(const QString &sqlText)
    {
        return sql([sqlText](Sql &s) { return s.scalar(sqlText).toInt(); });
    }
};

TEST_F(WorkoutStore, SavingSetsReplacesTheDayAndRecordsItsTopWeight)
{
    const QString day = QStringLiteral("2026-03-02");
    // The idx values 5 and 9 are deliberately not list positions, so the check below can tell
    // whether they were used.
    blockOn(ops::saveSets(store(), 7, day, {SetLog{5, 10, {}, 40}, SetLog{9, 8, {}, 45}}));
    blockOn(ops::saveSets(store(), 7, day, {SetLog{0, 6, {}, 50}, SetLog{0, 5, {}, 47.5}, SetLog{0, 5, {}, 0}}));
    const QList<SetLog> sets = blockOn(ops::setsFor(store(), 7, day));
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[2].idx, 2); // positions come from the list, not from the given idx
    // The largest of 50, 47.5 and 0 in the second save. The 45 from the first save must leave no
    // trace, and the log must hold one row, not two.
    EXPECT_EQ(blockOn(ops::exerciseLogOn(store(), day)).value(7), std::optional<double>(50));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM exercise_log")), 1);

    // All sets without weight: the day's weight is 0, not missing.
    blockOn(ops::saveSets(store(), 8, day, {SetLog{0, 10, {}, 0}}));
    // The default of -1 separates a stored 0 from an exercise that is missing in the map.
    EXPECT_EQ(blockOn(ops::lastKgAll(store())).value(8, -1), 0.0);

    // An empty list clears the day: both its sets and its log entry go.
    blockOn(ops::saveSets(store(), 7, day, {}));
    EXPECT_TRUE(blockOn(ops::setsFor(store(), 7, day)).isEmpty());
    EXPECT_FALSE(blockOn(ops::exerciseLogOn(store(), day)).contains(7));
}

TEST_F(WorkoutStore, SavingSetsIsAllOrNothing)
{
    const QString day = QStringLiteral("2026-03-02");
    blockOn(ops::saveSets(store(), 7, day, {SetLog{0, 10, {}, 40}}));
    sql([](Sql &s) {
        // The trigger refuses only the set of 666 kg, which is second in the list, so the failure
        // comes after the replacement has begun. RAISE(ABORT) undoes just the failing statement;
        // getting the old set of 40 kg back depends on the whole save being one transaction.
        s.execScript(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON set_log WHEN NEW.kg = 666 "
                                    "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
    });
    EXPECT_THROW(blockOn(ops::saveSets(store(), 7, day, {SetLog{0, 5, {}, 50}, SetLog{0, 5, {}, 666}})), SqlError);
    const QList<SetLog> kept = blockOn(ops::setsFor(store(), 7, day));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].kg, 40);
    EXPECT_EQ(blockOn(ops::exerciseLogOn(store(), day)).value(7), std::optional<double>(40));
}

TEST_F(WorkoutStore, LastSessionIsTheLatestEarlierDayOnly)
{
    blockOn(ops::saveSets(store(), 3, QStringLiteral("2026-03-01"), {SetLog{0, 10, {}, 20}}));
    blockOn(ops::saveSets(store(), 3, QStringLiteral("2026-03-03"), {SetLog{0, 8, {}, 25}, SetLog{0, 7, {}, 25}}));
    blockOn(ops::saveSets(store(), 3, QStringLiteral("2026-03-05"), {SetLog{0, 6, {}, 30}}));
    // The given day itself is excluded: asking on the 5th skips the 30 kg set of that day and
    // returns both sets of the 3rd, without mixing in the 1st.
    const QList<SetLog> last = blockOn(ops::lastSession(store(), 3, QStringLiteral("2026-03-05")));
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[1], (SetLog{1, 7, std::nullopt, 25}));
    EXPECT_TRUE(blockOn(ops::lastSession(store(), 3, QStringLiteral("2026-03-01"))).isEmpty());
    EXPECT_TRUE(blockOn(ops::lastSession(store(), 4, QStringLiteral("2026-03-09"))).isEmpty());
}

TEST_F(WorkoutStore, DayToggleWeightsAndExerciseDeletion)
{
    blockOn(ops::toggleWorkoutDay(store(), QStringLiteral("2026-03-02")));
    EXPECT_EQ(blockOn(ops::workoutDays(store())), QSet<QString>({"2026-03-02"}));
    blockOn(ops::toggleWorkoutDay(store(), QStringLiteral("2026-03-02")));
    EXPECT_TRUE(blockOn(ops::workoutDays(store())).isEmpty());

    Exercise e;
    e.name = QStringLiteral("Zercher squat");
    e.muscles = {QStringLiteral("quads")};
    e.custom = true;
    e.id = blockOn(ops::saveExercise(store(), e));
    // An ASSERT, because the id is dereferenced from here on.
    ASSERT_TRUE(e.id);
    RoutineItem item;
    item.exerciseId = *e.id;
    item.plan = {reps(5, 100)};
    item.id = blockOn(ops::saveRoutineItem(store(), item));
    EXPECT_EQ(blockOn(ops::routineItems(store())).value(0).plan, item.plan);

    blockOn(ops::setExerciseKg(store(), *e.id, QStringLiteral("2026-03-01"), 90.0));
    blockOn(ops::setExerciseKg(store(), *e.id, QStringLiteral("2026-03-02"), 95.0));
    blockOn(ops::setExerciseKg(store(), *e.id, QStringLiteral("2026-03-02"), std::nullopt)); // clears, keeps the row
    // The 2nd has a row but no weight any more, so the last weight falls back to 90 from the 1st.
    // The cleared row still counts in the history, and in the log since the 2nd, where the
    // starting day is included.
    EXPECT_EQ(blockOn(ops::lastExerciseKg(store(), *e.id)), std::optional<double>(90));
    EXPECT_EQ(blockOn(ops::exerciseHistory(store(), *e.id)).size(), 2);
    EXPECT_EQ(blockOn(ops::exerciseLogSince(store(), QStringLiteral("2026-03-02"))).size(), 1);

    // Deleting an exercise removes its routine items but keeps its logged history.
    blockOn(ops::deleteExercise(store(), *e.id));
    EXPECT_TRUE(blockOn(ops::routineItems(store())).isEmpty());
    EXPECT_EQ(blockOn(ops::exerciseHistory(store(), *e.id)).size(), 2);
}

TEST_F(WorkoutStore, AMalformedExerciseIsSkippedAndTheRestLoad)
{
    // Counted first because the store may already hold exercises.
    const int before = int(blockOn(ops::exercises(store())).size());
    // Written with SQL because `saveExercise` takes the name as text, whereas this puts a blob in
    // the column. Such a row must be left out of the list without making the whole read fail, so
    // only the good one adds to the count.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO exercises (name) VALUES (x'00ff')")); });
    Exercise ok;
    ok.name = QStringLiteral("Good one");
    blockOn(ops::saveExercise(store(), ok));
    const QList<Exercise> all = blockOn(ops::exercises(store()));
    EXPECT_EQ(all.size(), before + 1);
}
