/*
 * Checks the to-do list in its two forms, one built from tile widgets and one painted by a view
 * over a model, against the same rules for tags, ticking and dragging. Tests save to-dos in a test
 * store, hand them to a list, act on it by mouse or by call, and then read the store back to see
 * what was really saved. A tick is saved only after its animation and a drag is saved in the
 * background, so the tests wait before they compare. The labels, animation phases and confetti of
 * a tile are checked through its static functions, without a store.
 */
#include "core/app_db.h"
#include "support/test_env.h"
#include "ui/theme.h"
#include "ui/widgets/todo_list.h"
#include "ui/widgets/todo_list_view.h"
#include "ui/widgets/todo_tile.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace vexo;

class TodoListTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        installVexoTheme();
    }
    // Saves a to-do and returns it with its id. Fields that a test sets afterwards, such as
    // buildId, exist only in its copy unless it saves again.
    Todo stored(const QString &title)
    {
        Todo t;
        t.title = title;
        t.id = blockOn(store().saveTodo(t));
        return t;
    }
    // Reads the open to-dos in stored order, so one comparison shows both which are still open and
    // how they are sorted.
    QStringList openTitles()
    {
        QStringList out;
        for (const Todo &t : blockOn(store().openTodos()))
            out << t.title;
        return out;
    }
    // The titles as the list shows them from top to bottom, whatever the store holds.
    static QStringList shownTitles(const TodoList &l)
    {
        QStringList out;
        for (TodoTile *t : l.tiles())
            out << t->todo().title;
        return out;
    }
};

TEST_F(TodoListTest, EmptyListSaysSoUnlessAFooterIsGiven)
{
    TodoList bare(QStringLiteral("manual"), {});
    bare.resize(400, 300);
    bare.show();
    EXPECT_TRUE(bare.emptyLabel()->isVisible());
    EXPECT_EQ(bare.emptyLabel()->text(), QStringLiteral("Nothing here yet."));

    TodoListOptions opt;
    // One footer widget is enough to replace the text for an empty list.
    opt.footer << new QLabel(QStringLiteral("add…"));
    TodoList withFooter(QStringLiteral("manual"), {}, opt);
    withFooter.resize(400, 300);
    withFooter.show();
    EXPECT_FALSE(withFooter.emptyLabel()->isVisible());
    EXPECT_TRUE(withFooter.footerBox()->isVisible());
    EXPECT_EQ(withFooter.footerBox()->objectName(), QStringLiteral("todo-footer"));
}

TEST_F(TodoListTest, RowsKeepTheGivenOrderAndTagsFollowTheirRules)
{
    Todo a = stored(QStringLiteral("a")), b = stored(QStringLiteral("b")), c = stored(QStringLiteral("c"));
    // This to-do has both a build and a project, which lets the test show that the build tag wins.
    a.buildId = 11;
    a.projectId = 2;
    b.projectId = 2;
    c.projectId = 99; // not among the projects
    Project p;
    p.id = 2;
    p.name = QStringLiteral("Portal");
    p.colorValue = 0xFF112233;
    TodoListOptions opt;
    opt.buildTags.insert(11, QStringLiteral("v1.2"));
    opt.projects.insert(2, p);
    opt.showTags = true;
    // The sort name does not make the list sort: c, a, b stays as given, since the caller has
    // already put the rows in order. It only decides whether rows can be dragged.
    TodoList list(QStringLiteral("priority"), {c, a, b}, opt);
    EXPECT_EQ(shownTitles(list), (QStringList{"c", "a", "b"}));
    EXPECT_FALSE(list.draggable());
    EXPECT_EQ(list.tiles()[1]->tag(), QStringLiteral("v1.2"));
    EXPECT_EQ(list.tiles()[1]->tagColor(), Vexo::warn);
    EXPECT_EQ(list.tiles()[2]->tag(), QStringLiteral("Portal"));
    EXPECT_EQ(list.tiles()[2]->tagColor(), QColor::fromRgba(0xFF112233));
    // Project 99 is unknown to the options, so the row has no tag at all.
    EXPECT_EQ(list.tiles()[0]->tag(), QString());
    EXPECT_EQ(list.tiles()[0]->objectName(), QStringLiteral("todo%1").arg(*c.id));

    opt.showTags = false; // build tags stay, project tags go
    TodoList quiet(QStringLiteral("due"), {a, b}, opt);
    EXPECT_EQ(quiet.tiles()[0]->tag(), QStringLiteral("v1.2"));
    EXPECT_EQ(quiet.tiles()[1]->tag(), QString());
}

TEST_F(TodoListTest, MovingTheFirstRowToTheEndSavesTheWholeOrder)
{
    const Todo a = stored(QStringLiteral("first")), b = stored(QStringLiteral("second")),
               c = stored(QStringLiteral("third"));
    Todo done = stored(QStringLiteral("done"));
    // A completed to-do is kept in the store beside the open ones; it must not turn up in the
    // saved order below.
    done.completedAt = QDateTime::currentDateTime();
    blockOn(store().saveTodo(done));
    TodoList list(QStringLiteral("manual"), {a, b, c});
    EXPECT_TRUE(list.draggable());
    // The second number is the place the row has after the move: from first, second, third, row 0
    // goes to place 2 and ends last.
    blockOn(list.reorder(0, 2));
    EXPECT_EQ(openTitles(), (QStringList{"second", "third", "first"}));
    // The titles alone would not show how the rows are numbered, so the column is read directly:
    // the open rows must count 0, 1, 2 without gaps.
    const auto orders = sql([](Sql &s) {
        QList<qint64> out;
        for (const Row &r :
             s.query(QStringLiteral("SELECT sortOrder FROM todos WHERE completedAt IS NULL ORDER BY sortOrder")))
            out << r.integer(u"sortOrder");
        return out;
    });
    EXPECT_EQ(orders, (QList<qint64>{0, 1, 2}));
}

TEST_F(TodoListTest, DraggingARowDownSavesItsNewPlace)
{
    const Todo a = stored(QStringLiteral("a")), b = stored(QStringLiteral("b")), c = stored(QStringLiteral("c"));
    TodoList list(QStringLiteral("manual"), {a, b, c});
    list.resize(420, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    TodoTile *first = list.tiles()[0];
    const QPoint grab(first->width() - 30, first->height() / 2);
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    // Taken before the moves begin, because tiles may shift while one is dragged.
    const int lastCentre = list.tiles()[2]->geometry().center().y();
    // Moves in steps of 8 pixels like a real drag and ends 20 beyond the centre of the last tile,
    // far enough for the row to take the last place.
    for (int y = grab.y(); y <= lastCentre + 20; y += 8)
        QTest::mouseMove(first, QPoint(grab.x(), y));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(grab.x(), lastCentre + 20));
    // The order is saved in the background, so the test waits for the store and does not compare
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"b", "c", "a"}; }));

    // In another order nothing can be dragged.
    TodoList byDue(QStringLiteral("due"), {a, b, c});
    EXPECT_FALSE(byDue.draggable());
}

TEST_F(TodoListTest, TickingSavesOnlyAfterTheCelebrationAndOnce)
{
    const Todo a = stored(QStringLiteral("write report"));
    TodoList list(QStringLiteral("manual"), {a});
    list.resize(420, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    TodoTile *tile = list.tiles()[0];
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->checkRect().center());
    // The second click comes while the tile is already completing and must neither cancel the tick
    // nor save it again.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->checkRect().center());
    EXPECT_TRUE(tile->isCompleting());
    // Half a second is still within the animation, so the to-do has to be open in the store.
    QTest::qWait(500);
    EXPECT_EQ(openTitles(), QStringList{"write report"}); // not yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles().isEmpty(); }, 3000));
    const int completed = sql([](Sql &s) {
        return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt IS NOT NULL")).toInt();
    });
    EXPECT_EQ(completed, 1);
}

TEST_F(TodoListTest, RowGoneWithinTheCelebrationLeavesTheToDoOpen)
{
    const Todo a = stored(QStringLiteral("stays"));
    auto list = std::make_unique<TodoList>(QStringLiteral("manual"), QList<Todo>{a});
    list->resize(420, 300);
    list->show();
    TodoTile *tile = list->tiles()[0];
    tile->tick();
    QTest::qWait(300);
    // Destroying the list in the middle of the animation must drop the save that was still to
    // come.
    list.reset();
    // Gives a late save time to show up; without this wait the test would pass even if one
    // followed.
    QTest::qWait(1000);
    EXPECT_EQ(openTitles(), QStringList{"stays"});
}

TEST_F(TodoListTest, DoneRowReopensWithoutAnimating)
{
    Todo t = stored(QStringLiteral("old"));
    t.completedAt = QDateTime::currentDateTime();
    // The to-do already has its id, so this changes the stored row instead of adding a second one.
    t.id = blockOn(store().saveTodo(t));
    TodoList list(QStringLiteral("manual"), {t});
    TodoTile *tile = list.tiles()[0];
    EXPECT_TRUE(tile->shownAsDone());
    // Reopening has no animation, so the tile is not completing right after the tick.
    tile->tick();
    EXPECT_FALSE(tile->isCompleting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"old"}; }));
}

TEST(TodoTileLabels, DueTextAndPhases)
{
    // The words go by calendar day and not by hours: 09:00 the next morning is only 18 hours away
    // and still "Tomorrow", while 08:05 is already past and still "Today".
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
    EXPECT_EQ(TodoTile::dueLabel(QDateTime(QDate(2026, 3, 10), QTime(8, 5)), now), QStringLiteral("Today 08:05"));
    EXPECT_EQ(TodoTile::dueLabel(QDateTime(QDate(2026, 3, 11), QTime(9, 0)), now), QStringLiteral("Tomorrow 09:00"));
    EXPECT_EQ(TodoTile::dueLabel(QDateTime(QDate(2026, 3, 9), QTime(23, 59)), now), QStringLiteral("Yesterday 23:59"));
    EXPECT_EQ(TodoTile::dueLabel(QDateTime(QDate(2026, 1, 5), QTime(14, 30)), now), QStringLiteral("Mon 5 Jan 14:30"));
    // The argument is the progress of the animation from 0 to 1. The pop is full at 0.25, the
    // strike is complete at 0.45, the burst has not begun at 0.18, and the row starts to collapse
    // no earlier than 0.69.
    EXPECT_DOUBLE_EQ(TodoTile::collapseAt(0.69), 0.0);
    EXPECT_DOUBLE_EQ(TodoTile::collapseAt(1.0), 1.0);
    EXPECT_DOUBLE_EQ(TodoTile::burstAt(0.18), 0.0);
    EXPECT_DOUBLE_EQ(TodoTile::strikeAt(0.45), 1.0);
    EXPECT_DOUBLE_EQ(TodoTile::popAt(0.25), 1.0);
}

TEST(TodoTileLabels, ConfettiRepeatsForTheSameSeed)
{
    auto draw = [](int seed) {
        QImage img(96, 96, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so without this fill two drawings with the same seed
        // could differ.
        img.fill(Qt::transparent);
        QPainter p(&img);
        TodoTile::paintConfetti(p, QSizeF(96, 96), 0.4, seed, Qt::red);
        return img;
    };
    // Only the seed differs between the calls, so equal pictures prove that nothing random from
    // outside gets in.
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

// The painted list: the same rows, tags and callbacks as the tiles, drawn by the tile's look.
class TodoListViewTest : public TodoListTest {
protected:
    // Keeps a model and its view together. The model must be declared first: the view is built on
    // its address, and members are destroyed in reverse order, so the view goes before it.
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
    // Drags one row onto another through the viewport, where an item view receives its mouse
    // events and which visualRect() is measured in. Both points are worked out before the press,
    // while the rows are still in place.
    static void drag(TodoListView &view, int fromRow, int toRow)
    {
        QWidget *port = view.viewport();
        const QPoint from = view.visualRect(view.model()->index(fromRow, 0)).center() + QPoint(60, 0);
        const QPoint to = view.visualRect(view.model()->index(toRow, 0)).center() + QPoint(60, 0);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        // A first move of 12 pixels, more than Qt's usual start distance of 10, lets the drag
        // begin before the jump to the target row.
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
    EXPECT_EQ(rules.tag(a), QStringLiteral("v1.2"));
    EXPECT_EQ(rules.color(a), Vexo::warn);
    EXPECT_EQ(rules.tag(b), QStringLiteral("Portal"));
    // A copy, so switching the project tags off here leaves the rules used for the view below
    // unchanged.
    TodoTagRules quiet = rules;
    quiet.showTags = false; // build tags stay, project tags go
    EXPECT_EQ(quiet.tag(a), QStringLiteral("v1.2"));
    EXPECT_EQ(quiet.tag(b), QString());

    Shown s({a, b});
    s.model.setTagRules(rules);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.view));
    QTest::qWait(200); // the rows lay out again at the shown width
    const QRect row = s.view.visualRect(s.model.index(0, 0));
    // A real tile with the same to-do and tag serves as the measure: at equal width the painted
    // row must be exactly as high.
    TodoTile tile(a, Vexo::purpleHi, QStringLiteral("v1.2"), Vexo::warn);
    EXPECT_EQ(row.height(), tile.heightForWidth(row.width()));
    EXPECT_EQ(s.view.checkRect(0).size(), QSize(23, 23));
}

TEST_F(TodoListViewTest, TickingSavesOnlyAfterTheCelebrationAndOnce)
{
    const Todo a = stored(QStringLiteral("write report"));
    Shown s({a});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.view));
    // Taken once before the first click, so that both clicks land on the same spot.
    const QPoint check = s.view.checkRect(0).center();
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, check);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, check);
    // The model keeps the ids of rows whose animation is running; the row is not yet saved as
    // done.
    EXPECT_TRUE(s.model.completing.contains(*a.id));
    QTest::qWait(500);
    EXPECT_EQ(openTitles(), QStringList{"write report"}); // not yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles().isEmpty(); }, 3000));
    const int completed = sql([](Sql &s) {
        return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt IS NOT NULL")).toInt();
    });
    EXPECT_EQ(completed, 1);
}

TEST_F(TodoListViewTest, AViewGoneWithinTheCelebrationLeavesTheToDoOpen)
{
    const Todo a = stored(QStringLiteral("stays"));
    auto s = std::make_unique<Shown>(QList<Todo>{a});
    s->view.tick(0);
    QTest::qWait(300);
    // Takes the view and the model away together while the tick is still pending.
    s.reset();
    QTest::qWait(1000);
    EXPECT_EQ(openTitles(), QStringList{"stays"});
}

TEST_F(TodoListViewTest, DraggingInManualOrderSavesTheWholeOrderAndOtherOrdersDoNotDrag)
{
    const Todo a = stored(QStringLiteral("a")), b = stored(QStringLiteral("b")), c = stored(QStringLiteral("c"));
    {
        // Lives in its own block so that this view is gone before the manual one opens on the same
        // to-dos.
        Shown byDue({a, b, c}, QStringLiteral("due"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&byDue.view));
        drag(byDue.view, 0, 2);
        // Nothing should happen here, so there is no condition to wait for; the pause gives a
        // wrong save time to reach the store.
        QTest::qWait(200);
        EXPECT_EQ(openTitles(), (QStringList{"a", "b", "c"}));
    }
    Shown s({a, b, c});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.view));
    drag(s.view, 0, 2);
    // The model takes the new order at once, without waiting for the store, so the row does not
    // jump back while the save is running.
    EXPECT_EQ(s.model.item(2).todo.title, QStringLiteral("a")); // shown at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return openTitles() == QStringList{"b", "c", "a"}; }));
    EXPECT_TRUE(s.model.completing.isEmpty()); // a drag is not a tick
}
