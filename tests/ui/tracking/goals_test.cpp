/*
 * Checks goals from the progress rules up to the screen: first the functions that turn milestones,
 * linked projects and kept habit days into a percentage and sort goals into groups, then a
 * GoalsScreen working on a store with the clock fixed at 20 January 2026. Screen tests save
 * records through the ops functions, reload, and compare the snapshot, the cards or the store.
 * Dialog tests start a task, poll until its dialog exists, act on it, and then wait for the task,
 * because the task ends only after the dialog does.
 */
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "core/records/projects.h"
#include "core/records/todos.h"
#include "tracking_test_util.h"
#include "ui/editors/text_prompt.h"
#include "ui/goals/goal_card.h"
#include "ui/goals/goal_dialog.h"
#include "ui/goals/goals_data.h"
#include "ui/goals/goals_screen.h"
#include "ui/habits/habits_data.h"
#include "ui/kit/screen_binding.h"
#include "ui/reviews/review_panel.h"
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

using namespace vexo;
using namespace vexo::test;

namespace {

const QDateTime kNow(QDate(2026, 1, 20), QTime(10, 0));

// A year goal leaves quarter at 0. The goal has no id until saveGoal() stores it.
Goal goal(QString title, QString period, int year, int quarter = 0)
{
    Goal g(std::move(title), year);
    g.period = std::move(period);
    g.quarter = quarter;
    return g;
}

TEST(GoalsData, ProgressRules)
{
    Goal g = goal(QStringLiteral("Ship"), QStringLiteral("year"), 2026);
    QList<GoalMilestone> ms(4);
    ms[0].done = ms[1].done = true;
    // Progress has an order of sources. Milestones win when there are any: 2 of 4 done gives 50
    // although the automatic value is 0.75. Without milestones the automatic value counts, and
    // without that the status decides, 100 for done and 0 otherwise.
    EXPECT_EQ(goalPercent(goalProgress(g, ms, 0.75)), 50);
    EXPECT_EQ(goalPercent(goalProgress(g, {}, 0.75)), 75);
    EXPECT_EQ(goalPercent(goalProgress(g, {}, std::nullopt)), 0);
    g.status = QStringLiteral("done");
    EXPECT_EQ(goalPercent(goalProgress(g, {}, std::nullopt)), 100);
    // Halves round up: 12.5 becomes 13.
    EXPECT_EQ(goalPercent(0.125), 13);
}

TEST(GoalsData, HabitProgressOverElapsedDays)
{
    const Goal year = goal(QStringLiteral("Read"), QStringLiteral("year"), 2026);
    // 20 January: 20 days elapsed, today included.
    EXPECT_DOUBLE_EQ(goalHabitProgress(10, year, kNow), 0.5);
    // 40 kept days over 20 elapsed would be 2.0, so the result is capped at 1.
    EXPECT_DOUBLE_EQ(goalHabitProgress(40, year, kNow), 1.0);
    const Goal future = goal(QStringLiteral("Later"), QStringLiteral("quarter"), 2026, 3);
    // The third quarter has not begun, so there are no elapsed days to divide by; the result must
    // be a plain 0.
    EXPECT_DOUBLE_EQ(goalHabitProgress(0, future, kNow), 0.0);
    EXPECT_EQ(goalPeriodEnd(goal(QString(), QStringLiteral("quarter"), 2026, 1)), QDate(2026, 3, 31));
    // The period's last day reads 0 days left.
    const Goal q4 = goal(QString(), QStringLiteral("quarter"), 2025, 4);
    // Days left are counted between dates, so the hour does not matter: 18:00 on the last day is
    // still 0, and the next morning is negative, which tells an ended period from one that ends
    // today.
    EXPECT_EQ(q4.daysLeftAt(QDateTime(QDate(2025, 12, 31), QTime(18, 0))), 0);
    EXPECT_LT(q4.daysLeftAt(QDateTime(QDate(2026, 1, 1), QTime(9, 0))), 0);
}

TEST(GoalsData, GroupsInDescendingLabelOrder)
{
    QList<Goal> goals{goal(QStringLiteral("a"), QStringLiteral("year"), 2026),
                      goal(QStringLiteral("b"), QStringLiteral("quarter"), 2026, 1),
                      goal(QStringLiteral("c"), QStringLiteral("quarter"), 2025, 4)};
    goals[2].status = QStringLiteral("done");
    QStringList labels;
    for (const auto &g : goalGroups(goals, true))
        labels << g.first;
    // The labels are compared as text, not as dates: "Q4 2025" comes before "Q1 2026" because 4 is
    // greater than 1, and "2026" is last because a digit sorts below Q. Changing the label format
    // would change the order.
    EXPECT_EQ(labels, (QStringList{"Q4 2025", "Q1 2026", "2026"}));
    // The one goal of Q4 2025 is done, so leaving out closed goals removes its whole group, not
    // just the goal.
    EXPECT_EQ(goalGroups(goals, false).size(), 2);
}

class GoalsScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(kNow);
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        screen = new GoalsScreen(window.get());
        // The screen gets its review panel from this function and makes one when the reviews tab
        // is shown, so it has to be set before showReviews(true).
        screen->setReviewPanelMaker([] { return new ReviewPanel; });
        screen->resize(1000, 760);
        window->show();
    }
    void TearDown() override
    {
        // Deletes the screen as well, since the window is its parent; screen must not be used
        // after this.
        window.reset();
        settle();
        ScreenTest::TearDown();
    }
    void reloadAndWait()
    {
        const int before = screen->applied();
        screen->binding()->reloadNow();
        ASSERT_TRUE(waitApplied(screen, before));
    }
    // Takes a copy, so the caller's goal keeps no id; the returned one is what tests use to find
    // the goal again.
    qint64 saveGoal(Goal g)
    {
        g.id = blockOn(ops::saveGoal(store(), g));
        return *g.id;
    }
    std::unique_ptr<QWidget> window;
    GoalsScreen *screen = nullptr;
};

TEST_F(GoalsScreenTest, ProjectAndHabitProgressFromTheStore)
{
    Project p;
    p.name = QStringLiteral("Vexo");
    p.id = blockOn(ops::saveProject(store(), p));
    for (int i = 0; i < 4; ++i) {
        Todo t;
        t.title = QStringLiteral("step %1").arg(i);
        t.projectId = p.id;
        // Steps 0, 1 and 2 are completed and step 3 is open, which gives the project 3/4 = 0.75.
        if (i < 3)
            t.completedAt = kNow;
        blockOn(ops::saveTodo(store(), t));
    }
    Goal withProject = goal(QStringLiteral("Ship Vexo"), QStringLiteral("year"), 2026);
    withProject.projectId = p.id;
    const qint64 a = saveGoal(withProject);
    Habit h(QStringLiteral("Read"), std::nullopt, kNow);
    h.id = blockOn(ops::saveHabit(store(), h));
    // Keeps the odd days from 1 to 19 January, 10 of the 20 days elapsed by the fixed date, so the
    // habit's progress is 0.5.
    for (int i = 0; i < 10; ++i)
        blockOn(ops::toggleHabitDay(store(), *h.id, habitDayKey(QDate(2026, 1, 1 + 2 * i))));
    Goal withHabit = goal(QStringLiteral("Read more"), QStringLiteral("year"), 2026);
    withHabit.habitId = h.id;
    const qint64 b = saveGoal(withHabit);
    Project empty;
    empty.name = QStringLiteral("Empty");
    empty.id = blockOn(ops::saveProject(store(), empty));
    Goal none = goal(QStringLiteral("Nothing yet"), QStringLiteral("year"), 2026);
    none.projectId = empty.id;
    const qint64 c = saveGoal(none);
    reloadAndWait();
    const auto snap = screen->snapshot();
    EXPECT_DOUBLE_EQ(snap->automatic.value(a), 0.75);
    EXPECT_DOUBLE_EQ(snap->automatic.value(b), 0.5);
    EXPECT_FALSE(snap->automatic.contains(c));
    QStringList percents;
    for (GoalCard *card : screen->cards())
        percents << card->findChild<QLabel *>(QStringLiteral("percentLabel"))->text();
    EXPECT_EQ(percents, (QStringList{"75%", "50%", "0%"}));
}

TEST_F(GoalsScreenTest, ReloadRemakesOnlyTheCardWhoseDataChanged)
{
    const qint64 a = saveGoal(goal(QStringLiteral("Run 10k"), QStringLiteral("year"), 2026));
    saveGoal(goal(QStringLiteral("Read 20 books"), QStringLiteral("year"), 2026));
    GoalMilestone m;
    m.goalId = a;
    m.title = QStringLiteral("First 5k");
    m.sortOrder = 1;
    m.id = blockOn(ops::saveMilestone(store(), m));
    reloadAndWait();
    const QList<GoalCard *> before = screen->cards();
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(before[0]->goalId(), a);
    EXPECT_EQ(before[0]->findChild<QLabel *>(QStringLiteral("percentLabel"))->text(), "0%");
    // A QPointer turns null when its card is deleted. A raw pointer would not do: a new card could
    // be given the old address and pass for the one that was kept.
    const QPointer<GoalCard> untouched = before[1];

    m.done = true;
    // No reload is asked for here: the save itself must make the screen load again. The count has
    // to be read before the save, or a quick reload would be missed.
    const int applied = screen->applied();
    blockOn(ops::saveMilestone(store(), m));
    ASSERT_TRUE(waitApplied(screen, applied));
    const QList<GoalCard *> after = screen->cards();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0]->goalId(), a);
    // The goal's single milestone went from open to done, so its card jumps from 0% to 100%.
    EXPECT_EQ(after[0]->findChild<QLabel *>(QStringLiteral("percentLabel"))->text(), "100%");
    EXPECT_EQ(after[1], untouched.data()); // the other goal's card is kept as it was
    EXPECT_EQ(screen->groupLabels(), QStringList{"2026"});
}

TEST_F(GoalsScreenTest, AchievedGoalHidesUntilShowClosed)
{
    saveGoal(goal(QStringLiteral("Run 10k"), QStringLiteral("year"), 2026));
    reloadAndWait();
    ASSERT_EQ(screen->cards().size(), 1);
    int before = screen->applied();
    QTest::mouseClick(screen->cards().first()->findChild<QPushButton *>(QStringLiteral("goalStatus")), Qt::LeftButton);
    ASSERT_TRUE(waitApplied(screen, before));
    // The only goal is now closed and hidden, which leaves nothing to list, so the empty state
    // appears.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("goalsEmpty"))->isVisible(), true);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("goalsShowClosed")), Qt::LeftButton);
    // Showing closed goals takes effect at once, without waiting for another load, so the cards
    // can be read right after the click.
    ASSERT_EQ(screen->cards().size(), 1);
    GoalCard *card = screen->cards().first();
    EXPECT_EQ(card->leadingGlyph(), "emoji_events");
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("percentLabel"))->text(), "100%");
    EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("goalStatus"))->text(), "Reopen");
    EXPECT_TRUE(blockOn(ops::goals(store())).first().completedAt.has_value());
}

TEST_F(GoalsScreenTest, DialogSavesHabitOnlyAndRefusesBlankTitle)
{
    Project p;
    p.name = QStringLiteral("Vexo");
    blockOn(ops::saveProject(store(), p));
    Habit h(QStringLiteral("Read"), std::nullopt, kNow);
    h.id = blockOn(ops::saveHabit(store(), h));
    reloadAndWait();
    auto task = screen->editGoal(std::nullopt);
    GoalDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<GoalDialog *>()) != nullptr; }));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("save"))->text(), "Add goal");
    dlg->titleField()->setText(QStringLiteral("   "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // A title of blanks counts as empty, so Save leaves the dialog open and nothing is stored.
    EXPECT_TRUE(dlg->isVisible());
    dlg->findChild<QComboBox *>(QStringLiteral("goalProject"))->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), the signal for a choice by the user, so it is
    // sent by hand here and for the habit below.
    Q_EMIT dlg->findChild<QComboBox *>(QStringLiteral("goalProject"))->activated(1);
    dlg->findChild<QComboBox *>(QStringLiteral("habitBox"))->setCurrentIndex(1);
    Q_EMIT dlg->findChild<QComboBox *>(QStringLiteral("habitBox"))->activated(1);
    dlg->titleField()->setText(QStringLiteral(" Read 20 books "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("quarterButton")), Qt::LeftButton);
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    blockOn(std::move(task));
    const auto goals = blockOn(ops::goals(store()));
    ASSERT_EQ(goals.size(), 1);
    EXPECT_EQ(goals[0].title, "Read 20 books");
    // A goal follows a project or a habit, not both: the habit was chosen last, so the project
    // picked before it is gone.
    EXPECT_FALSE(goals[0].projectId.has_value());
    EXPECT_EQ(goals[0].habitId, h.id);
    EXPECT_EQ(goals[0].period, "quarter");
    // The quarter was never typed in; it follows from the fixed date, 20 January, which lies in
    // the first one.
    EXPECT_EQ(goals[0].quarter, 1);
}

TEST_F(GoalsScreenTest, MilestonesGoLastAndBlankOnesAreDropped)
{
    const qint64 id = saveGoal(goal(QStringLiteral("Launch"), QStringLiteral("year"), 2026));
    reloadAndWait();
    // The blank title comes first on purpose: had it been stored, or had it used up a position,
    // Beta would not be the single milestone with sortOrder 1.
    for (const QString &typed : {QStringLiteral("  "), QStringLiteral(" Beta ")}) {
        auto task = screen->addMilestone(id);
        TextPrompt *dlg = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<TextPrompt *>()) != nullptr; }));
        dlg->field()->setText(typed);
        QTest::keyClick(dlg->field(), Qt::Key_Return);
        blockOn(std::move(task));
        // Lets the closed prompt go away, so that the search in the next round finds the new one.
        settle();
    }
    const auto ms = blockOn(ops::allMilestones(store()));
    ASSERT_EQ(ms.value(id).size(), 1);
    EXPECT_EQ(ms.value(id).first().title, "Beta");
    EXPECT_EQ(ms.value(id).first().sortOrder, 1);
}

// A goal goes with its milestones, at once; Undo brings both back under their ids.
TEST_F(GoalsScreenTest, UndoBringsADeletedGoalBackWithItsMilestones)
{
    const qint64 id = saveGoal(goal(QStringLiteral("Launch"), QStringLiteral("year"), 2026));
    GoalMilestone m;
    m.goalId = id;
    m.title = QStringLiteral("Beta");
    const qint64 milestone = blockOn(ops::saveMilestone(store(), m));
    reloadAndWait();
    auto task = screen->editGoal(id);
    GoalDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<GoalDialog *>()) != nullptr; }));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    // The task ends with the goal deleted; Undo comes later from the snack and runs on its own, so
    // its effect is polled for below.
    blockOn(std::move(task));
    EXPECT_TRUE(blockOn(ops::goals(store())).isEmpty());
    ActionSnack *snack = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (snack = window->findChild<ActionSnack *>()) != nullptr; }));
    EXPECT_EQ(snack->label()->text(), QStringLiteral("Deleted \"Launch\""));
    QTest::mouseClick(snack->findChild<QPushButton *>(QStringLiteral("snackAction")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOn(ops::goals(store())).size() == 1; }));
    EXPECT_EQ(blockOn(ops::goals(store())).first().id, id);
    const auto ms = blockOn(ops::allMilestones(store()));
    ASSERT_EQ(ms.value(id).size(), 1);
    // The ids must be the old ones, not just the titles, so that whatever refers to the goal or
    // its milestone still fits after Undo.
    EXPECT_EQ(ms.value(id).first().id, milestone);
}

TEST_F(GoalsScreenTest, ReviewsTabMakesAFreshPanel)
{
    screen->showReviews(true);
    auto *panel = qobject_cast<ReviewPanel *>(screen->reviewPanel());
    ASSERT_NE(panel, nullptr);
    // The panel loads its figures in the background, so the tiles are counted once it is no longer
    // busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->busy(); }));
    EXPECT_EQ(panel->tileCount(), 10);
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("goalsNew"))->isVisible());
    screen->showReviews(false);
    // Leaving the tab gives the panel up instead of hiding it, so the next visit starts with a new
    // one.
    EXPECT_EQ(screen->reviewPanel(), nullptr);
}

} // namespace

// A drop-down in a dialog opens as a list under (or over) its field, every entry showing up to the
// toolkit's ten, inside the screen: one rule of the theme, so every drop-down gets it.
TEST_F(GoalsScreenTest, DropDownsInTheDialogOpenToTheirFullHeight)
{
    // 14 projects push one box past ten entries, while the others stay short, so both the full and
    // the limited height are covered.
    for (int i = 0; i < 14; ++i) {
        Project p;
        p.name = QStringLiteral("Project %1").arg(i);
        blockOn(ops::saveProject(store(), p));
    }
    reloadAndWait();
    auto task = screen->editGoal(std::nullopt);
    GoalDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<GoalDialog *>()) != nullptr; }));
    // Positions on the screen mean little before the window is shown there, and the checks below
    // compare global coordinates.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    for (QComboBox *box : dlg->findChildren<QComboBox *>()) {
        box->showPopup();
        QAbstractItemView *view = box->view();
        // The list sits in a top-level window of its own, and that window, not the view, has the
        // position to compare.
        QWidget *popup = view->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
        const int rows = std::min(box->count(), box->maxVisibleItems());
        // For 14 or more entries and a limit of 10 the viewport must hold ten rows; less height
        // would force scrolling too early.
        EXPECT_GE(view->viewport()->height(), rows * view->sizeHintForRow(0)) << box->count() << " entries";
        const QRect field(box->mapToGlobal(QPoint(0, 0)), box->size());
        const QRect list = popup->geometry();
        // Either side of the field will do. The comparison lets the edges touch, since
        // QRect::bottom() is the last row inside the rectangle.
        EXPECT_TRUE(list.top() >= field.bottom() || list.bottom() <= field.top())
            << "the list covers its field: " << list.top() << " " << field.top();
        EXPECT_TRUE(box->screen()->availableGeometry().contains(list));
        box->hidePopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    }
    // Closing the dialog lets the pending edit finish, which has to happen before the fixture
    // deletes the window.
    dlg->reject();
    blockOn(std::move(task));
}

TEST_F(GoalsScreenTest, LongProjectAndHabitNamesKeepEveryFieldInsideTheCard)
{
    Project p;
    p.name = QStringLiteral("Bike trip to the coast and back over the hills");
    blockOn(ops::saveProject(store(), p));
    Habit h(QStringLiteral("Read twenty pages of a book before going to sleep"), std::nullopt, kNow);
    blockOn(ops::saveHabit(store(), h));
    reloadAndWait();
    auto task = screen->editGoal(std::nullopt);
    GoalDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dlg = window->findChild<GoalDialog *>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    auto *scroll = dlg->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The visible part of the form in global coordinates, so that fields can be compared with it
    // whatever their parent's offset is.
    const QRect shown(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    for (QWidget *field : scroll->widget()->findChildren<QWidget *>()) {
        // The search goes through nested widgets too, so this keeps just the form's direct
        // children, the ones its layout places. Hidden ones are left out, as they take no room.
        if (!field->isVisible() || field->parentWidget() != scroll->widget())
            continue;
        const QRect at(field->mapToGlobal(QPoint(0, 0)), field->size());
        EXPECT_LE(at.right(), shown.right()) << field->metaObject()->className() << " "
                                             << field->objectName().toStdString() << " is cut at the card's edge";
    }
    dlg->reject();
    blockOn(std::move(task));
}
