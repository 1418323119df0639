#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/finance_settings.h"
#include "core/settings/shell_settings.h"
#include "core/store_changes.h"
#include "services/boot_trace.h"
#include "ui/dash_seed.h"
#include "ui/dashboard/blocks/notes_block.h"
#include "ui/dashboard/blocks/sticky_block.h"
#include "ui/dashboard/blocks/todo_block.h"
#include "ui/dashboard/dash_grid.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/kit/live_reload.h"
#include "ui/kit/mini_row.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/section_intro.h"
#include "ui/widgets/todo_list_model.h"
#include "ui/widgets/todo_list_view.h"
#include "ui/widgets/todo_tile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace vexo;

namespace {

QList<DashBlock> storedLayout(AppDb &db)
{
    QList<DashBlock> out;
    const QString text = test::storedText(dash_settings::kLayout).value_or(QString());
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array())
        out << DashBlock::fromJson(v.toObject()).value_or(DashBlock{});
    return out;
}

const DashBlock *find(const QList<DashBlock> &l, const QString &id)
{
    for (const auto &b : l)
        if (b.id == id)
            return &b;
    return nullptr;
}

void drop(QWidget *target, const QString &key)
{
    QMimeData mime;
    mime.setData(kDashMime, key.toUtf8());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEv(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEv);
    QCoreApplication::processEvents();
}

QToolButton *control(DashCard *card, const QString &tip)
{
    for (auto *b : card->findChildren<QToolButton *>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

} // namespace

class DashboardScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(QDateTime(QDate(2026, 3, 11), QTime(9, 0))); // a Wednesday
    }
    std::unique_ptr<DashboardScreen> open(int width = 1400)
    {
        auto s = std::make_unique<DashboardScreen>();
        s->resize(width, 900);
        s->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return s->applied() > 0; }, 5000));
        QCoreApplication::processEvents();
        return s;
    }
};

TEST_F(DashboardScreenTest, CustomizeDragResizeHideAndResetStoreTheLayout)
{
    auto screen = open();
    DashGrid *grid = screen->grid();
    ASSERT_FALSE(grid->narrow());
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("dashReset"))->isVisible());
    screen->findChild<QPushButton *>(QStringLiteral("dashEdit"))->click();
    ASSERT_TRUE(screen->editing());
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("dashEdit"))->text(), QStringLiteral("Done"));

    // Drag "timer" onto the card of "todo": it takes todo's top-left cell.
    const DashBlock todoBefore = *find(grid->blocks(), QStringLiteral("todo"));
    drop(grid->card(QStringLiteral("todo")), QStringLiteral("timer"));
    EXPECT_EQ(find(grid->blocks(), QStringLiteral("timer"))->x, todoBefore.x);
    auto stored = storedLayout(store());
    ASSERT_EQ(stored.size(), 26);
    EXPECT_EQ(find(stored, QStringLiteral("timer"))->x, todoBefore.x);
    EXPECT_EQ(find(stored, QStringLiteral("timer"))->y, todoBefore.y);

    // Drag onto an empty cell below everything.
    const int rows = dashgrid::rowsOf(grid->blocks(), true);
    auto *cell = grid->canvas()->findChild<QWidget *>(QStringLiteral("dashCell_3_%1").arg(rows - 1));
    ASSERT_NE(cell, nullptr);
    drop(cell, QStringLiteral("countdown"));
    stored = storedLayout(store());
    EXPECT_EQ(find(stored, QStringLiteral("countdown"))->x, 3);
    EXPECT_EQ(find(stored, QStringLiteral("countdown"))->y, rows - 1);

    // Wider, then Hide.
    auto *wider = control(grid->card(QStringLiteral("journal")), QStringLiteral("Wider"));
    ASSERT_NE(wider, nullptr);
    wider->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(find(storedLayout(store()), QStringLiteral("journal"))->w, 3);
    control(grid->card(QStringLiteral("journal")), QStringLiteral("Hide"))->click();
    QCoreApplication::processEvents();
    stored = storedLayout(store());
    EXPECT_FALSE(find(stored, QStringLiteral("journal"))->visible);
    auto *chip = grid->canvas()->findChild<QPushButton *>(QStringLiteral("dashChip_journal"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("How was today?"));

    // Reset restores the defaults at once, stores them and keeps editing on.
    screen->findChild<QPushButton *>(QStringLiteral("dashReset"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(storedLayout(store()), defaultDashLayout());
    EXPECT_TRUE(screen->editing());

    // A new screen reads the stored layout.
    control(grid->card(QStringLiteral("money")), QStringLiteral("Hide"))->click();
    QCoreApplication::processEvents();
    screen.reset();
    auto again = open();
    EXPECT_FALSE(find(again->grid()->blocks(), QStringLiteral("money"))->visible);
    EXPECT_FALSE(again->editing());
}

TEST_F(DashboardScreenTest, AQuickAddedTodoShowsOnceSavedAndAFailedSaveKeepsTheText)
{
    auto screen = open();
    auto *todo = static_cast<TodoBlock *>(screen->block(QStringLiteral("todo")));
    QLineEdit *field = todo->quickAdd();
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("   "));
    EXPECT_EQ(todo->model()->rowCount(), 0);

    field->setText(QStringLiteral("  Buy oat milk "));
    const int before = screen->applied();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > before; }, 5000));
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(screen->snapshot()->todos.size(), 1);
    EXPECT_TRUE(screen->snapshot()->todos[0].id.has_value());
    ASSERT_EQ(todo->model()->rowCount(), 1);
    EXPECT_EQ(todo->model()->item(0).todo.title, QStringLiteral("Buy oat milk"));

    // A save that fails: the error shows, the text stays, and no row appears.
    blockOn(store().refuseWrites(QStringLiteral("disk full")));
    const auto writable = qScopeGuard([&] { blockOn(store().allowWrites()); });
    field->setText(QStringLiteral("Call the plumber"));
    QTest::keyClick(field, Qt::Key_Return);
    QLabel *snack = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QLabel *l : screen->window()->findChildren<QLabel *>())
                if (l->text().startsWith(QStringLiteral("Couldn't save the to-do")))
                    snack = l;
            return snack != nullptr;
        },
        5000));
    EXPECT_EQ(field->text(), QStringLiteral("Call the plumber"));
    EXPECT_EQ(todo->model()->rowCount(), 1);
}

TEST_F(DashboardScreenTest, ABurstOfWritesReloadsOnceAndTheLastPassWins)
{
    auto screen = open();
    const int loadsBefore = screen->binding()->live()->loads();
    for (int i = 0; i < 5; ++i)
        store()._announce({QStringLiteral("todos")});
    // Counted at the first turn that starts a load: a load's own side writes (a reminder poll)
    // may start another one later, which is not part of the burst.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->binding()->live()->loads() > loadsBefore; }, 5000));
    EXPECT_EQ(screen->binding()->live()->loads() - loadsBefore, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->binding()->busy(); }, 5000));
    // Counted by the binding: a change of currency or hiding also repaints the screen's pass.
    const int applied = screen->binding()->applied();
    const int loads = screen->binding()->live()->loads();
    screen->binding()->reloadNow();
    screen->binding()->reloadNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->binding()->busy(); }, 5000));
    // The newest pass shows and none twice. The first of the two is dropped unless its reads all
    // ended before it awaited them (then it showed before the second began); the dropping itself
    // is ScreenBindingTest.OnlyTheNewestLoadShows, with a loader that holds its reads.
    const int shownNow = screen->binding()->applied() - applied;
    EXPECT_GE(shownNow, 1);
    EXPECT_LE(shownNow, screen->binding()->live()->loads() - loads);
    EXPECT_TRUE(screen->binding()->failure().isEmpty());
}

// A write reloads only what reads its table: nothing for a table no block reads, and for a note
// only the notes part, so the to-do block's 100k-row model is left as it is.
TEST_F(DashboardScreenTest, AWriteReloadsOnlyTheBlocksThatShowItsTables)
{
    auto screen = open();
    auto *todo = static_cast<TodoBlock *>(screen->block(QStringLiteral("todo")));
    int loads = 0;
    for (const LiveReload *r : screen->findChildren<LiveReload *>())
        loads += r->loads();
    InventoryItem lamp;
    lamp.name = QStringLiteral("Desk lamp");
    blockOn(ops::saveInventoryItem(store(), lamp));
    QTest::qWait(50);
    int after = 0;
    for (const LiveReload *r : screen->findChildren<LiveReload *>())
        after += r->loads();
    EXPECT_EQ(after, loads);

    QSignalSpy resets(todo->model(), &QAbstractItemModel::modelReset);
    int applied = screen->applied();
    Note note;
    note.text = QStringLiteral("Ideas for the garden");
    blockOn(ops::saveNote(store(), note));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > applied; }, 5000));
    ASSERT_EQ(screen->snapshot()->notes.size(), 1);
    EXPECT_EQ(resets.count(), 0);

    applied = screen->applied();
    Todo t;
    t.title = QStringLiteral("Water the plants");
    blockOn(ops::saveTodo(store(), t));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > applied; }, 5000));
    EXPECT_EQ(todo->model()->rowCount(), 1);
    EXPECT_EQ(screen->snapshot()->notes.size(), 1); // kept from the pass before
}

// In manual order a to-do row of the block is dragged to a new place and that order is stored.
TEST_F(DashboardScreenTest, DraggingATodoInManualOrderStoresTheNewOrder)
{
    for (const char *title : {"First", "Second", "Third"}) {
        Todo t;
        t.title = QString::fromLatin1(title);
        blockOn(ops::saveTodo(store(), t));
    }
    auto screen = open();
    auto *todo = static_cast<TodoBlock *>(screen->block(QStringLiteral("todo")));
    ASSERT_EQ(todo->sort(), QStringLiteral("manual"));
    QListView *list = todo->list();
    ASSERT_EQ(list->model()->rowCount(), 3);
    // The rows are the shared list's to-do tiles, project tags on.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    EXPECT_EQ(first.height(), TodoRowLook{todo->model()->item(0).todo}.height(first.width()));
    EXPECT_TRUE(todo->model()->tagRules().showTags);
    QWidget *port = list->viewport();
    const QPoint from = list->visualRect(list->model()->index(0, 0)).center() + QPoint(40, 0);
    const QPoint to = list->visualRect(list->model()->index(2, 0)).center() + QPoint(40, 0);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    const int applied = screen->applied();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, 12), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // Shown at once, then stored and read back.
    EXPECT_EQ(todo->model()->item(2).todo.title, QStringLiteral("First"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > applied; }, 5000));
    QStringList stored;
    for (const Todo &t : blockOn(ops::openTodos(store())))
        stored << t.title;
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Second"), QStringLiteral("Third"), QStringLiteral("First")}));
    EXPECT_EQ(todo->model()->item(0).todo.title, QStringLiteral("Second"));
    // A drag is not a tap: no to-do was ticked on the way.
    EXPECT_TRUE(todo->model()->completing.isEmpty());
}

// The block reads its to-dos a page at a time: the count comes from the store, further pages
// come as the list scrolls, a reload keeps what was read, and a row of a later page can be moved.
TEST_F(DashboardScreenTest, TheTodoBlockReadsAPageAtATimeAndKeepsWhatItRead)
{
    const int total = kTodoPage * 2 + 50;
    store().runBlocking([total](Sql &sql) {
        Transaction tx(sql);
        for (int i = 0; i < total; ++i)
            sql.exec(QStringLiteral("INSERT INTO todos (title, sortOrder, createdAt) VALUES (?, ?, ?)"),
                     {QStringLiteral("To-do %1").arg(i), i, QStringLiteral("2026-03-01T09:00:00")});
        tx.commit();
    });
    auto screen = open();
    auto *todo = static_cast<TodoBlock *>(screen->block(QStringLiteral("todo")));
    TodoListModel *model = todo->model();
    EXPECT_EQ(model->loadedOpen(), kTodoPage);
    bool counted = false;
    for (QLabel *l : todo->findChildren<QLabel *>())
        counted = counted || l->text() == QStringLiteral("%1 open").arg(total);
    EXPECT_TRUE(counted);

    ASSERT_TRUE(model->canFetchMore({}));
    model->fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->loadedOpen() == 2 * kTodoPage; }, 5000));
    EXPECT_EQ(model->item(kTodoPage).todo.title, QStringLiteral("To-do %1").arg(kTodoPage));

    // Row 150 to the top: stored, and the reload reads as many rows as before.
    const int applied = screen->applied();
    todo->moveTodo(150, 0);
    EXPECT_EQ(model->item(0).todo.title, QStringLiteral("To-do 150"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > applied; }, 5000));
    EXPECT_EQ(model->loadedOpen(), 2 * kTodoPage);
    EXPECT_EQ(model->item(0).todo.title, QStringLiteral("To-do 150"));
    EXPECT_EQ(model->item(1).todo.title, QStringLiteral("To-do 0"));
    const QList<Todo> stored = blockOn(ops::openTodos(store()));
    ASSERT_EQ(stored.size(), total);
    EXPECT_EQ(stored[0].title, QStringLiteral("To-do 150"));
    EXPECT_EQ(stored[151].title, QStringLiteral("To-do 151"));
    EXPECT_EQ(stored.last().title, QStringLiteral("To-do %1").arg(total - 1));
}

// In another order the rows stay where the order puts them.
TEST_F(DashboardScreenTest, DraggingIsOffOutsideManualOrder)
{
    for (const char *title : {"First", "Second"}) {
        Todo t;
        t.title = QString::fromLatin1(title);
        blockOn(ops::saveTodo(store(), t));
    }
    test::storeText(dash_settings::kTodoSort, QStringLiteral("priority"));
    auto screen = open();
    auto *todo = static_cast<TodoBlock *>(screen->block(QStringLiteral("todo")));
    ASSERT_EQ(todo->sort(), QStringLiteral("priority"));
    QListView *list = todo->list();
    QWidget *port = list->viewport();
    const QPoint from = list->visualRect(list->model()->index(0, 0)).center() + QPoint(40, 0);
    const QPoint to = list->visualRect(list->model()->index(1, 0)).center() + QPoint(40, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    EXPECT_EQ(port->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DashboardScreenTest, SeededDashboardShowsAllBlocksOnFourColumns)
{
    const QByteArray dir = qgetenv("VEXO_DASH_SHOTS");
    if (!dir.isEmpty())
        installVexoTheme();
    test::seedDashboard();
    auto screen = open(1500);
    QTest::qWait(300);
    DashGrid *grid = screen->grid();
    int maxRight = 0;
    for (const DashBlock &b : grid->blocks()) {
        ASSERT_TRUE(b.visible) << b.id.toStdString();
        ASSERT_TRUE(grid->card(b.id)->isVisible()) << b.id.toStdString();
        maxRight = std::max(maxRight, b.x + b.w);
    }
    EXPECT_EQ(grid->blocks().size(), 26);
    EXPECT_EQ(maxRight, 4);
    const SnapshotPtr s = screen->snapshot();
    EXPECT_EQ(s->userName, QStringLiteral("Sam"));
    EXPECT_EQ(s->todos.size(), 8);
    EXPECT_EQ(s->streak, 5);
    EXPECT_EQ(s->picks.size(), 3);
    EXPECT_DOUBLE_EQ(s->income, 4850);
    EXPECT_NEAR(s->subs, 10.99 + 99.0 / 12 + 13.99, 1e-9);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("dashGreeting"))->text(), QStringLiteral("Good morning, Sam"));

    // Optional preview: both palettes written as images for a look by eye.
    if (!dir.isEmpty()) {
        // Under a real display server the whole screen is captured too, web view included.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        screen->move(0, 0);
        screen->resize(1600, 3300);
        QTest::qWait(x11 ? 2500 : 400);
        for (bool light : {false, true}) {
            switchPalette(light);
            QTest::qWait(x11 ? 1500 : 400);
            const QString name =
                QString::fromUtf8(dir) + (light ? QStringLiteral("/dash_light") : QStringLiteral("/dash_dark"));
            screen->grab().save(name + QStringLiteral(".png"));
            if (x11)
                QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                             name + QStringLiteral("_x11.png")});
        }
        switchPalette(false);
    }
}

TEST_F(DashboardScreenTest, HiddenAmountsAreBlurredInPlaceAndTheButtonShowsThemAgain)
{
    const auto shown = qScopeGuard([] { Money::_reset(); });
    test::seedDashboard();
    test::storeText(fin::kMoneyHidden, QStringLiteral("1"));
    blockOn(Money::load());
    auto screen = open(1500);
    ASSERT_NE(screen->block(QStringLiteral("money")), nullptr); // made now when not in view yet
    DashCard *card = screen->grid()->card(QStringLiteral("money"));
    ASSERT_NE(card, nullptr);
    QList<MoneyText *> amounts = card->findChildren<MoneyText *>();
    ASSERT_EQ(amounts.size(), 4); // income, expenses, subscriptions, net
    for (MoneyText *t : amounts) {
        EXPECT_FALSE(t->text().contains(QStringLiteral("•"))) << t->text().toStdString();
        EXPECT_DOUBLE_EQ(t->blurMix(), 1.0);
    }
    EXPECT_EQ(amounts[0]->text(), Money::round(4850));

    MoneyHideButton button;
    EXPECT_EQ(button.toolTip(), QStringLiteral("Show amounts"));
    button.click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Money::isHidden(); }, 2000));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Hide amounts"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            amounts = screen->grid()->card(QStringLiteral("money"))->findChildren<MoneyText *>();
            return !amounts.isEmpty() && amounts[0]->blurMix() == 0.0;
        },
        2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::storedText(fin::kMoneyHidden) == QStringLiteral("0"); }, 2000));
    Money::_reset();
}

TEST_F(DashboardScreenTest, NarrowListBelowSixHundredPixels)
{
    auto screen = open(560);
    DashGrid *grid = screen->grid();
    EXPECT_TRUE(grid->narrow());
    DashCard *stats = grid->card(QStringLiteral("stats"));
    EXPECT_EQ(stats->height(), dashgrid::narrowCardHeight(1));
    EXPECT_EQ(stats->width(), grid->canvas()->width());
    screen->setEditing(true);
    QCoreApplication::processEvents();
    // A narrow window shows only Hide among the size controls.
    EXPECT_EQ(control(stats, QStringLiteral("Wider")), nullptr);
    EXPECT_NE(control(stats, QStringLiteral("Hide")), nullptr);
}

// Each resize of the window lays the grid out again: the edit controls and the tray of hidden
// blocks stay the same widgets unless what they show changed.
TEST_F(DashboardScreenTest, AResizeWhileEditingKeepsTheControlsAndTheTray)
{
    auto screen = open(1200);
    DashGrid *grid = screen->grid();
    screen->setEditing(true);
    grid->hideBlock(QStringLiteral("notes"));
    QCoreApplication::processEvents();
    DashCard *journal = grid->card(QStringLiteral("journal"));
    QToolButton *wider = control(journal, QStringLiteral("Wider"));
    QWidget *tray = grid->findChild<QWidget *>(QStringLiteral("dashHiddenTray"));
    ASSERT_TRUE(wider && tray);
    for (int width : {1400, 1000, 1300}) {
        screen->resize(width, screen->height());
        QCoreApplication::processEvents();
    }
    // A control or tray rebuilt would have left its place to a new one.
    EXPECT_EQ(control(journal, QStringLiteral("Wider")), wider);
    EXPECT_EQ(grid->findChild<QWidget *>(QStringLiteral("dashHiddenTray")), tray);

    grid->resizeBlock(QStringLiteral("journal"), 1, 0); // the width shown beside the arrows changes
    QCoreApplication::processEvents();
    EXPECT_NE(control(journal, QStringLiteral("Wider")), wider);
    ASSERT_NE(control(journal, QStringLiteral("Wider")), nullptr);
    grid->showBlock(QStringLiteral("notes"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->findChild<QWidget *>(QStringLiteral("dashHiddenTray")), nullptr);
}

// Not a check: fills the data folder named by VEXO_SEED_DIR with the week above, for running the
// real program against it (welcome and introductions marked as seen):
//   VEXO_SEED_DIR=/tmp/seed build/test/tests/test_ui --gtest_also_run_disabled_tests \
//       --gtest_filter='DashSeed.*' && LOCALAPPDATA=/tmp/seed build/test/src/app/vexo-portal
TEST(DashSeed, DISABLED_FillDataFolder)
{
    const QByteArray dir = qgetenv("VEXO_SEED_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VEXO_SEED_DIR is not set";
    qputenv("LOCALAPPDATA", dir);
    AppDb::resetForTests();
    test::seedDashboard();
    AppDb &db = AppDb::instance();
    test::storeText(shell_settings::kOnboarded, QStringLiteral("done"));
    for (PortalSection s : allSections())
        test::storeText(shell_settings::introSeen(s), QStringLiteral("seen"));
    AppDb::resetForTests();
}

namespace {

// What a block shows in words: its labels, buttons, fields, rows of painted lists and amounts.
QStringList shownTexts(QWidget *root)
{
    QStringList out;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *c = qobject_cast<ClampedLabel *>(w))
            out << c->text();
        else if (auto *m = qobject_cast<kit::MiniRow *>(w))
            out << m->label() << m->trailing();
        else if (auto *t = qobject_cast<MoneyText *>(w))
            out << t->text();
        else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            out << e->toPlainText();
        out << w->toolTip() << w->accessibleName();
        if (auto *v = qobject_cast<QAbstractItemView *>(w);
            v && v->model() && !qobject_cast<QComboBox *>(w->parent())) {
            auto *notes = qobject_cast<NotesModel *>(v->model());
            for (int r = 0; r < v->model()->rowCount(); ++r)
                out << (notes ? notes->note(r).title() : v->model()->index(r, 0).data().toString());
        }
    }
    out.removeAll(QString());
    return out;
}

} // namespace

// Each of the 26 blocks over the seeded store shows its key figures and texts.
TEST_F(DashboardScreenTest, EveryBlockShowsWhatTheSeededStoreHolds)
{
    test::seedDashboard();
    auto screen = open(1500);
    struct Case {
        const char *block;
        QStringList texts;
    };
    const QList<Case> cases = {
        {"stats", {"This week", "This month", "This year"}},
        {"todo", {"8 open", "Reply to the landlord about the lease", "Cancel the unused VPN"}},
        {"reminders", {"4", "Transfer rent", "Take out the recycling", "Stand-up with the design team"}},
        {"notes", {"Trip packing list", "Recipes to try", "Meeting takeaways", "Gift ideas"}},
        {"upcoming", {"Dinner with Jo", "Flight to Lisbon"}},
        {"money", {"Income", "Expenses", "Subs", "Net", Money::round(4850)}},
        {"today", {"Habits", "2/4 done", "Workout", "not yet", "overdue"}},
        {"journal", {"5-day streak"}},
        {"goals", {"Run a half marathon", "Launch Pixel Forge 1.0", "Read 20 books"}},
        {"focus", {"focused today"}},
        {"reading", {"Crafting Interpreters", "The Left Hand of Darkness", "33%"}},
        {"gaming", {"Launch Hades", "Launch Celeste", "Launch Stardew Valley", "Change picks →"}},
        {"media", {"+ Movie", "+ Series"}},
        {"ask", {}},
        {"quote", {"— "}},
        {"clock", {"SF", "NYC", "Tokyo"}},
        {"projects", {"Home Lab", "Nebula Notes", "Pixel Forge"}},
        {"meeting", {"Sprint planning", "Draft tasks"}},
        {"sticky", {"Call the bike shop before 6"}},
        {"shopping", {"4 to get", "Oat milk", "Coffee beans"}},
        {"nextworkout", {}},
        {"habitstrip", {"Meditate", "Read 20 pages"}},
        {"ratings", {}},
        {"countdown", {"Lisbon trip"}},
        {"timer", {}},
        {"spotify", {}},
    };
    ASSERT_EQ(cases.size(), 26);
    // Blocks fill in over a few turns of the event loop (a busy machine needs more of them).
    const auto allShown = [&] {
        for (const Case &c : cases) {
            QWidget *block = screen->block(QString::fromLatin1(c.block));
            if (!block || !block->isVisible())
                return false;
            const QString all = shownTexts(block).join(QLatin1Char('\n'));
            for (const QString &t : c.texts)
                if (!all.contains(t))
                    return false;
        }
        return true;
    };
    QTest::qWaitFor(allShown, 10000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        QWidget *block = screen->block(QString::fromLatin1(c.block));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->isVisible());
        const QString all = shownTexts(block).join(QLatin1Char('\n'));
        for (const QString &t : c.texts)
            EXPECT_TRUE(all.contains(t)) << t.toStdString() << " not in:\n" << all.toStdString();
    }
}

// The first frame shows the cards and waits for no block: the bodies follow one a turn after
// the first paint, those in view first, and a block asked for before then is made on the spot
// from the pass already shown.
TEST_F(DashboardScreenTest, BlocksOutOfViewAreMadeAfterTheFirstFrame)
{
    test::seedDashboard();
    auto screen = std::make_unique<DashboardScreen>();
    // Nothing is read for a screen that was never painted; a load asked for reads the pass.
    QTest::qWait(50);
    EXPECT_EQ(screen->binding()->live()->loads(), 0);
    screen->binding()->reloadNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > 0; }, 5000));
    DashGrid *grid = screen->grid();
    for (const DashBlock &b : grid->blocks())
        EXPECT_EQ(grid->content(b.id), nullptr) << b.id.toStdString();
    // Made while hidden, from the pass it missed.
    QWidget *journal = screen->block(QStringLiteral("journal"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(grid->content(QStringLiteral("journal")), journal);
    EXPECT_TRUE(shownTexts(journal).join(QLatin1Char('\n')).contains(QStringLiteral("5-day streak")));

    screen->resize(1400, 900);
    screen->show();
    for (const char *key : {"stats", "todo", "reminders"})
        EXPECT_EQ(grid->content(QString::fromLatin1(key)), nullptr) << key;
    ASSERT_NE(grid->card(QStringLiteral("todo")), nullptr);
    EXPECT_TRUE(grid->card(QStringLiteral("todo"))->isVisible());
    // In view before out of view: when the first far-off body exists, those in view do too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->content(QStringLiteral("todo")) != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->content(QStringLiteral("timer")) != nullptr; }, 5000));
    for (const char *key : {"stats", "todo", "reminders"})
        EXPECT_NE(grid->content(QString::fromLatin1(key)), nullptr) << key;
    for (const DashBlock &b : grid->blocks()) {
        QWidget *body = grid->content(b.id);
        ASSERT_NE(body, nullptr) << b.id.toStdString();
        EXPECT_EQ(body, screen->block(b.id));
        EXPECT_TRUE(body->isVisible()) << b.id.toStdString();
    }
    const QString todo = shownTexts(screen->block(QStringLiteral("todo"))).join(QLatin1Char('\n'));
    EXPECT_TRUE(todo.contains(QStringLiteral("8 open"))) << todo.toStdString();
}

// Shown during a start, the screen reads nothing beside the first frame: its first pass comes
// once the start is over.
TEST_F(DashboardScreenTest, DuringTheStartTheFirstPassWaitsUntilTheStartIsOver)
{
    test::seedDashboard();
    BootTrace::resetForTests();
    const auto reset = qScopeGuard([] { BootTrace::resetForTests(); });
    BootTrace::holdUntilStarted();
    auto screen = std::make_unique<DashboardScreen>();
    screen->resize(1400, 900);
    screen->show();
    (void)screen->grab();
    QTest::qWait(100);
    EXPECT_EQ(screen->applied(), 0);
    EXPECT_FALSE(screen->binding()->busy());
    BootTrace::releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->grid()->content(QStringLiteral("todo")) != nullptr; }, 5000));
    const QString todo = shownTexts(screen->block(QStringLiteral("todo"))).join(QLatin1Char('\n'));
    EXPECT_TRUE(todo.contains(QStringLiteral("8 open"))) << todo.toStdString();
}

// The scratch pad stores its strokes 600 ms after the last change, once for a burst, and a new
// pad reads them back as they were.
TEST_F(DashboardScreenTest, StickyInkIsSavedOnceAfterABurstAndReadBack)
{
    const QList<InkStroke> strokes = {{QPointF(1, 2), QPointF(3.5, 4)}, {QPointF(10, 10)}};
    EXPECT_EQ(decodeInk(encodeInk(strokes)), strokes);
    EXPECT_TRUE(decodeInk(QStringLiteral("not json")).isEmpty());
    test::storeText(dash_settings::kStickyText, QStringLiteral("Milk"));
    const auto pass = [] {
        return std::make_shared<const DashSnapshot>(blockOn(loadDashSnapshot(QStringLiteral("manual"))));
    };
    {
        StickyBlock pad;
        pad.show();
        pad.apply(pass());
        ASSERT_EQ(pad.findChild<QPlainTextEdit *>(QStringLiteral("stickyText"))->toPlainText(), QStringLiteral("Milk"));
        pad.findChild<InkPad *>(QStringLiteral("stickyPad"))->strokes = strokes;
        Q_EMIT pad.findChild<InkPad *>(QStringLiteral("stickyPad"))->changed();
        QTest::qWait(200);
        Q_EMIT pad.findChild<InkPad *>(QStringLiteral("stickyPad"))
            ->changed(); // the burst goes on: the save waits again
        EXPECT_TRUE(pad.savePending());
        EXPECT_NE(test::storedText(dash_settings::kStickyInk), encodeInk(strokes));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return test::storedText(dash_settings::kStickyInk) == encodeInk(strokes); }, 3000));
        EXPECT_FALSE(pad.savePending());
    }
    StickyBlock again;
    again.show();
    again.apply(pass());
    EXPECT_EQ(again.findChild<InkPad *>(QStringLiteral("stickyPad"))->strokes, strokes);
    // Later passes follow the pad's own saves and leave what is being typed alone.
    again.findChild<QPlainTextEdit *>(QStringLiteral("stickyText"))->setPlainText(QStringLiteral("Milk and eggs"));
    again.apply(pass());
    EXPECT_EQ(again.findChild<QPlainTextEdit *>(QStringLiteral("stickyText"))->toPlainText(),
              QStringLiteral("Milk and eggs"));
}
