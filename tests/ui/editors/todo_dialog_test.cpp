#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "support/test_env.h"
#include "ui/editors/todo_dialog.h"
#include "ui/kit/theme.h"
#include "ui/widgets/filter_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vexo;

namespace {

// The weekday chips, Monday first.
QList<VFilterChip *> weekdayChips(const QWidget *dlg)
{
    QList<VFilterChip *> out;
    // The names count from 1 as QDate::dayOfWeek does, while the list counts from 0: Thursday is
    // weekday4 and element 3. A chip that does not exist ends up in the list as null.
    for (int d = 1; d <= 7; ++d)
        out << dlg->findChild<VFilterChip *>(QStringLiteral("weekday%1").arg(d));
    return out;
}

} // namespace

class TodoDialogTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        installVexoTheme();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 760);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // The window goes first, and any dialog still open with it, while the store fixture is
        // still up.
        m_window.reset();
        StoreTest::TearDown();
    }
    // Opens the editor as the app does and returns it once it is shown.
    TodoDialog *open(std::optional<Todo> todo, std::optional<qint64> projectId = std::nullopt)
    {
        // Replaces the task of the dialog before, which the tests have let finish with closed() by
        // then.
        m_task.emplace(showTodoDialog(m_window.get(), std::move(todo), projectId));
        TodoDialog *dlg = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dlg = m_window->findChild<TodoDialog *>();
            return dlg && dlg->isVisible();
        }));
        // After a timeout this can be null or a dialog that never became visible; the failure
        // above does not stop the test, so callers assert on the pointer.
        return dlg;
    }
    bool closed()
    {
        return QTest::qWaitFor([&] { return m_task->isReady(); });
    }
    QList<Todo> allTodos()
    {
        return sql([](Sql &s) {
            QList<Todo> out;
            for (const Row &r : s.query(QStringLiteral("SELECT * FROM todos ORDER BY id")))
                out << Todo::fromRow(r);
            return out;
        });
    }
    // Saves a to-do and returns it with the id it was given, so that opening it edits this row and
    // a later save with the same object refers to it.
    Todo stored(const QString &title, const QString &recur = {}, std::optional<qint64> project = std::nullopt)
    {
        Todo t;
        t.title = title;
        t.recur = recur;
        t.projectId = project;
        t.id = blockOn(ops::saveTodo(store(), t));
        return t;
    }

    std::unique_ptr<QWidget> m_window;
    std::optional<QCoro::Task<>> m_task;
};

TEST_F(TodoDialogTest, WeeklyRuleWithJunkOpensWithItsRealDaysAndSavesThemCleaned)
{
    // Of the four entries, x is no number and 9 is no weekday, which leaves 7 and 2. The chips
    // show them as Tu and Su, and saving writes them in rising order as "weekly:2,7", although
    // nothing was changed by hand.
    const Todo t = stored(QStringLiteral("water plants"), QStringLiteral("weekly:7,x,2,9"));
    TodoDialog *dlg = open(t);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("repeatKind"))->currentText(), QStringLiteral("Weekly"));
    QStringList chosen;
    for (VFilterChip *chip : weekdayChips(dlg))
        if (chip->isSelected())
            chosen << chip->text();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(chosen, (QStringList{"Tu", "Su"}));
    EXPECT_TRUE(weekdayChips(dlg).first()->isVisible());
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Save"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    const QList<Todo> all = allTodos();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].recur, QStringLiteral("weekly:2,7"));
}

TEST_F(TodoDialogTest, BlankTitleDoesNothingAndNothingIsWrittenBeforeAdd)
{
    // The day of the month matters here: the monthly rule checked at the end takes its 14 from
    // this date.
    fixClock(QDateTime(QDate(2026, 2, 14), QTime(8, 0)));
    TodoDialog *dlg = open(std::nullopt);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QString());
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);   // Delete only when editing
    EXPECT_EQ(dlg->findChild<QWidget *>(QStringLiteral("dashboardRow")), nullptr); // no project
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add"));
    QTest::keyClicks(dlg->titleField(), QStringLiteral("   "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // A refused save gives no signal to wait for, so a wrong one gets 100 ms to show itself.
    QTest::qWait(100);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(allTodos().isEmpty());

    // Enter in the title saves nothing either; picking values writes nothing yet.
    dlg->titleField()->setText(QStringLiteral("  Call the bank "));
    QTest::keyClick(dlg->titleField(), Qt::Key_Return);
    QTest::mouseClick(dlg->findChild<VFilterChip *>(QStringLiteral("priorityHigh")), Qt::LeftButton);
    // Entry 3 is the monthly rule, as the month day box and the saved "monthly:14" show below.
    dlg->findChild<QComboBox *>(QStringLiteral("repeatKind"))->setCurrentIndex(3);
    emit dlg->findChild<QComboBox *>(QStringLiteral("repeatKind"))->activated(3);
    // Set after the repeat kind was chosen: the rule stays on day 14 and does not move to the 5th
    // with the due date.
    dlg->setDue(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    QTest::qWait(100);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(allTodos().isEmpty());
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("dueText"))->text(), QStringLiteral("Thu 5 Mar \u00B7 09:30"));
    EXPECT_TRUE(dlg->findChild<QComboBox *>(QStringLiteral("monthDay"))->isVisible());

    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    const QList<Todo> all = allTodos();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].title, QStringLiteral("Call the bank"));
    EXPECT_EQ(all[0].priority, TodoPriority::high);
    EXPECT_EQ(all[0].recur, QStringLiteral("monthly:14")); // a new to-do's month day is the day it was opened
    EXPECT_EQ(all[0].dueAt, QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    EXPECT_FALSE(all[0].projectId.has_value());
    EXPECT_FALSE(all[0].onDashboard);
}

TEST_F(TodoDialogTest, CancelAndBarrierCloseWithoutSaving)
{
    // Opened as a new to-do of project 4, with a title that would be good enough to save, so an
    // empty table at the end is due to the way the dialog was closed.
    TodoDialog *dlg = open(std::nullopt, 4);
    ASSERT_NE(dlg, nullptr);
    dlg->titleField()->setText(QStringLiteral("not kept"));
    QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(5, 5)); // on the barrier, outside the card
    ASSERT_TRUE(closed());
    dlg = open(std::nullopt, 4);
    ASSERT_NE(dlg, nullptr);
    dlg->titleField()->setText(QStringLiteral("not kept either"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    // Neither way of closing raises a question about the typed title, unlike in the note editor.
    EXPECT_TRUE(allTodos().isEmpty());
}

TEST_F(TodoDialogTest, DeleteRemovesAtOnce)
{
    const Todo t = stored(QStringLiteral("old"));
    // A second row shows that Delete removes only the to-do that is open.
    stored(QStringLiteral("other"));
    TodoDialog *dlg = open(t);
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("delete"))->text(), QStringLiteral("Delete"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    const QList<Todo> all = allTodos();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].title, QStringLiteral("other"));
}

TEST_F(TodoDialogTest, ProjectToDoOffersTheDashboardAndItsBuilds)
{
    // One build with all its details and one with nothing but its project, to see both forms of
    // the label: "v1.2.0+14 (released)" and, with no version or number, "v?".
    AppBuild b1;
    b1.projectId = 3;
    b1.version = QStringLiteral("1.2.0");
    b1.buildNumber = 14;
    b1.released = true;
    AppBuild b2;
    b2.projectId = 3;
    // The id is kept because the saved to-do must point to this build at the end.
    b1.id = blockOn(ops::saveBuild(store(), b1));
    blockOn(ops::saveBuild(store(), b2));
    Todo t = stored(QStringLiteral("ship it"), QString(), 3);
    TodoDialog *dlg = open(t);
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->findChild<QComboBox *>(QStringLiteral("build")), nullptr);
    QStringList labels;
    for (int i = 0; i < dlg->findChild<QComboBox *>(QStringLiteral("build"))->count(); ++i)
        labels << dlg->findChild<QComboBox *>(QStringLiteral("build"))->itemText(i);
    EXPECT_TRUE(labels.contains(QStringLiteral("v1.2.0+14 (released)")));
    EXPECT_TRUE(labels.contains(QStringLiteral("v?")));
    EXPECT_EQ(labels.first(), QStringLiteral("Not on a changelog"));
    // The position is looked up by label, so the test does not depend on the order in which the
    // builds are listed.
    const int pick = labels.indexOf(QStringLiteral("v1.2.0+14 (released)"));
    dlg->findChild<QComboBox *>(QStringLiteral("build"))->setCurrentIndex(pick);
    emit dlg->findChild<QComboBox *>(QStringLiteral("build"))->activated(pick);
    ASSERT_NE(dlg->findChild<QWidget *>(QStringLiteral("dashboardRow")), nullptr);
    // The click is sent to the row and not to the check box, and must still tick the box.
    QTest::mouseClick(dlg->findChild<QWidget *>(QStringLiteral("dashboardRow")), Qt::LeftButton, {},
                      QPoint(dlg->findChild<QWidget *>(QStringLiteral("dashboardRow"))->width() - 10, 8));
    EXPECT_TRUE(dlg->findChild<QCheckBox *>(QStringLiteral("dashboardCheck"))->isChecked());
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    const Todo saved = allTodos().first();
    EXPECT_TRUE(saved.onDashboard);
    EXPECT_EQ(saved.buildId, b1.id);
    EXPECT_EQ(saved.projectId, 3);
}

TEST_F(TodoDialogTest, WeeklyStartsOnTheDueWeekdayAndNoDayMeansNoRule)
{
    // Today is a Monday and the due date a Thursday, so the chip that starts out selected tells
    // which of the two the weekly rule follows.
    fixClock(QDateTime(QDate(2026, 3, 2), QTime(8, 0))); // a Monday
    Todo t = stored(QStringLiteral("gym"));
    t.dueAt = QDateTime(QDate(2026, 3, 5), QTime(18, 0)); // a Thursday
    t.id = blockOn(ops::saveTodo(store(), t));
    TodoDialog *dlg = open(t);
    ASSERT_NE(dlg, nullptr);
    // Entry 2 is the weekly rule. Choosing it with no days stored selects the due weekday, element
    // 3 of the chips.
    dlg->findChild<QComboBox *>(QStringLiteral("repeatKind"))->setCurrentIndex(2);
    emit dlg->findChild<QComboBox *>(QStringLiteral("repeatKind"))->activated(2);
    EXPECT_TRUE(weekdayChips(dlg)[3]->isSelected());
    // Takes away the only chosen day. Saving then stores an empty rule instead of a "weekly:"
    // without days.
    QTest::mouseClick(weekdayChips(dlg)[3], Qt::LeftButton);
    EXPECT_FALSE(weekdayChips(dlg)[3]->isSelected());
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_EQ(allTodos().first().recur, QString());
}

TEST_F(TodoDialogTest, GeneralToDoLosesItsDashboardFlag)
{
    Todo t = stored(QStringLiteral("flagged"));
    // The flag is stored on a to-do that has no project. The editor offers no dashboard row for
    // it, so the user could not clear the flag by hand; a plain Save does it.
    t.onDashboard = true;
    t.id = blockOn(ops::saveTodo(store(), t));
    TodoDialog *dlg = open(t);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QWidget *>(QStringLiteral("dashboardRow")), nullptr);
    EXPECT_EQ(dlg->findChild<QComboBox *>(QStringLiteral("build")), nullptr);
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_FALSE(allTodos().first().onDashboard);
}
