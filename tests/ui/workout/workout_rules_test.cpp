/*
 * Checks the pure rules behind the workout section: how sets, plans, weights and weeks turn into
 * text, counts and day marks. The small builders make the logged sets, exercises and routine items
 * that the tests pass in as plain values, so no store or window is opened. Tests with many similar
 * cases run from tables, the others call the rules directly. The display unit is the one state
 * they share, and the fixture puts it back to kilograms around each test.
 */
#include "core/amount.h"
#include "core/units.h"
#include "support/case_name.h"
#include "ui/workout/workout_rules.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// A weight of 0 stands for no weight. The index is always 0 here, so a test that expects other
// indices is checking that the rule numbered the sets itself.
SetLog reps(int r, double kg = 0) { return SetLog{0, r, std::nullopt, kg}; }
SetLog secs(int s) { return SetLog{0, std::nullopt, s, 0}; }

Exercise ex(qint64 id, const QString &name, const QStringList &muscles, const QString &measure = "reps")
{
    Exercise e;
    e.id = id;
    e.name = name;
    e.muscles = muscles;
    e.measure = measure;
    return e;
}

// Day 0 is the daily routine and 1 is Monday. With an empty plan the rules fall back on sets and
// reps, and for a timed exercise reps holds the seconds.
RoutineItem item(qint64 id, int day, qint64 exerciseId, int sets = 3, int r = 10, QList<PlanSet> plan = {})
{
    RoutineItem i;
    i.id = id;
    i.day = day;
    i.exerciseId = exerciseId;
    i.sets = sets;
    i.reps = r;
    i.plan = plan;
    return i;
}

// The unit is global, so it is reset on both sides: a test that switches to pounds must not change
// what the next one reads.
class WorkoutRules : public ::testing::Test {
protected:
    void SetUp() override { Units::_reset(WeightUnit::kg); }
    void TearDown() override { Units::_reset(WeightUnit::kg); }
};

} // namespace

struct SummaryCase {
    const char *name;
    QList<SetLog> sets;
    bool timed;
    const char *want;
};

// Deriving from the fixture as well gives every table case the same reset to kilograms.
class SetsSummaryTable : public WorkoutRules, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SetsSummaryTable, Reads)
{
    EXPECT_EQ(setsSummary(GetParam().sets, GetParam().timed), QString::fromUtf8(GetParam().want));
}

// Equal sets fold into count × value, while unequal ones are listed one by one. A weight of 0 is
// left out of the weight list, so 60, 62.5 and 0 read "60, 62.5 kg". Times change form with
// length: 45 stays "45s", 60 becomes "1m" and 90 becomes "1:30".
INSTANTIATE_TEST_SUITE_P(
    Cases, SetsSummaryTable,
    ::testing::Values(SummaryCase{"same", {reps(10, 60), reps(10, 60), reps(10, 60)}, false, "3 × 10 · 60 kg"},
                      SummaryCase{"mixed", {reps(10, 60), reps(8, 62.5), reps(6)}, false, "10, 8, 6 · 60, 62.5 kg"},
                      SummaryCase{"noWeight", {reps(12), reps(12)}, false, "2 × 12"},
                      SummaryCase{"timedMixed", {secs(45), secs(60), secs(90)}, true, "45s, 1m, 1:30"},
                      SummaryCase{"timedSame", {secs(45), secs(45), secs(45)}, true, "3 × 45s"},
                      SummaryCase{"empty", {}, false, ""}),
    vexo::test::caseName);

TEST_F(WorkoutRules, SummaryInPoundsShowsPounds)
{
    Units::_reset(WeightUnit::lb);
    // Weights are held in kilograms, so the wanted pounds are divided down first and the summary
    // has to convert them back. A single set still gets its "1 ×".
    EXPECT_EQ(setsSummary({reps(5, 62.5 / Units::kLbPerKg)}, false), QStringLiteral("1 × 5 · 62.5 lb"));
}

struct PlanCase {
    const char *name;
    RoutineItem item;
    bool timed;
    const char *want;
};

class PlanLabelTable : public WorkoutRules, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanLabelTable, Reads)
{
    EXPECT_EQ(routinePlanLabel(GetParam().item, GetParam().timed), QString::fromUtf8(GetParam().want));
}

// When a plan exists its rows decide the label: equal rows fold to "3×10", unequal ones are joined
// by dots, without their weights. Without a plan the label comes from sets and reps, and zero sets
// give "0×" with no reps after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanLabelTable,
    ::testing::Values(PlanCase{"threeTens", item(1, 0, 1, 3, 10, newItemPlan()), false, "3×10"},
                      PlanCase{"pyramid", item(1, 0, 1, 3, 12, {{12, {}, 40}, {10, {}, 45}, {8, {}, 50}}), false,
                               "12 · 10 · 8"},
                      PlanCase{"timed", item(1, 0, 1, 2, 45, {{{}, 45, 0}, {{}, 45, 0}}), true, "2×45s"},
                      PlanCase{"noPlanNoSets", item(1, 0, 1, 0, 10), false, "0×"},
                      PlanCase{"noPlanFromSets", item(1, 0, 1, 4, 8), false, "4×8"}),
    vexo::test::caseName);

TEST_F(WorkoutRules, FilterMatchesTrimmedNameOrMuscleLabel)
{
    // The fourth exercise carries the muscle key "lowerback" in its name. That separates the two
    // ways to match: the query "lower back" finds the label of exercises 2 and 3, while
    // "lowerback" finds only this name, because keys are not searched.
    const QList<Exercise> all = {ex(1, "Bench press", {"chest"}), ex(2, "Deadlift", {"hamstrings", "lowerback"}),
                                 ex(3, "Superman", {"lowerback"}), ex(4, "lowerback stretch", {"hamstrings"})};
    auto names = [](const QList<Exercise> &l) {
        QStringList n;
        for (const Exercise &e : l)
            n << e.name;
        return n;
    };
    EXPECT_EQ(names(filterExercises(all, "  BENCH ")), QStringList{"Bench press"});
    EXPECT_EQ(names(filterExercises(all, "lower back")), (QStringList{"Deadlift", "Superman"}));
    EXPECT_EQ(names(filterExercises(all, "lowerback")), QStringList{"lowerback stretch"});
    // A query of blanks trims to nothing and filters nothing out.
    EXPECT_EQ(filterExercises(all, "   ").size(), 4);
}

TEST_F(WorkoutRules, FiguresAndWords)
{
    EXPECT_EQ(fmtVolume(1000), "1.0t");
    EXPECT_EQ(fmtVolume(1500), "1.5t");
    // The switch to tonnes looks at the unrounded figure: 999.6 is below 1000, so it stays in
    // kilograms even though it prints as 1000.
    EXPECT_EQ(fmtVolume(999.6), "1000 kg");
    EXPECT_EQ(sessionsText(1), "1 session");
    EXPECT_EQ(sessionsText(0), "0 sessions");
    EXPECT_EQ(sessionsText(2), "2 sessions");
    EXPECT_EQ(fmtKg(60), "60");
    EXPECT_EQ(fmtKg(62.5), "62.5");
    EXPECT_EQ(fmtKg(61.25), "61.25");
    // The suggested step is 2.5 kg, so 60 leads to 62.5.
    EXPECT_EQ(weightDialogHint(60), QString::fromUtf8("Last time: 60 kg — try 62.5 for progressive overload"));
    EXPECT_EQ(progressHint(60), QString::fromUtf8("last 60 kg → 62.5 kg?"));
}

TEST_F(WorkoutRules, HintInPoundsAddsFivePounds)
{
    Units::_reset(WeightUnit::lb);
    // About 45.36 kg. The hint must add its step in the shown unit: 2.5 kg on top would come to
    // about 105.5 lb instead of 105.
    const double last = 100 / Units::kLbPerKg;
    EXPECT_EQ(progressHint(last), QString::fromUtf8("last 100 lb → 105 lb?"));
}

TEST_F(WorkoutRules, TypedNumbers)
{
    EXPECT_EQ(readDecimal("62,5").value, 62.5);
    // A blank field is acceptable and simply has no value, which callers must tell apart from text
    // that is no number.
    EXPECT_TRUE(readDecimal("  ").ok);
    EXPECT_FALSE(readDecimal("  ").value);
    EXPECT_FALSE(readDecimal("abc").ok);
    // Number parsers such as Qt's accept "inf", so it has to be refused explicitly.
    EXPECT_FALSE(readDecimal("inf").ok);
    EXPECT_EQ(readCount(" 12 ").value, 12);
    EXPECT_FALSE(readCount("12.5").ok);
    EXPECT_EQ(notANumber(" x1 "), "Not a number: x1");
}

TEST_F(WorkoutRules, PlanRowsDropEmptyAndZero)
{
    RoutineItem i = item(1, 0, 1);
    // Rows with zero or missing reps are dropped, which leaves one of three. Sets and reps are
    // then rewritten from what is left, so the item's 3 × 10 becomes 1 × 12.
    applyPlanRows(i, {{12, {}, 0}, {0, {}, 0}, {{}, {}, 0}}, false);
    ASSERT_EQ(i.plan.size(), 1);
    EXPECT_EQ(i.plan.first(), (PlanSet{12, std::nullopt, 0}));
    EXPECT_EQ(i.sets, 1);
    EXPECT_EQ(i.reps, 12);

    // If no row survives, the plan does not stay empty: a timed item gets one row of 30 seconds,
    // and reps mirrors those seconds.
    applyPlanRows(i, {{0, {}, 0}}, true);
    EXPECT_EQ(i.plan, (QList<PlanSet>{{std::nullopt, 30, 0}}));
    EXPECT_EQ(i.reps, 30);

    applyPlanRows(i, newItemPlan(), false);
    EXPECT_EQ(i.sets, 3);
    EXPECT_EQ(i.reps, 10);
    EXPECT_EQ(i.plan, newItemPlan());
}

TEST_F(WorkoutRules, LoggerRowsInOrderOfSources)
{
    // Starts as true so that the first call has to write false, not merely leave the flag alone.
    bool fromLast = true;
    // The first source that has anything wins whole, and sources are never mixed: the first list,
    // then the last session's sets, then the plan, then reps repeated by the set count.
    EXPECT_EQ(loggerRows({reps(5, 20)}, {reps(8)}, {}, 10, 3, false, &fromLast), QList<SetLog>{reps(5, 20)});
    EXPECT_FALSE(fromLast);
    EXPECT_EQ(loggerRows({}, {reps(8, 40)}, {}, 10, 3, false, &fromLast), QList<SetLog>{reps(8, 40)});
    EXPECT_TRUE(fromLast);
    // A plan row without reps takes the item's 9 but keeps its own weight of 45.
    EXPECT_EQ(loggerRows({}, {}, {{12, {}, 40}, {{}, {}, 45}}, 9, 3, false, &fromLast),
              (QList<SetLog>{reps(12, 40), reps(9, 45)}));
    EXPECT_FALSE(fromLast);
    // The flag is optional, so null is allowed.
    EXPECT_EQ(loggerRows({}, {}, {}, 10, 3, false, nullptr), (QList<SetLog>{reps(10), reps(10), reps(10)}));
    EXPECT_EQ(loggerRows({}, {}, {}, 45, 2, true, nullptr), (QList<SetLog>{secs(45), secs(45)}));
    // A timed exercise with a target of 0 starts at 30 seconds.
    EXPECT_EQ(loggerRows({}, {}, {}, 0, 1, true, nullptr), QList<SetLog>{secs(30)});
}

TEST_F(WorkoutRules, KeptSetsKeepZeroRepsWithWeight)
{
    // A set is dropped only when it has neither reps nor weight. The survivors are numbered
    // afresh: all three came in with index 0, and the second one kept leaves with 1.
    const QList<SetLog> kept = keptSets({reps(0), reps(0, 20), reps(5)}, false);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0), (SetLog{0, 0, std::nullopt, 20}));
    EXPECT_EQ(kept.at(1).idx, 1);
    EXPECT_TRUE(keptSets({reps(0), reps(0)}, false).isEmpty());
    EXPECT_TRUE(keptSets({secs(0), SetLog{}}, true).isEmpty());
}

TEST_F(WorkoutRules, WeekPanelCountsLogRowsAndSchedules)
{
    // Wednesday 2026-12-16, noon.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
    const QList<RoutineItem> routine = {item(1, 1, 7, 3, 10), item(2, 3, 8)}; // Monday and Wednesday
    const QList<QVariantMap> log = {
        {{"day", "2026-12-15"}, {"exerciseId", 7}, {"kg", 20.0}},  // 20 × 3 × 10
        {{"day", "2026-12-14"}, {"exerciseId", 99}, {"kg", 62.5}}, // no routine item: × 1 × 1
        {{"day", "2026-12-13"}, {"exerciseId", 7}, {"kg", QVariant()}},
    };
    // The week is the seven days ending today, here the 10th to the 16th.
    const WeekFigures f = weekFigures(now, {"2026-12-10"}, log, routine, true);
    // 20 × 3 × 10 = 600 from the routine item, plus 62.5 × 1 × 1. The row without a weight adds
    // nothing.
    EXPECT_DOUBLE_EQ(f.volume, 662.5);
    EXPECT_DOUBLE_EQ(f.best, 62.5);
    // Distinct days from both sources: the 10th is marked done, and the 13th, 14th and 15th have
    // log rows. A row without a weight still counts as a session.
    EXPECT_EQ(f.sessions, 4);
    ASSERT_EQ(f.days.size(), 7);
    EXPECT_EQ(f.days.first().key, "2026-12-10");
    EXPECT_EQ(f.days.first().dot, DayDot::done);
    EXPECT_EQ(f.days.at(4).dot, DayDot::done);   // Monday: log rows only
    EXPECT_EQ(f.days.at(1).dot, DayDot::rest);   // Friday
    EXPECT_EQ(f.days.last().dot, DayDot::today); // Wednesday, not done yet
    EXPECT_TRUE(f.days.last().isToday);

    // In daily mode only items of day 0 schedule anything, and this routine has none, so even
    // today is a rest day.
    const WeekFigures same = weekFigures(now, {}, {}, routine, false);
    for (const WeekDayFigure &d : same.days)
        EXPECT_EQ(d.dot, DayDot::rest);
    EXPECT_EQ(same.sessions, 0);
}

// Days before a routine day got its first item were not scheduled: rest days, never missed.
TEST_F(WorkoutRules, DaysBeforeTheRoutineExistedAreNotMissed)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0)); // Wednesday
    const QList<RoutineItem> daily = {item(1, 0, 7)};
    // The daily routine starts on the 14th: the 10th to the 13th rest, the 14th and 15th are
    // missed, and the 16th is still open.
    const WeekFigures f = weekFigures(now, {}, {}, daily, false, {{0, "2026-12-14"}});
    QList<DayDot> dots;
    for (const WeekDayFigure &d : f.days)
        dots << d.dot;
    EXPECT_EQ(dots, (QList<DayDot>{DayDot::rest, DayDot::rest, DayDot::rest, DayDot::rest, DayDot::missed,
                                   DayDot::missed, DayDot::today}));
    // Per day, each weekday by its own date: Monday's items came last week, Wednesday's today.
    const QList<RoutineItem> perDay = {item(1, 1, 7), item(2, 3, 8)};
    const WeekFigures p = weekFigures(now, {}, {}, perDay, true, {{1, "2026-12-07"}, {3, "2026-12-16"}});
    EXPECT_EQ(p.days.at(4).dot, DayDot::missed); // Monday the 14th
    EXPECT_EQ(p.days.last().dot, DayDot::today);
    // Monday's items start on the 15th, one day after the only Monday on show, so that Monday was
    // not scheduled.
    const WeekFigures later = weekFigures(now, {}, {}, perDay, true, {{1, "2026-12-15"}});
    EXPECT_EQ(later.days.at(4).dot, DayDot::rest);
    // The stored form, and parts that are not a routine day and a day key.
    EXPECT_EQ(encodeRoutineSince({{0, "2026-12-14"}, {3, "2026-12-16"}}), "0=2026-12-14;3=2026-12-16");
    EXPECT_EQ(decodeRoutineSince("0=2026-12-14;3=2026-12-16"),
              (QMap<int, QString>{{0, "2026-12-14"}, {3, "2026-12-16"}}));
    // Each part fails in its own way: 9 is no routine day, x is no number, "soon" is no date, one
    // part is empty and the last has no equals sign. Bad parts are skipped without an error.
    EXPECT_EQ(decodeRoutineSince("9=2026-12-14;x=2026-12-01;2=soon;;4"), (QMap<int, QString>{}));
}

TEST_F(WorkoutRules, VideoSearchAndCopyDays)
{
    EXPECT_EQ(videoSearchUrl("Bench press (wide)").toString(QUrl::FullyEncoded),
              "https://www.youtube.com/results?search_query=how+to+Bench%20press%20(wide)+form");
    // Left as they are, these characters would end the search value or start another parameter or
    // a fragment.
    EXPECT_EQ(videoSearchUrl("a&b=c#d").query(QUrl::FullyEncoded), "search_query=how+to+a%26b%3Dc%23d+form");
    QList<int> chosen;
    // Each call flips one day: 5 goes in, 1 goes in, the second 5 takes it out and the third puts
    // it back.
    for (int d : {5, 1, 5, 5})
        toggleChosenDay(chosen, d);
    EXPECT_EQ(chosen, (QList<int>{1, 5}));
    EXPECT_EQ(copiedMessage(chosen), "Copied to Mon, Fri.");
}

TEST_F(WorkoutRules, MuscleCountsOfShownDay)
{
    const QList<Exercise> exs = {ex(1, "A", {"chest", "triceps"}), ex(2, "B", {"chest"})};
    const QList<RoutineItem> routine = {item(1, 0, 1), item(2, 0, 2), item(3, 0, 1), item(4, 0, 42), item(5, 2, 2)};
    // In daily mode the weekday argument is ignored. All four items of day 0 are shown, even the
    // one whose exercise 42 does not exist.
    const auto shown = shownItems(routine, false, 2);
    EXPECT_EQ(shown.size(), 4);
    const auto counts = muscleCounts(shown, exs);
    // Counted per item, not per exercise: A appears twice and B once. The unknown exercise adds
    // nothing.
    EXPECT_EQ(counts.value("chest"), 3);
    EXPECT_EQ(counts.value("triceps"), 2);
    EXPECT_EQ(shownItems(routine, true, 2).size(), 1);
}
