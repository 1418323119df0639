/*
 * Checks habits in two steps: streaks, day keys, schedule labels and the day's summary as plain
 * functions of given dates, then a HabitsScreen on a store with the clock fixed on a Sunday. Kept
 * days are sets of text keys, and weekdays are numbered from Monday as 1, with an empty schedule
 * meaning daily. Screen tests write through the ops functions or by clicks and then wait, either
 * for the count of applied loads to move or for the snapshot to show the change.
 */
#include "core/ops/tracking_ops.h"
#include "core/ops/tracking_read_ops.h"
#include "core/records/habit_day.h"
#include "support/case_name.h"
#include "tracking_test_util.h"
#include "ui/habits/habit_dialog.h"
#include "ui/habits/habit_list.h"
#include "ui/habits/habits_screen.h"
#include "ui/kit/screen_binding.h"
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/filter_chip.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace vexo;
using namespace vexo::test;

namespace {

// Counts backwards and includes the last day: three days up to 15 March are the 15th, 14th and
// 13th. A larger step leaves gaps.
QSet<QString> keptDays(const QDate &last, int count, int stepDays = 1)
{
    QSet<QString> out;
    for (int i = 0; i < count; ++i)
        out.insert(habitDayKey(last.addDays(-i * stepDays)));
    return out;
}

struct StreakCase {
    const char *name;
    QList<int> schedule;
    QSet<QString> done;
    // The day is handed to habitStreak() as an argument, so these cases need no fixed clock.
    QDate today;
    int expected;
};

const QDate kSunday(2026, 3, 15);

class HabitStreakTest : public ::testing::TestWithParam<StreakCase> {};

TEST_P(HabitStreakTest, CountsScheduledKeptDays)
{
    const StreakCase &c = GetParam();
    EXPECT_EQ(habitStreak(c.schedule, c.done, c.today), c.expected);
}

// A day that is not kept yet today does not end a streak: with the 14th and 13th kept, the count
// on the 15th is 2. A missed scheduled day does: for a Monday habit seen on Sunday the 15th, the
// last due day is the 9th, so the kept 2 March no longer counts and the result is 0. Counting
// stops at 3650, even with 4000 days kept, which bounds the walk back.
INSTANTIATE_TEST_SUITE_P(
    Cases, HabitStreakTest,
    ::testing::Values(
        StreakCase{"todayAndTwoBefore", {}, keptDays(kSunday, 3), kSunday, 3},
        StreakCase{"notTodayCountsFromYesterday", {}, keptDays(kSunday.addDays(-1), 2), kSunday, 2},
        // Mon/Wed/Fri kept on the last three scheduled days, looked at on Sunday.
        StreakCase{"monWedFriOnSunday",
                   {1, 3, 5},
                   {habitDayKey(QDate(2026, 3, 13)), habitDayKey(QDate(2026, 3, 11)), habitDayKey(QDate(2026, 3, 9))},
                   kSunday,
                   3},
        StreakCase{"offScheduleTodayLastScheduledMissed", {1}, {habitDayKey(QDate(2026, 3, 2))}, kSunday, 0},
        StreakCase{"capped", {}, keptDays(kSunday, 4000), kSunday, 3650}, StreakCase{"nothing", {}, {}, kSunday, 0}),
    vexo::test::caseName);

TEST(HabitsData, DayKeysAndLabels)
{
    EXPECT_EQ(habitDayKey(QDate(2026, 3, 7)), "2026-03-07");
    // Month and day are padded to two digits, but the year is written as it is, with three or five
    // digits if it has them. The keys therefore sort as text only among years of equal length.
    EXPECT_EQ(habitDayKey(QDate(987, 1, 2)), "987-01-02");
    EXPECT_EQ(habitDayKey(QDate(2026, 12, 31)), "2026-12-31");
    EXPECT_EQ(habitDayKey(QDate(12345, 10, 20)), "12345-10-20");
    // The label follows the order of the week, whatever order the schedule was stored in.
    EXPECT_EQ(habitScheduleLabel({6, 2}), "Tue Sat");
    EXPECT_EQ(habitScheduleLabel({}), "Daily");
    EXPECT_EQ(habitScheduleLabel({5, 1, 3}), "Mon Wed Fri");
}

TEST(HabitsData, StreakStepsCalendarDaysAcrossDaylightSaving)
{
    // 29 March 2026 is 23 hours long in much of Europe; stepping by days must still visit it once.
    const QDate today(2026, 3, 31);
    // The five kept days run from 27 to 31 March, so the short day lies in the middle; skipping it
    // or visiting it twice would change the count.
    EXPECT_EQ(habitStreak({}, keptDays(today, 5), today), 5);
}

TEST(HabitsData, SummaryCountsDoneTodayOffSchedule)
{
    Habit a(QStringLiteral("Read"), 1, {}, {1}); // Mondays only
    Habit b(QStringLiteral("Walk"), 2);
    // Days are looked up by habit id. Walk, with id 2, has no entry, which has to read as no days
    // kept.
    QHash<qint64, QSet<QString>> done{{1, {habitDayKey(kSunday)}}};
    const HabitsSnapshot s = summarizeHabits({a, b}, done, kSunday);
    // The day is a Sunday and Read is due on Mondays, yet it counts: what matters is that the day
    // was kept, not that it was due.
    EXPECT_EQ(s.doneToday, 1);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_TRUE(s.rows[0].doneToday);
    EXPECT_EQ(s.rows[0].strip.size(), kHabitStripDays);
    // The strip runs from the oldest day to today, so its last cell is today's.
    EXPECT_TRUE(s.rows[0].strip.last());
    EXPECT_FALSE(s.rows[1].strip.last());
}

class HabitsScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(QDateTime(kSunday, QTime(10, 0)));
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        screen = new HabitsScreen(window.get());
        screen->resize(900, 700);
        window->show();
    }
    void TearDown() override
    {
        // The screen is a child of the window and goes with it. Resetting an already empty window
        // does nothing, so a test may close it early.
        window.reset();
        settle();
        ScreenTest::TearDown();
    }
    qint64 addHabit(const QString &name, QList<int> schedule = {})
    {
        // The creation time comes from the application's clock, which the fixture has fixed, so it
        // agrees with the days the tests use.
        Habit h(name, std::nullopt, Clock::current(), schedule);
        h.id = blockOn(ops::saveHabit(store(), h));
        return *h.id;
    }
    void reloadAndWait()
    {
        const int before = screen->applied();
        screen->binding()->reloadNow();
        ASSERT_TRUE(waitApplied(screen, before));
    }
    std::unique_ptr<QWidget> window;
    HabitsScreen *screen = nullptr;
};

TEST_F(HabitsScreenTest, EmptyStateThenCountsOffScheduleDoneToday)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    EXPECT_EQ(screen->body()->currentWidget()->objectName(), "habitsEmpty");
    // Without habits there is no count to show, so the label is hidden rather than reading 0/0.
    EXPECT_FALSE(screen->findChild<QLabel *>(QStringLiteral("habitsDoneToday"))->isVisible());
    const qint64 id = addHabit(QStringLiteral("Read"), {1});
    addHabit(QStringLiteral("Walk"));
    blockOn(ops::toggleHabitDay(store(), id, habitDayKey(kSunday)));
    reloadAndWait();
    // Both numbers ignore the schedule: Read is kept on a day it is not due and still counts, and
    // it is part of the total of 2.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("habitsDoneToday"))->text(), "1/2 done today");
    EXPECT_EQ(screen->list()->habitModel()->rowCount(), 2);
}

// A window left open over midnight is right in the morning: "done today" and the strip follow the
// new day without any write.
TEST_F(HabitsScreenTest, AtMidnightTheOpenScreenShowsTheNewDay)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    // This deletes the fixture's screen too, so from here on the test uses its own one and leaves
    // the member alone.
    window.reset(); // this test opens its own screen, just before midnight
    const auto clock = fixClock(QDateTime(kSunday, QTime(23, 59, 59, 900)));
    const qint64 id = addHabit(QStringLiteral("Walk"));
    blockOn(ops::toggleHabitDay(store(), id, habitDayKey(kSunday)));
    HabitsScreen late;
    late.resize(900, 700);
    late.show();
    ASSERT_TRUE(waitApplied(&late, 0));
    ASSERT_EQ(late.snapshot()->today, kSunday);
    EXPECT_EQ(late.findChild<QLabel *>(QStringLiteral("habitsDoneToday"))->text(), "1/1 done today");
    const int before = late.applied();
    // Moves the clock from 100 ms before midnight to 5 seconds after it. Nothing is written, so
    // the load waited for next can come only from the change of day.
    clock->setNow(QDateTime(kSunday.addDays(1), QTime(0, 0, 5)));
    ASSERT_TRUE(waitApplied(&late, before));
    EXPECT_EQ(late.snapshot()->today, kSunday.addDays(1));
    EXPECT_EQ(late.findChild<QLabel *>(QStringLiteral("habitsDoneToday"))->text(), "0/1 done today");
    EXPECT_EQ(late.snapshot()->rows.first().streak, 1); // yesterday's day still counts
}

TEST_F(HabitsScreenTest, BlankAddStoresNothingAndNameIsTrimmed)
{
    ASSERT_TRUE(waitApplied(screen, 0));
    QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("habitAdd")), QStringLiteral("   "));
    QTest::keyClick(screen->findChild<QLineEdit *>(QStringLiteral("habitAdd")), Qt::Key_Return);
    // Gives a save that should not happen time to show up; checking at once would pass even if one
    // were on its way.
    settle();
    EXPECT_TRUE(blockOn(ops::habits(store())).isEmpty());
    screen->findChild<QLineEdit *>(QStringLiteral("habitAdd"))->setText(QStringLiteral("  Read 10 pages "));
    QTest::keyClick(screen->findChild<QLineEdit *>(QStringLiteral("habitAdd")), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOn(ops::habits(store())).size() == 1; }));
    EXPECT_EQ(blockOn(ops::habits(store())).first().name, "Read 10 pages");
    // The field is emptied after a successful add, ready for the next name.
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QStringLiteral("habitAdd"))->text().isEmpty());
}

TEST_F(HabitsScreenTest, TappingCellsTogglesDaysAndNarrowShowsSeven)
{
    const qint64 id = addHabit(QStringLiteral("Walk"));
    ASSERT_TRUE(waitApplied(screen, 0));
    auto *list = screen->list();
    // Second cell from the right is yesterday.
    const int cells = list->cardDelegate()->cells();
    EXPECT_EQ(cells, kHabitStripDays);
    // The cells are painted by a delegate and are not widgets, so the place to click is worked out
    // from the card's geometry. The second from the end is yesterday, as the last is today.
    const QPoint at = list->centreOf(0, [](const HabitCardGeometry &g) { return g.cells[g.cells.size() - 2]; });
    int before = screen->applied();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitApplied(screen, before));
    EXPECT_EQ(blockOn(ops::habitDays(store(), id)), QSet<QString>{habitDayKey(kSunday.addDays(-1))});
    QTest::qWait(QApplication::doubleClickInterval() + 50); // two taps, not a double click
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->centreOf(0, [](const HabitCardGeometry &g) { return g.tick; }));
    // Later reloads of earlier writes may land first; wait for the one that shows the tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->snapshot()->rows[0].streak == 2; }));
    // At 480 pixels instead of 900 the strip has to switch to its shorter form; both are resized,
    // because the window has no layout to pass its size on.
    window->resize(480, 700);
    screen->resize(480, 700);
    EXPECT_EQ(list->cardDelegate()->cells(), kHabitStripDaysNarrow);
}

TEST_F(HabitsScreenTest, EditKeepsOldNameWhenBlankAndClearingChipsMakesDaily)
{
    const qint64 id = addHabit(QStringLiteral("Walk"), {2, 6});
    ASSERT_TRUE(waitApplied(screen, 0));
    EXPECT_EQ(screen->snapshot()->rows[0].scheduleLabel, "Tue Sat");
    auto task = screen->editHabit(id);
    HabitDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<HabitDialog *>()) != nullptr; }));
    dlg->findChild<QLineEdit *>(QStringLiteral("habitName"))->setText(QStringLiteral("   "));
    // Tuesday and Saturday are selected at the start, so a click on each clears it and leaves an
    // empty schedule, which means daily.
    QTest::mouseClick(dlg->chip(2), Qt::LeftButton);
    QTest::mouseClick(dlg->chip(6), Qt::LeftButton);
    QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    blockOn(std::move(task));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->snapshot()->rows[0].scheduleLabel == "Daily"; }));
    // A blank name does not block the save as a blank goal title would: the old name stays and the
    // schedule change is still stored.
    EXPECT_EQ(screen->snapshot()->rows[0].habit.name, "Walk");
}

TEST_F(HabitsScreenTest, UndoBringsTheHabitBackLastWithItsDays)
{
    const qint64 first = addHabit(QStringLiteral("Read"), {1, 3});
    addHabit(QStringLiteral("Walk"));
    blockOn(ops::toggleHabitDay(store(), first, QStringLiteral("2026-03-09")));
    blockOn(ops::toggleHabitDay(store(), first, QStringLiteral("2026-03-11")));
    ASSERT_TRUE(waitApplied(screen, 0));
    // Once this task is done the habit is deleted and the snack is up, so the snack is looked for
    // without polling.
    blockOn(screen->removeHabit(first));
    ActionSnack *snack = window->findChild<ActionSnack *>();
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->findChild<QLabel *>()->text() == "Deleted \"Read\"");
    EXPECT_EQ(blockOn(ops::habits(store())).size(), 1);
    // The kept days go along with the habit, so Undo has to bring back both.
    EXPECT_TRUE(blockOn(ops::habitDays(store(), first)).isEmpty());
    QTest::mouseClick(snack->findChild<QPushButton *>(QStringLiteral("snackAction")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOn(ops::habits(store())).size() == 2; }));
    // The habit can reappear before its days do, so a second wait holds out until both days are
    // stored as well.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto all = blockOn(ops::habits(store()));
        return all.size() == 2 && blockOn(ops::habitDays(store(), *all[1].id)).size() == 2;
    }));
    const auto all = blockOn(ops::habits(store()));
    // Read was first before the deletion and now stands after Walk. It is looked up by its place
    // in the list and its days by the id found there, so the test does not depend on the old id
    // being kept.
    EXPECT_EQ(all[1].name, "Read");
    EXPECT_EQ(all[1].schedule, (QList<int>{1, 3}));
    EXPECT_EQ(blockOn(ops::habitDays(store(), *all[1].id)),
              (QSet<QString>{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-11")}));
}

} // namespace
