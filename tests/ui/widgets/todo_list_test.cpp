#include "core/app_db.h"
#include "core/ops/todo_ops.h"
#include "support/test_env.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/todo_list_view.h"
#include "ui/widgets/todo_tile.h"

#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

using namespace vexo;

class TodoListTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        installVexoTheme();
    }
    // Returns the to-do with the id the store gave it; the model tracks running completions by
    // that id, so a row needs one before it can be ticked.
    Todo stored(const QString &title)
    {
        Todo t;
        t.title = title;
        t.id = blockOn(ops::saveTodo(store(), t));
        return t;
    }
    // Queries the store anew on each call, in the order the store returns, so it shows saved state
    // and not what the view displays.
    QStringList openTitles()
    {
        QStringList out;
        for (const Todo &t : blockOn(ops::openTodos(store())))
            out << t.title;
        return out;
    }
};

TEST(TodoRowLabels, DueTextAndPhases)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
    // The labels go by calendar day, not by hours: 08:05 is still today though seven hours past,
    // and 23:59 the evening before is yesterday though only about fifteen hours ago. Days further
    // off get weekday and date.
    EXPECT_EQ(todoRow::dueLabel(QDateTime(QDate(2026, 3, 10), QTime(8, 5)), now), QStringLiteral("Today 08:05"));
    EXPECT_EQ(todoRow::dueLabel(QDateTime(QDate(2026, 3, 11), QTime(9, 0)), now), QStringLiteral("Tomorrow 09:00"));
    EXPECT_EQ(todoRow::dueLabel(QDateTime(QDate(2026, 3, 9), QTime(23, 59)), now), QStringLiteral("Yesterday 23:59"));
    EXPECT_EQ(todoRow::dueLabel(QDateTime(QDate(2026, 1, 5), QTime(14, 30)), now), QStringLiteral("Mon 5 Jan 14:30"));
    // These take the progress of the tick animation from 0 to 1 and pin its order: the pop is
    // complete by 0.25 and the strike by 0.45, while the row is still at full height at 0.69 and
    // folded at 1.
    EXPECT_DOUBLE_EQ(todoRow::collapseAt(0.69), 0.0);
    EXPECT_DOUBLE_EQ(todoRow::collapseAt(1.0), 1.0);
    EXPECT_DOUBLE_EQ(todoRow::burstAt(0.18), 0.0);
    EXPECT_DOUBLE_EQ(todoRow::strikeAt(0.45), 1.0);
    EXPECT_DOUBLE_EQ(todoRow::popAt(0.25), 1.0);
}

TEST(TodoRowLabels, ConfettiRepeatsForTheSameSeed)
{
    auto draw = [](int seed) {
        QImage img(96, 96, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so without this fill two equal drawings could compare
        // as different.
        img.fill(Qt::transparent);
        QPainter p(&img);
        todoRow::paintConfetti(p, QSizeF(96, 96), 0.4, seed, Qt::red);
        return img;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

// The painted list: the same rows, tags and callbacks as the tiles, drawn by the tile's look.
class TodoListViewTest : public TodoListTest {
protected:
    // The model is declared before the view because the view is built from its address, and so it
    // also outlives the view. The default sort is the manual one, the order in which dragging is
    // saved.
    struct Shown {
        TodoListModel model;
        TodoListView view{&model};
        Shown(const QList<Todo> &open, const QString &sort = QStringLiteral("manual"))
        {
            model.setLists(open, open.size(), {}, false);
            view.setSort(sort);
            view.resize(420, 400);
            view.show();
        }
    };
    static void drag(TodoListView &view, int fromRow, int toRow)
    {
        QWidget *port = view.viewport();
        // Both points are worked out before the press, since rows may shift once a drag is under
        // way.
        const QPoint from = view.visualRect(view.model()->index(fromRow, 0)).center() + QPoint(60, 0);
        const QPoint to = view.visualRect(view.model()->index(toRow, 0)).center() + QPoint(60, 0);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        // A first move of 12 pixels exceeds Qt's default drag distance of 10, so the press becomes
        // a drag before the pointer jumps to the target row.
        QTest::mouseMove(port, from + QPoint(0, 12));
        QTest::mouseMove(port, to);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    }
};

TEST_F(TodoListViewTest, RowsAreDrawnAsTilesWithTheTileTagRules)
{
    Todo a = stored(QStringLiteral("a")), b = stored(QStringLiteral("b"));
    a.buildId = 11;
    a.projectId = 2;
    b.projectId = 2;
    Project p;
    p.id = 2;
    p.name = QStringLiteral("Portal");
    p.colorValue = 0xFF112233;
    TodoTagRules rules;
    rules.buildTags.insert(11, QStringLiteral("v1.2"));
    rules.projects.insert(2, p);
    rules.showTags = true;
    // The first to-do has both a build and a project, and the build's tag wins; the second has a
    // project alone and falls back to its name.
    EXPECT_EQ(rules.tag(a), QStringLiteral("v1.2"));
    EXPECT_EQ(rules.color(a), Vexo::warn);
    EXPECT_EQ(rules.tag(b), QStringLiteral("Portal"));
    TodoTagRules quiet = rules;
    quiet.showTags = false; // build tags stay, project tags go
    EXPECT_EQ(quiet.tag(a), QStringLiteral("v1.2"));
    EXPECT_EQ(quiet.tag(b), QString());

    Shown s({a, b});
    s.model.setTagRules(rules);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.view));
    QTest::qWait(200); // the rows lay out again at the shown width
    const QRect row = s.view.visualRect(s.model.index(0, 0));
    const TodoRowLook look{a, Vexo::purpleHi, QStringLiteral("v1.2"), Vexo::warn};
    // The height depends on the width the text has to fit in, so the expected value is computed
    // from the row's actual width.
    EXPECT_EQ(row.height(), look.height(row.width()));
    EXPECT_EQ(s.view.checkRect(0).size(), QSize(23, 23));
}

TEST_F(TodoListViewTest, TickingSavesOnlyAfterTheCelebrationAndOnce)
{
    const Todo a = stored(QStringLiteral("write report"));
    Shown s({a});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.view));
    const QPoint check = s.view.checkRect(0).center();
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, check);
    // The second click lands while the first tick is still being celebrated. It must not take the
    // tick back or disturb the pending save.
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, check);
    EXPECT_TRUE(s.model.completing.contains(*a.id));
    QTest::qWait(500);
    EXPECT_EQ(openTitles(), QStringList{"write report"}); // not yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles().isEmpty(); }, 3000));
    // An empty list of open to-dos could also come from a deletion; this shows that the row still
    // exists and is marked completed.
    const int completed = sql([](Sql &s) {
        return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt IS NOT NULL")).toInt();
    });
    EXPECT_EQ(completed, 1);
}

TEST_F(TodoListViewTest, AViewGoneWithinTheCelebrationLeavesTheToDoOpen)
{
    const Todo a = stored(QStringLiteral("stays"));
    // The list is spelled out because make_unique cannot pass on a bare braced list.
    auto s = std::make_unique<Shown>(QList<Todo>{a});
    s->view.tick(0);
    QTest::qWait(300);
    s.reset();
    // Nothing signals that a save did not happen, so the test gives a leftover one time to land
    // before it looks.
    QTest::qWait(1000);
    EXPECT_EQ(openTitles(), QStringList{"stays"});
}

TEST_F(TodoListViewTest, DraggingInManualOrderSavesTheWholeOrderAndOtherOrdersDoNotDrag)
{
    const Todo a = stored(QStringLiteral("a")), b = stored(QStringLiteral("b")), c = stored(QStringLiteral("c"));
    {
        Shown byDue({a, b, c}, QStringLiteral("due"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&byDue.view));
        drag(byDue.view, 0, 2);
        QTest::qWait(200);
        EXPECT_EQ(openTitles(), (QStringList{"a", "b", "c"}));
    }
    Shown s({a, b, c});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.view));
    drag(s.view, 0, 2);
    EXPECT_EQ(s.model.item(2).todo.title, QStringLiteral("a")); // shown at once
    // Moving the first of three rows to the last place turns a, b, c into b, c, a, so the places
    // of the rows that were not dragged have to be saved too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"b", "c", "a"}; }));
    EXPECT_TRUE(s.model.completing.isEmpty()); // a drag is not a tick
}

TEST_F(TodoListViewTest, ADoneRowReopensWithoutAnimating)
{
    Todo t = stored(QStringLiteral("old"));
    t.completedAt = QDateTime::currentDateTime();
    // Saved a second time under the id it already has, so the stored to-do becomes a completed
    // one.
    t.id = blockOn(ops::saveTodo(store(), t));
    Shown s({t});
    s.view.tick(0);
    EXPECT_TRUE(s.model.completing.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"old"}; }));
}

// A tick, an undo or a move whose save fails: the message says so and the row is shown as it
// was before, not folded away or left in its new place.
enum class RowWrite { tick, undo, move };
// The name becomes part of the test's name, where letters, digits and underscores are allowed. The
// message is the part before the colon; the store's own error text follows it.
struct FailedRowWrite {
    const char *name;
    RowWrite write;
    const char *message;
};

class TodoListViewFailure : public TodoListViewTest, public ::testing::WithParamInterface<FailedRowWrite> {};

TEST_P(TodoListViewFailure, ShowsTheErrorAndPutsTheRowBack)
{
    Todo a = stored(QStringLiteral("a")), b = stored(QStringLiteral("b"));
    // An undo needs a row that is already done. It has to be saved here, before the store starts
    // refusing writes.
    if (GetParam().write == RowWrite::undo) {
        a.completedAt = QDateTime::currentDateTime();
        blockOn(ops::saveTodo(store(), a));
    }
    QWidget window;
    window.resize(480, 420);
    auto *model = new TodoListModel(&window);
    auto *view = new TodoListView(model, &window);
    view->resize(440, 400);
    model->setLists({a, b}, 2, {}, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    blockOn(store().refuseWrites(QStringLiteral("disk full")));
    // Lets writes through again on every way out, including the early return of a failed ASSERT,
    // and runs before the window is destroyed.
    const auto writable = qScopeGuard([&] { blockOn(store().allowWrites()); });
    switch (GetParam().write) {
    case RowWrite::tick:
    case RowWrite::undo:
        view->tick(0);
        break;
    case RowWrite::move:
        drag(*view, 0, 1);
        break;
    }
    // For the tick this makes "Couldn't complete the to-do: disk full", the given text joined to
    // the reason passed to refuseWrites.
    const QString expected = QString::fromLatin1(GetParam().message) + QStringLiteral(": disk full");
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::snackText(view) == expected; }, 5000))
        << test::snackText(view).toStdString();
    // There is no further wait, so the row must already be back when the message appears: no
    // completion pending, the old order, and a height above zero, which a folded row would not
    // have.
    EXPECT_TRUE(model->completing.isEmpty());
    EXPECT_EQ(model->item(0).todo.title, QStringLiteral("a"));
    EXPECT_EQ(model->item(1).todo.title, QStringLiteral("b"));
    EXPECT_GT(view->visualRect(model->index(0, 0)).height(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, TodoListViewFailure,
                         ::testing::Values(FailedRowWrite{"tick", RowWrite::tick, "Couldn't complete the to-do"},
                                           FailedRowWrite{"undo", RowWrite::undo, "Couldn't reopen the to-do"},
                                           FailedRowWrite{"move", RowWrite::move, "Couldn't save the new order"}),
                         [](const auto &info) { return std::string(info.param.name); });
