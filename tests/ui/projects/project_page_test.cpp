// The project page as a person uses it: header, ratings, arrangements, the to-dos panel with its
// list and board (drops driven by synthesized drag events), reminders and builds.
#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "services/error_log.h"
#include "services/store_stats.h"
#include "ui/editors/text_prompt.h"
#include "ui/kit/theme.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/build_task_dialog.h"
#include "ui/projects/kanban_full_dialog.h"
#include "ui/projects/project_builds_panel.h"
#include "ui/projects/project_detail.h"
#include "ui/projects/project_header.h"
#include "ui/projects/project_notes_panel.h"
#include "ui/projects/project_todos_panel.h"
#include "ui/screen_test.h"
#include "ui/widgets/kanban_board.h"
#include "ui/widgets/todo_list_model.h"
#include "ui/widgets/todo_list_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace vexo;
using test::waitFor;

namespace {
// Polls through waitFor, looking at each top-level window in turn: first for a descendant of type
// T with the given name, then at the window itself. The whole application is searched because a
// dialog is a window of its own, so `top` has no effect on the result. The name filters
// descendants only; a window that is itself a T matches whatever it is called. If the wait ends
// without a match the result is null, which is why callers assert on it before use.
template <typename T>
T *waitForChild(QWidget *top, const QString &name = {})
{
    T *found = nullptr;
    waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((found = w->findChild<T *>(name)) || (found = qobject_cast<T *>(w)))
                return true;
        return false;
    });
    Q_UNUSED(top);
    return found;
}

// Hover and drop of one card on a column; returns whether the column took the hover.
bool dragOver(KanbanColumn *c, const Todo &t)
{
    // The mime data can live on the stack because sendEvent delivers the event before it returns.
    // No leave or drop follows, so a column that accepted the hover stays lit after this call
    // until something else ends it.
    TodoMimeData mime(t);
    QDragEnterEvent enter(c->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &enter);
    return enter.isAccepted();
}

// Plays the end of a drag: the enter event that readies the column, then the drop at the same
// point. The drop is sent even if the enter was refused, so a test can also check that a refused
// card leads to no move. An accepted drop ends the hover state.
void dropOn(KanbanColumn *c, const Todo &t)
{
    TodoMimeData mime(t);
    QDragEnterEvent enter(c->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &enter);
    QDropEvent drop(QPointF(c->rect().center()), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &drop);
}
} // namespace

// Fixture for tests that need a whole page over a store. Data is seeded through the same ops calls
// the application has, then open() builds a page that loads it. Later changes reach the page by a
// reload, so a test notes applied() first, acts, and hands the old number to reloaded() before it
// looks at the result.
class ProjectPageTest : public test::ScreenTest {
protected:
    void TearDown() override
    {
        // A test may end with a dialog still up, and a dialog is its own window. Dialogs are
        // deleted before the page: deleting a child takes it out of its parent, so the page does
        // not delete it a second time. The base class tears down last, when no page is left.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w))
                delete w;
        m_page.reset();
        ScreenTest::TearDown();
    }
    // Works on a copy and returns it with the stored id, so callers must use the returned project:
    // the helpers and settings keys dereference p.id. An empty name becomes "Alpha", which the
    // header and full-screen board tests expect to read back.
    Project save(Project p)
    {
        if (p.name.isEmpty())
            p.name = QStringLiteral("Alpha");
        p.id = blockOn(ops::saveProject(store(), p));
        return p;
    }
    // Being done is expressed by completedAt alone. The column is stored as given even for a
    // finished to-do, so a done one still has "backlog" or another column in boardCol.
    Todo addTodo(const Project &p, const QString &title, bool done = false,
                 const QString &col = QStringLiteral("backlog"))
    {
        Todo t;
        t.title = title;
        t.projectId = p.id;
        t.boardCol = col;
        if (done)
            t.completedAt = Clock::current();
        t.id = blockOn(ops::saveTodo(store(), t));
        return t;
    }
    // The size is set before the page is shown, so the width decides the arrangement from the
    // start. The check is an EXPECT because a fatal gtest assertion cannot be used in a function
    // that returns a value. The short wait after loading lets queued events, such as pending
    // layout work, run. A second call replaces the page, and pointers from the first one are then
    // dangling.
    ProjectDetail *open(const Project &p, int width = 1200, int height = 860)
    {
        m_page = std::make_unique<ProjectDetail>();
        m_page->resize(width, height);
        m_page->setProject(p);
        m_page->show();
        EXPECT_TRUE(waitFor([&] { return m_page->loaded(); }));
        QTest::qWait(10);
        return m_page.get();
    }
    // Waits for the count of applied loads to pass `before`, which must be read ahead of the
    // action; read afterwards, it could already include the reload and the wait would fail. One
    // action may cause several reloads, hence "greater than" and not "one more".
    void reloaded(int before)
    {
        EXPECT_TRUE(waitFor([&] { return m_page->applied() > before; }));
    }
    // Stamps a copy of the figures with the current clock, so tests fill in only the ratings they
    // care about. The key is built from the project's id, so the project has to be saved first.
    void cacheStats(const Project &p, const StoreStatsData &s)
    {
        StoreStatsData d = s;
        d.at = Clock::current();
        test::storeText(projects::kStoreStats(*p.id), d.toJson());
    }

    // Owns the page under test. Raw pointers to the page or its children hold until the next
    // open() or TearDown.
    std::unique_ptr<ProjectDetail> m_page;
};

TEST_F(ProjectPageTest, HeaderWithoutLinksOrStoresShowsAnEmptyLinkLineAndNoRatings)
{
    ProjectDetail *d = open(save({}));
    EXPECT_TRUE(d->header()->linkButtons().isEmpty());
    // isVisible() is true only if the ancestors are shown as well, so these checks depend on
    // open() having shown the page. The link line keeps its place with no buttons in it, while the
    // ratings row is hidden outright.
    EXPECT_TRUE(d->header()->findChild<QWidget *>(QStringLiteral("detailLinks"))->isVisible());
    EXPECT_FALSE(d->header()->findChild<QWidget *>(QStringLiteral("detailRatings"))->isVisible());
    EXPECT_FALSE(d->stats().has_value());
    EXPECT_EQ(d->header()->findChild<QLabel *>(QStringLiteral("detailName"))->text(), QStringLiteral("Alpha"));
    EXPECT_TRUE(d->findChild<ProjectNotesPanel *>(QStringLiteral("notesPanel"))
                    ->findChild<QLabel *>(QStringLiteral("notesEmpty"))
                    ->isVisible());
    EXPECT_EQ(d->findChild<ProjectNotesPanel *>(QStringLiteral("notesPanel"))
                  ->findChild<QLabel *>(QStringLiteral("notesEmpty"))
                  ->text(),
              QStringLiteral("No notes for this project yet."));

    QSignalSpy back(d, &ProjectDetail::backRequested), edit(d, &ProjectDetail::editRequested);
    EXPECT_EQ(d->findChild<GlyphButton *>(QStringLiteral("detailBack"))->toolTip(), QStringLiteral("All projects"));
    EXPECT_EQ(d->findChild<GlyphButton *>(QStringLiteral("detailEdit"))->toolTip(), QStringLiteral("Edit project"));
    QTest::mouseClick(d->findChild<GlyphButton *>(QStringLiteral("detailBack")), Qt::LeftButton);
    QTest::mouseClick(d->findChild<GlyphButton *>(QStringLiteral("detailEdit")), Qt::LeftButton);
    EXPECT_EQ(back.size(), 1);
    EXPECT_EQ(edit.size(), 1);
}

TEST_F(ProjectPageTest, RunAndLinkButtonsInOrderAndRatingChipsFromCachedFigures)
{
    Project p;
    p.runType = RunType::flutterMobile;
    p.playUrl = QStringLiteral("https://play.example/app");
    p.repoUrl = QStringLiteral("https://git.example/repo");
    p = save(p);
    StoreStatsData s;
    // The two stores cover both chip forms. Play has a rating and no count, giving "4.5  Play".
    // The App Store has both: 4.25 lies exactly between two tenths and must read 4.3, so the half
    // goes up (rounding half to even would give 4.2), and the count of 1200 follows the dot.
    s.pr = 4.5;
    s.ir = 4.25;
    s.ic = 1200;
    cacheStats(p, s);
    ProjectDetail *d = open(p);
    QStringList labels;
    for (QPushButton *b : d->header()->linkButtons())
        labels << b->text();
    // One button comes from the run type and one from each address, in this order, so index 2
    // below is the repository. Its label is fixed text: it reads "GitHub" although the address has
    // another host.
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Simulate"), QStringLiteral("Google Play"), QStringLiteral("GitHub")}));
    QSignalSpy links(d, &ProjectDetail::linkRequested);
    d->header()->linkButtons()[2]->click();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), p.repoUrl);

    // Waited for separately, because the page reporting itself loaded does not promise that the
    // cached figures have been applied.
    ASSERT_TRUE(waitFor([&] { return d->stats().has_value(); }));
    EXPECT_TRUE(d->header()->findChild<QWidget *>(QStringLiteral("detailRatings"))->isVisible());
    EXPECT_EQ(d->header()->ratingTexts(),
              (QStringList{QStringLiteral("4.5  Play"), QStringLiteral("4.3 \u00B7 1200  App Store")}));

    // Figures with only the installs text: the row holds just the refresh control.
    StoreStatsData installs;
    installs.pi = QStringLiteral("10K+");
    d->applyStats(installs, true);
    EXPECT_TRUE(d->header()->ratingTexts().isEmpty());
    EXPECT_TRUE(d->header()->findChild<GlyphButton *>(QStringLiteral("ratingsRefresh"))->isVisible());
    // A refresh that finds nothing takes the row away; a load's absent result does not.
    d->applyStats(std::nullopt, true);
    // The flag tells the two cases apart. With true, as for a load, missing figures leave the row
    // as it was; with false, as for a refresh, they hide it.
    EXPECT_TRUE(d->header()->findChild<QWidget *>(QStringLiteral("detailRatings"))->isVisible());
    d->applyStats(std::nullopt, false);
    EXPECT_FALSE(d->header()->findChild<QWidget *>(QStringLiteral("detailRatings"))->isVisible());
}

TEST_F(ProjectPageTest, BelowSixHundredFortyPixelsThePageScrollsWithFixedPanelHeights)
{
    // 600 is below the 640 limit, so the panels are stacked. Their fixed heights alone add up to
    // 560 + 420 = 980, more than the 800 pixel window, which is why this arrangement needs the
    // scroll area.
    ProjectDetail *d = open(save({}), 600, 800);
    EXPECT_TRUE(d->narrow());
    EXPECT_TRUE(d->findChild<QScrollArea *>(QStringLiteral("detailScroll"))->isVisible());
    EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->height(), 560);
    EXPECT_EQ(d->findChild<ProjectNotesPanel *>(QStringLiteral("notesPanel"))->height(), 420);
    d->resize(1100, 800);
    // The arrangement is read only after the event loop has had a turn to deal with the new size.
    // At 1100 the scroll area must be gone and the to-dos panel must be the wider of the two.
    QTest::qWait(10);
    EXPECT_FALSE(d->narrow());
    EXPECT_FALSE(d->findChild<QScrollArea *>(QStringLiteral("detailScroll"))->isVisible());
    EXPECT_GT(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->width(),
              d->findChild<ProjectNotesPanel *>(QStringLiteral("notesPanel"))->width());
}

TEST_F(ProjectPageTest, TheStoredBoardChoiceIsReadOnlyForTrue)
{
    const Project p = save({});
    addTodo(p, QStringLiteral("open"));
    struct Case {
        std::optional<QString> stored;
        bool board;
    };
    for (const Case &c : {Case{QStringLiteral("True"), false}, Case{QStringLiteral("1"), false},
                          Case{std::nullopt, false}, Case{QStringLiteral("true"), true}}) {
        if (c.stored)
            test::storeText(projects::kKanban(*p.id), *c.stored);
        // Each round opens a new page, so the choice is read from storage again and not carried
        // over from the page before.
        ProjectDetail *d = open(p);
        // A page that stays on the list gives nothing to poll for, so a fixed wait leaves time for
        // a late switch to the board to show up as a failure.
        QTest::qWait(30);
        EXPECT_EQ(d->kanban(), c.board) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
        // At the default width of 1200 the flag and the widget on show must agree. In a narrow
        // window they may differ: there kanban() can be true while the list is shown.
        EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->body()->currentWidget() ==
                      d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->board(),
                  c.board);
    }
}

TEST_F(ProjectPageTest, CompletedOnlyShowsNothingOpenUntilTheToggleAndSwitchingIsStored)
{
    const Project p = save({});
    addTodo(p, QStringLiteral("finished"), true);
    ProjectDetail *d = open(p);
    ProjectTodosPanel *panel = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"));
    // The body shows one of three widgets: the empty label, the list or the board. With one
    // finished to-do and none open, the label is right until finished ones are asked for; then the
    // same data fills a list of one row.
    EXPECT_EQ(panel->body()->currentWidget(), panel->findChild<QLabel *>(QStringLiteral("todosEmpty")));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("todosEmpty"))->text(),
              QStringLiteral("Nothing open for this project."));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("todosOpenCount"))->text(), QStringLiteral("0 open"));
    EXPECT_EQ(panel->findChild<GlyphButton *>(QStringLiteral("todosDoneToggle"))->toolTip(),
              QStringLiteral("Show completed tasks"));
    QTest::mouseClick(panel->findChild<GlyphButton *>(QStringLiteral("todosDoneToggle")), Qt::LeftButton);
    EXPECT_TRUE(d->showDone());
    EXPECT_EQ(panel->findChild<GlyphButton *>(QStringLiteral("todosDoneToggle"))->toolTip(),
              QStringLiteral("Hide completed tasks"));
    EXPECT_EQ(panel->body()->currentWidget(), panel->list());
    EXPECT_EQ(panel->list()->todoModel()->rowCount(), 1);

    // The board always has its DONE column; the choice is stored at once.
    QTest::mouseClick(panel->findChild<GlyphButton *>(QStringLiteral("todosBoardButton")), Qt::LeftButton);
    EXPECT_TRUE(d->kanban());
    EXPECT_EQ(panel->body()->currentWidget(), panel->board());
    EXPECT_EQ(panel->board()->column(QStringLiteral("done"))->count(), 1);
    // The flag flips within the click, but the write to storage finishes later, so the stored text
    // is polled. Switching back must store "false" and not merely leave the old value.
    EXPECT_TRUE(waitFor([&] { return test::storedText(projects::kKanban(*p.id)) == QStringLiteral("true"); }));
    QTest::mouseClick(panel->findChild<GlyphButton *>(QStringLiteral("todosListButton")), Qt::LeftButton);
    EXPECT_FALSE(d->kanban());
    EXPECT_TRUE(waitFor([&] { return test::storedText(projects::kKanban(*p.id)) == QStringLiteral("false"); }));
}

TEST_F(ProjectPageTest, QuickAddTrimsAndBlankTextStays)
{
    const Project p = save({});
    ProjectDetail *d = open(p);
    QLineEdit *field = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->quickAddField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Add a to-do for this project"));
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    // Nothing should happen here, so there is no reload to wait for; the fixed wait gives a
    // wrongly added to-do time to reach the store.
    QTest::qWait(20);
    EXPECT_EQ(field->text(), QStringLiteral("   "));
    EXPECT_TRUE(blockOn(ops::openTodos(store(), *p.id)).isEmpty());
    field->setText(QStringLiteral("  Ship it  "));
    const int before = d->applied();
    QTest::keyClick(field, Qt::Key_Return);
    // The field is cleared as part of handling the key, before the reload arrives. The title is
    // stored without its outer spaces, so "  Ship it  " becomes "Ship it", and the new to-do
    // starts in the backlog.
    EXPECT_TRUE(field->text().isEmpty());
    reloaded(before);
    const QList<Todo> open = blockOn(ops::openTodos(store(), *p.id));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].title, QStringLiteral("Ship it"));
    EXPECT_EQ(open[0].boardCol, QStringLiteral("backlog"));
    EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                  ->findChild<QLabel *>(QStringLiteral("todosOpenCount"))
                  ->text(),
              QStringLiteral("1 open"));
}

TEST_F(ProjectPageTest, FourRemindersGiveAListOfOneHundredEightySixPixels)
{
    const Project p = save({});
    ProjectDetail *d = open(p);
    EXPECT_TRUE(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                    ->findChild<QLabel *>(QStringLiteral("noReminders"))
                    ->isVisible());
    EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                  ->findChild<QLabel *>(QStringLiteral("noReminders"))
                  ->text(),
              QStringLiteral("No reminders for this project."));
    const int before = d->applied();
    for (int i = 0; i < 4; ++i) {
        Reminder r;
        r.title = QStringLiteral("R%1").arg(i);
        r.projectId = p.id;
        // Due one to four days ahead, so none of the four is already past when the page loads
        // them.
        r.remindAt = Clock::current().addDays(i + 1);
        blockOn(ops::saveReminder(store(), r));
    }
    // Each save may trigger its own reload: wait for the one that saw all four.
    reloaded(before);
    EXPECT_TRUE(waitFor([&] {
        return d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                   ->findChild<QScrollArea *>(QStringLiteral("projectReminders"))
                   ->height() == 186;
    }));
    // Checks the same value again after the wait, because a failed waitFor reports only false
    // while this prints the height the list really had.
    EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                  ->findChild<QScrollArea *>(QStringLiteral("projectReminders"))
                  ->height(),
              186);
    EXPECT_FALSE(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                     ->findChild<QLabel *>(QStringLiteral("noReminders"))
                     ->isVisible());
}

TEST(KanbanBoardTest, ColumnsAcceptRuleAndDrops)
{
    // This test stands outside the page fixture, so it installs the theme itself and feeds the
    // board by hand, with no page or store behind it.
    installVexoTheme();
    KanbanBoard board;
    board.resize(700, 400);
    Todo later, prog, done;
    later.id = 1;
    later.title = QStringLiteral("later");
    // "later" is not the key of a column, which is what the backlog check below relies on. The
    // third to-do has no column at all and is done because of its completedAt.
    later.boardCol = QStringLiteral("later");
    prog.id = 2;
    prog.title = QStringLiteral("prog");
    prog.boardCol = QStringLiteral("progress");
    done.id = 3;
    done.title = QStringLiteral("done");
    done.completedAt = Clock::current();
    QList<std::pair<qint64, QString>> calls;
    // Only records the id and the target column. It does not change the to-dos, so the cards on
    // the board change through setTodos alone and each call can be checked by itself.
    board.onMove = [&](Todo t, QString key) -> QCoro::Task<> {
        calls << std::make_pair(*t.id, key);
        co_return;
    };
    // Open to-dos go in the first list and finished ones in the second. The progress column starts
    // empty here so that its dash placeholder can be seen.
    board.setTodos({later}, {}, QColor(Qt::red));
    board.show();
    EXPECT_EQ(board.column(QStringLiteral("backlog"))->count(), 1); // an unknown column reads as backlog
    KanbanColumn *progress = board.column(QStringLiteral("progress"));
    EXPECT_EQ(progress->count(), 0);
    EXPECT_TRUE(progress->findChild<QLabel *>(QStringLiteral("kanbanEmpty"))->isVisible());
    EXPECT_EQ(progress->findChild<QLabel *>(QStringLiteral("kanbanEmpty"))->text(), QStringLiteral("\u2014"));

    board.setTodos({later, prog}, {done}, QColor(Qt::red));
    KanbanColumn *doneCol = board.column(QStringLiteral("done"));
    // A DONE card over DONE: refused, no highlight, no call.
    EXPECT_FALSE(dragOver(doneCol, done));
    EXPECT_FALSE(doneCol->hovered());
    dropOn(doneCol, done);
    EXPECT_TRUE(calls.isEmpty());
    // An acceptable card lights an empty column with "Drop here".
    board.setTodos({later}, {done}, QColor(Qt::red));
    EXPECT_TRUE(dragOver(progress, later));
    EXPECT_TRUE(progress->hovered());
    EXPECT_EQ(progress->findChild<QLabel *>(QStringLiteral("kanbanEmpty"))->text(), QStringLiteral("Drop here"));
    // An open card dropped on its own column still reports the move; a DONE card may go back.
    dropOn(board.column(QStringLiteral("backlog")), later);
    dropOn(progress, done);
    EXPECT_FALSE(progress->hovered());
    QTest::qWait(10);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], std::make_pair(qint64(1), QStringLiteral("backlog")));
    EXPECT_EQ(calls[1], std::make_pair(qint64(3), QStringLiteral("progress")));
    // The cards' list never takes drops itself: no reordering within a column.
    EXPECT_FALSE(board.column(QStringLiteral("backlog"))->view()->acceptDrops());
    EXPECT_FALSE(board.column(QStringLiteral("backlog"))->view()->viewport()->acceptDrops());
}

TEST_F(ProjectPageTest, DropsOnThePageBoardCompleteAndReopen)
{
    const Project p = save({});
    test::storeText(projects::kKanban(*p.id), QStringLiteral("true"));
    const Todo prog = addTodo(p, QStringLiteral("In flight"), false, QStringLiteral("progress"));
    Todo rep;
    rep.title = QStringLiteral("Daily");
    rep.projectId = p.id;
    rep.recur = QStringLiteral("daily");
    // Due an hour ago, so completing it has to push the due date forward. It names no column and
    // is counted in the backlog at the end of the test.
    rep.dueAt = Clock::current().addSecs(-3600);
    rep.id = blockOn(ops::saveTodo(store(), rep));
    ProjectDetail *d = open(p);
    ASSERT_TRUE(waitFor([&] { return d->kanban(); }));
    KanbanBoard *board = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->board();
    EXPECT_EQ(board->column(QStringLiteral("progress"))->count(), 1);

    int before = d->applied();
    // The card is taken from the page's own snapshot, and picked by title because the order of the
    // two open to-dos is not what this test is about.
    dropOn(board->column(QStringLiteral("done")), d->snapshot().openTodos[0].title == QStringLiteral("In flight")
                                                      ? d->snapshot().openTodos[0]
                                                      : d->snapshot().openTodos[1]);
    reloaded(before);
    ASSERT_EQ(d->snapshot().doneTodos.size(), 1);
    // Completing leaves the stored column alone. The card sits under DONE because it is completed,
    // while boardCol still says where it was.
    EXPECT_EQ(d->snapshot().doneTodos[0].boardCol, QStringLiteral("progress"));
    EXPECT_EQ(board->column(QStringLiteral("done"))->count(), 1);

    // A repeating to-do dropped on DONE moves its due date on and stays open.
    before = d->applied();
    // The other to-do is done by now, so index 0 can only be the repeating one. The snapshot has
    // been replaced by the reload, which is why it is read again before each drop.
    dropOn(board->column(QStringLiteral("done")), d->snapshot().openTodos[0]);
    reloaded(before);
    ASSERT_EQ(d->snapshot().openTodos.size(), 1);
    EXPECT_GT(*d->snapshot().openTodos[0].dueAt, *rep.dueAt);

    // Reopened from DONE it goes to the column it is dropped on.
    before = d->applied();
    // The to-do still remembers "progress", but the column it is dropped on wins. With the
    // repeating one already there, the backlog then holds two cards.
    dropOn(board->column(QStringLiteral("backlog")), d->snapshot().doneTodos[0]);
    reloaded(before);
    EXPECT_TRUE(d->snapshot().doneTodos.isEmpty());
    EXPECT_EQ(board->column(QStringLiteral("backlog"))->count(), 2);
    Q_UNUSED(prog);
}

TEST_F(ProjectPageTest, ANarrowWindowShowsTheListAndOpensTheBoardFullScreen)
{
    const Project p = save({});
    test::storeText(projects::kKanban(*p.id), QStringLiteral("true"));
    addTodo(p, QStringLiteral("Card"));
    ProjectDetail *d = open(p, 500, 900);
    // The stored choice is honored as a flag even at 500 pixels, where the body keeps showing the
    // list. That is why the board button is lit in the project's color although no board is on
    // show.
    ASSERT_TRUE(waitFor([&] { return d->kanban(); }));
    ProjectTodosPanel *panel = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"));
    EXPECT_NE(panel->body()->currentWidget(), panel->board());
    EXPECT_EQ(panel->findChild<GlyphButton *>(QStringLiteral("todosBoardButton"))->color(),
              QColor::fromRgba(p.color())); // lit
    EXPECT_EQ(panel->findChild<GlyphButton *>(QStringLiteral("todosBoardButton"))->toolTip(),
              QStringLiteral("Open kanban board (full screen)"));
    // In a narrow window the button opens a dialog in place of switching the body. The dialog is
    // awaited, since it need not exist as soon as the click returns.
    QTest::mouseClick(panel->findChild<GlyphButton *>(QStringLiteral("todosBoardButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return d->fullBoard() != nullptr; }));
    KanbanFullDialog *full = d->fullBoard();
    EXPECT_EQ(full->findChild<QLabel *>(QStringLiteral("kanbanFullTitle"))->text(),
              QStringLiteral("Alpha \u2014 board"));
    EXPECT_EQ(full->board()->width(), 640);
    // A move inside it shows at once: the board follows the page's reloads.
    const int before = d->applied();
    // The drop goes to the dialog's board, but the card comes from the page's snapshot and the
    // wait is on the page's count: the dialog has no load of its own to wait for here.
    dropOn(full->board()->column(QStringLiteral("progress")), d->snapshot().openTodos[0]);
    reloaded(before);
    EXPECT_EQ(full->board()->column(QStringLiteral("progress"))->count(), 1);
    QTest::mouseClick(full->findChild<QAbstractButton *>(QStringLiteral("kanbanFullClose")), Qt::LeftButton);
    // The page must let go of its pointer once the dialog is closed; fullBoard() going back to
    // null shows that, and it may happen after the click has returned.
    EXPECT_TRUE(waitFor([&] { return d->fullBoard() == nullptr; }));
}

TEST_F(ProjectPageTest, BuildCardsAndTasks)
{
    const Project p = save({});
    AppBuild dev, rel;
    dev.projectId = rel.projectId = *p.id;
    dev.version = QStringLiteral("1.4.0");
    dev.buildNumber = 12;
    // Five lines, of which a card shows two: "a" and "b" as bullets, then 5 - 2 = 3 as "+3 more".
    dev.changelog = QStringLiteral("a\nb\nc\nd\ne");
    rel.version = QStringLiteral("1.3");
    rel.released = true;
    // The released build is saved first, yet the one in development must be the first card, so the
    // cards do not simply follow the order of saving. It has no build number, so its title is
    // "v1.3" with no "+" part.
    rel.id = blockOn(ops::saveBuild(store(), rel));
    dev.id = blockOn(ops::saveBuild(store(), dev));
    Todo task;
    task.title = QStringLiteral("Task one");
    task.projectId = p.id;
    task.buildId = dev.id;
    blockOn(ops::saveTodo(store(), task));
    ProjectDetail *d = open(p);
    ProjectBuildsPanel *panel = d->findChild<ProjectBuildsPanel *>(QStringLiteral("buildsPanel"));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("buildsInProgress"))->text(), QStringLiteral("1 in progress"));
    const QList<BuildCard *> cards = panel->cards();
    ASSERT_EQ(cards.size(), 2);
    // The texts come in the order the card presents them. This card has a task count and the "+
    // task" control; the released one, with no tasks, ends at its changelog line.
    EXPECT_EQ(cards[0]->texts(),
              (QStringList{QStringLiteral("v1.4.0+12"), QString(), QStringLiteral("IN DEV"), QStringLiteral("\u2022 a"),
                           QStringLiteral("\u2022 b"), QStringLiteral("+3 more"), QStringLiteral("1 task"),
                           QStringLiteral("+ task")}));
    EXPECT_EQ(cards[1]->texts(), (QStringList{QStringLiteral("v1.3"), QString(), QStringLiteral("RELEASED"),
                                              QStringLiteral("No changelog.")}));
    // The open task shows the build's tag in the list.
    EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                  ->list()
                  ->todoModel()
                  ->tagRules()
                  .tag(d->snapshot().openTodos[0]),
              QStringLiteral("v1.4.0+12"));

    // "+ task": a to-do linked to the build; blank text adds nothing.
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, cards[0]->addTaskRect().center());
    auto *dlg = waitForChild<TextPrompt>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->titleLabel()->text(), QStringLiteral("Task for v1.4.0+12"));
    int before = d->applied();
    dlg->field()->setText(QStringLiteral(" Second "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    reloaded(before);
    // Counts the seeded task and the one just typed, which shows that the new to-do was linked to
    // this build and not only to the project.
    EXPECT_EQ(tasksOf(d->snapshot().openTodos, *dev.id).size(), 2);
}

TEST_F(ProjectPageTest, TheBuildDialogRefusesABadNumberAndReleasingAsksAboutOpenTasks)
{
    const Project p = save({});
    AppBuild b;
    b.projectId = *p.id;
    b.version = QStringLiteral("2.0");
    b.id = blockOn(ops::saveBuild(store(), b));
    Todo openTask;
    openTask.title = QStringLiteral("Open task");
    openTask.projectId = p.id;
    openTask.buildId = b.id;
    openTask.id = blockOn(ops::saveTodo(store(), openTask));
    Todo done = openTask;
    // The copy carries the id of the saved open task. Without the reset, saving it would concern
    // that same to-do, and the build would not have one open and one finished task.
    done.id.reset();
    done.title = QStringLiteral("Done task");
    done.completedAt = Clock::current();
    blockOn(ops::saveTodo(store(), done));
    ProjectDetail *d = open(p);
    // The edit goes on for as long as its dialog is up, so the test starts it without waiting for
    // the end and then looks for the window.
    runLogged(d->editBuild(d->snapshot().builds[0]));
    auto *dlg = waitForChild<BuildDialog>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->titleLabel()->text(), QStringLiteral("Edit build v2.0"));
    EXPECT_EQ(dlg->tasks().size(), 2);
    // The done task's title is not in the changelog yet: the button adds it, then reads as listed.
    ASSERT_EQ(dlg->taskButtons().size(), 2);
    EXPECT_EQ(dlg->taskButtons()[1]->toolTip(), QStringLiteral("Add to the changelog"));

    dlg->findChild<QLineEdit *>(QStringLiteral("buildNumber"))->setText(QStringLiteral("x1"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // A refused save changes nothing that could be awaited, so the test waits a fixed time and
    // then checks that the dialog is still there. The typed text must survive for correction, and
    // the stored number must still be 0.
    QTest::qWait(30);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("editorError"))->text(),
              QStringLiteral("Build number must be a whole number."));
    EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("buildNumber"))->text(), QStringLiteral("x1"));
    EXPECT_EQ(blockOn(ops::buildsFor(store(), *p.id))[0].buildNumber, 0);

    dlg->findChild<QLineEdit *>(QStringLiteral("buildNumber"))->setText(QStringLiteral("7"));
    dlg->findChild<QCheckBox *>(QStringLiteral("buildReleased"))->setChecked(true);
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("releasedLabel"))->text(), QStringLiteral("Released"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    QPushButton *markAll = nullptr;
    // Saving with the released box ticked brings up a prompt in another window, because one task
    // is still open. The button is searched for by name in all windows, and its window() then
    // leads to the prompt's title. The finished task is not part of the count.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((markAll = w->findChild<QPushButton *>(QStringLiteral("releaseMarkAll"))))
                return true;
        return false;
    }));
    QLabel *title = markAll->window()->findChild<QLabel *>(QStringLiteral("releasePromptTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("1 open task(s) on this build"));
    const int before = d->applied();
    markAll->click();
    // Marking the tasks done is checked in the store first, then the page's reload is awaited, so
    // both sides have caught up before the build is read back.
    EXPECT_TRUE(waitFor([&] { return blockOn(ops::openTodos(store(), *p.id)).isEmpty(); }));
    reloaded(before);
    const AppBuild saved = blockOn(ops::buildsFor(store(), *p.id))[0];
    EXPECT_TRUE(saved.released);
    EXPECT_TRUE(saved.releasedAt.has_value());
    EXPECT_EQ(saved.buildNumber, 7);
    // The test never presses the button that adds a title, so saving the release must have put the
    // finished task into the empty changelog. The task that was completed through the prompt is
    // not listed.
    EXPECT_EQ(saved.changelog, QStringLiteral("Done task"));
}

// A repeating to-do ticked in the list is not done: it stays listed, due at its next time.
TEST_F(ProjectPageTest, ATickedRepeatingToDoStaysListedDueNext)
{
    // The clock is fixed before anything is created, so the next date is known exactly. The to-do
    // was due at 8:00 and is ticked at 9:00; the next one falls on the following day at 8:00,
    // keeping its own time and not that of the tick.
    fixClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const Project p = save({});
    Todo t;
    t.title = QStringLiteral("Water the plants");
    t.projectId = p.id;
    t.recur = QStringLiteral("daily");
    t.dueAt = QDateTime(QDate(2026, 3, 10), QTime(8, 0));
    t.id = blockOn(ops::saveTodo(store(), t));
    ProjectDetail *d = open(p);
    TodoListView *list = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->list();
    ASSERT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->body()->currentWidget(), list);
    const int before = d->applied();
    list->tick(0);
    reloaded(before);
    // The reload can arrive while the row is still marked as completing. Only once that mark is
    // gone does the row's height tell whether it has been unfolded again.
    ASSERT_TRUE(waitFor([&] { return list->todoModel()->completing.isEmpty(); }));
    ASSERT_EQ(list->todoModel()->rowCount(), 1);
    const Todo shown = list->todoModel()->item(0).todo;
    EXPECT_EQ(shown.title, t.title);
    EXPECT_FALSE(shown.completedAt.has_value());
    EXPECT_EQ(shown.dueAt, QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    EXPECT_GT(list->visualRect(list->todoModel()->index(0, 0)).height(), 0); // unfolded
    EXPECT_EQ(d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))
                  ->findChild<QLabel *>(QStringLiteral("todosOpenCount"))
                  ->text(),
              QStringLiteral("1 open"));
}

// A tick whose save fails: the reason shows and the row is there as it was.
TEST_F(ProjectPageTest, ATickThatCannotBeSavedPutsTheRowBackWithTheReason)
{
    const Project p = save({});
    addTodo(p, QStringLiteral("Ship it"));
    ProjectDetail *d = open(p);
    TodoListView *list = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->list();
    // Writes are refused only after the project and the to-do are saved and the page is open; any
    // earlier and the seeding itself would fail.
    blockOn(store().refuseWrites(QStringLiteral("disk full")));
    // A failed ASSERT returns from the test body at once. The guard lifts the refusal on that path
    // too, and does so before TearDown runs.
    const auto writable = qScopeGuard([&] { blockOn(store().allowWrites()); });
    list->tick(0);
    ASSERT_TRUE(
        waitFor([&] { return test::snackText(d) == QStringLiteral("Couldn't complete the to-do: disk full"); }));
    EXPECT_TRUE(list->todoModel()->completing.isEmpty());
    ASSERT_EQ(list->todoModel()->rowCount(), 1);
    EXPECT_EQ(list->todoModel()->item(0).todo.title, QStringLiteral("Ship it"));
    EXPECT_FALSE(list->todoModel()->item(0).todo.completedAt.has_value());
    EXPECT_GT(list->visualRect(list->todoModel()->index(0, 0)).height(), 0);
}

// A reorder whose save fails: the reason shows and the rows are back in their order.
TEST_F(ProjectPageTest, AMoveThatCannotBeSavedPutsTheRowsBack)
{
    const Project p = save({});
    addTodo(p, QStringLiteral("first"));
    addTodo(p, QStringLiteral("second"));
    ProjectDetail *d = open(p);
    TodoListView *list = d->findChild<ProjectTodosPanel *>(QStringLiteral("todosPanel"))->list();
    ASSERT_EQ(list->todoModel()->rowCount(), 2);
    blockOn(store().refuseWrites(QStringLiteral("disk full")));
    const auto writable = qScopeGuard([&] { blockOn(store().allowWrites()); });
    // An item view takes its mouse events on the viewport, and visualRect gives positions in the
    // viewport's coordinates. Both points are worked out before the press, while the rows are
    // still at rest.
    QWidget *port = list->viewport();
    const QPoint from = list->visualRect(list->todoModel()->index(0)).center() + QPoint(60, 0);
    const QPoint to = list->visualRect(list->todoModel()->index(1)).center() + QPoint(60, 0);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    // A first move of 12 pixels, just over Qt's default drag distance of 10, lets the drag begin
    // near the row that was pressed. The second move then carries it to the other row.
    QTest::mouseMove(port, from + QPoint(0, 12));
    QTest::mouseMove(port, to);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    ASSERT_TRUE(
        waitFor([&] { return test::snackText(d) == QStringLiteral("Couldn't save the new order: disk full"); }));
    // Had the move been kept, "second" would come first. The message alone does not prove the
    // rollback, so the model's order is checked as well.
    EXPECT_EQ(list->todoModel()->item(0).todo.title, QStringLiteral("first"));
    EXPECT_EQ(list->todoModel()->item(1).todo.title, QStringLiteral("second"));
}
