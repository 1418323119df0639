// Every one-click delete offers the same way back, driven through the real screens: "Deleted …"
// with Undo, still there after ten seconds with the pointer off it, replaced by the next delete's,
// and Undo brings back every row the delete took, and a project file's document, which stays on
// disk while the Undo is offered and goes once the message has gone unused.
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "services/error_log.h"
#include "support/case_name.h"
#include "ui/backlog/backlog_game_dialog.h"
#include "ui/backlog/book_edit_dialog.h"
#include "ui/backlog/films/film_editor.h"
#include "ui/editors/editor_frame.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/todo_dialog.h"
#include "ui/finances/debt_editor.h"
#include "ui/finances/entry_editor.h"
#include "ui/focus/focus_screen.h"
#include "ui/gaming/game_edit_dialog.h"
#include "ui/goals/goal_card.h"
#include "ui/goals/goals_screen.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_earlier.h"
#include "ui/journal/journal_screen.h"
#include "ui/kit/screen_binding.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/project_files_panel.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/reviews/review_panel.h"
#include "ui/screen_test.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/template_list.h"
#include "ui/settings/templates_card.h"
#include "ui/shots.h"
#include "ui/subscriptions/sub_editor.h"
#include "ui/tracking/tracking_test_util.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/undo_delete.h"
#include "ui/workout/routine_row.h"
#include "ui/workout/workout_screen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>

using namespace vexo;
using namespace vexo::test;

namespace {

// A Saturday. The journal case relies on it: one day back is Friday 13 March, the day its message
// and its query both name.
const QDate kToday(2026, 3, 14);

// Blocks until the store has answered, so a test can compare the number at once or poll it inside
// waitFor. The query is captured by copy, so the task doesn't depend on the caller's string.
qint64 countOf(const QString &query)
{
    return AppDb::instance().run([query](Sql &s) { return s.scalar(query).toLongLong(); }).result();
}

// The project file case writes its document here, and the tests build the same path again to see
// whether it is still on disk.
QString filesDir() { return AppDb::subDir(QStringLiteral("files")); }

// Where the case's screen or dialog lives, and what keeps it open.
struct Stage {
    // Not owned. A test sets it before calling a case's `remove`, which uses it as the parent of
    // the screen or dialog it opens.
    QWidget *host = nullptr;
    // Filled by the cases that delete from a screen or panel; the cases that go through
    // pressDelete leave it empty. What it holds has the host as parent, so it has to be reset
    // while the host is still alive.
    std::unique_ptr<QWidget> screen;
    // The coroutine of the dialog that pressDelete opened. It is kept here so that it can still be
    // asked for isReady() after the click.
    std::optional<QCoro::Task<>> running;
};

// One kind of delete. The test runs `seed` and expects `rows` to count `expected`, runs `remove`
// and expects 0, then presses Undo and expects `expected` again.
struct UndoCase {
    // Names the test, and is also compared as text to pick out the project file and the three
    // cases that are photographed. A renamed case has to be renamed there too.
    const char *name;
    // Stores the record with what belongs to it.
    std::function<void()> seed;
    // Opens the screen or editor over `stage.host` as the app does and presses its delete.
    std::function<void(Stage &stage)> remove;
    // Compared with the label's whole text, quotation marks included.
    QString message;
    // The rows the delete takes, counted.
    QString rows;
    // Must be above 0, since a count of 0 after the delete would otherwise prove nothing.
    qint64 expected;
};

// Opens the editor the task shows, waits for it and presses its "Delete".
void pressDelete(Stage &stage, QCoro::Task<> open)
{
    // Moved into the stage first, because the wait at the end of this helper asks the stage, not
    // the argument, whether the dialog has finished.
    stage.running.emplace(std::move(open));
    EditorFrame *dlg = nullptr;
    // The dialog is looked up again on each poll and must be visible, not just created, before it
    // gets a click. A failed ASSERT leaves this helper alone; the calling test goes on to its own
    // checks.
    ASSERT_TRUE(waitFor([&] { return (dlg = stage.host->findChild<EditorFrame *>()) && dlg->isVisible(); }));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    // The task is ready once the dialog's coroutine has run to its end, so this is also the check
    // that the delete closes the editor.
    ASSERT_TRUE(waitFor([&] { return stage.running->isReady(); })) << "the editor did not close after its delete";
}

// Runs a store operation to its end and hands back its value, so a case can be written as plain
// steps: save, take the id, save what refers to it.
template <typename T>
T stored(QCoro::Task<T> task)
{
    return blockOn(std::move(task));
}

// Shows `screen` over the stage's host, kept by the stage.
template <typename S>
S *showOnStage(Stage &stage, std::unique_ptr<S> screen)
{
    // Sized before it is shown, so the first layout already has the host's full width and height
    // and the buttons to click have room.
    screen->resize(stage.host->size());
    screen->show();
    // Taken before the move, which leaves `screen` empty. The caller gets the plain pointer to
    // work with while the stage keeps ownership.
    S *shown = screen.get();
    stage.screen = std::move(screen);
    return shown;
}

// The button whose tooltip is `tip` inside `root`, once it shows; null when it never did.
QToolButton *buttonTipped(QWidget *root, const QString &tip)
{
    // Searched afresh on each poll, since a screen may create its rows after it is shown. With
    // several matches the last visible one wins, as the loop doesn't stop at the first.
    QToolButton *found = nullptr;
    waitFor([&] {
        for (QToolButton *b : root->findChildren<QToolButton *>())
            if (b->toolTip() == tip && b->isVisible())
                found = b;
        return found != nullptr;
    });
    // The result of the wait is not looked at: a timeout shows as null here, which the caller has
    // to check.
    return found;
}

Project storedProject()
{
    // The id given by the save is put back into the copy, so callers can use `*p.id` for records
    // that belong to the project.
    Project p;
    p.name = QStringLiteral("Lantern");
    p.id = stored(ops::saveProject(AppDb::instance(), p));
    return p;
}

// Each row becomes a test of its own. The project file has to stay last, because a later test
// takes it with `kDeletes.last()`.
const QList<UndoCase> kDeletes = {
    {"todo",
     [] {
         Todo t;
         t.title = QStringLiteral("Buy milk");
         t.priority = TodoPriority::high;
         stored(ops::saveTodo(AppDb::instance(), t));
     },
     [](Stage &s) {
         // Read back from the store instead of reusing the seeded object, so the dialog gets the
         // record with its id and has a row to delete.
         const Todo t = stored(ops::openTodos(AppDb::instance())).first();
         pressDelete(s, showTodoDialog(s.host, t));
     },
     QStringLiteral("Deleted \"Buy milk\""), QStringLiteral("SELECT COUNT(*) FROM todos WHERE title = 'Buy milk'"), 1},
    {"note_with_pictures",
     [] {
         // Two lines of text, because the message names the note by its first line alone: "Lease",
         // without "renewal terms".
         Note n;
         n.text = QStringLiteral("Lease\nrenewal terms");
         // Just a path in the row; no picture is written to disk. The count matches on this name,
         // so a note that came back without its pictures would count 0 instead of 1.
         n.images = {QDir(AppDb::subDir(QStringLiteral("notes"))).filePath(QStringLiteral("1_scan.png"))};
         stored(ops::saveNote(AppDb::instance(), n));
     },
     [](Stage &s) {
         const Note n = stored(ops::notes(AppDb::instance())).first();
         pressDelete(s, showNoteDialog(s.host, n));
     },
     QStringLiteral("Deleted \"Lease\""), QStringLiteral("SELECT COUNT(*) FROM notes WHERE images LIKE '%1_scan.png%'"),
     1},
    {"reminder",
     [] {
         Reminder r;
         r.title = QStringLiteral("Call the dentist");
         // 16 March at 09:00, after the fixed clock's 14 March 21:00, so the reminder is not yet
         // due when its dialog opens.
         r.remindAt = QDateTime(kToday.addDays(2), QTime(9, 0));
         stored(ops::saveReminder(AppDb::instance(), r));
     },
     [](Stage &s) {
         const Reminder r = stored(ops::reminders(AppDb::instance(), true)).first();
         pressDelete(s, showReminderDialog(s.host, r));
     },
     QStringLiteral("Deleted \"Call the dentist\""), QStringLiteral("SELECT COUNT(*) FROM reminders"), 1},
    {"finance_entry_with_attachment",
     [] {
         FinEntry e;
         e.title = QStringLiteral("Rent");
         e.amount = 950;
         // The attachment is tied to the entry by this id. The count joins the two, 1 entry + 1
         // attachment = 2, so Undo has to bring the attachment back pointing at the entry, not
         // merely as a row.
         const qint64 id = stored(ops::saveFinEntry(AppDb::instance(), e));
         stored(ops::addAttachment(AppDb::instance(), QStringLiteral("fin_entry"), id, QStringLiteral("receipt.pdf"),
                                   QStringLiteral("receipt.pdf")));
     },
     [](Stage &s) {
         const FinEntry e = stored(ops::finEntries(AppDb::instance())).first();
         pressDelete(s, editFinEntry(s.host, e, std::nullopt, {}));
     },
     QStringLiteral("Deleted \"Rent\""),
     QStringLiteral(
         "SELECT (SELECT COUNT(*) FROM fin_entries) + (SELECT COUNT(*) FROM attachments a JOIN fin_entries e "
         "ON e.id = a.entityId WHERE a.entityType = 'fin_entry')"),
     2},
    {"subscription",
     [] {
         Subscription sub;
         sub.name = QStringLiteral("Music");
         sub.price = 9.99;
         stored(ops::saveSubscription(AppDb::instance(), sub));
     },
     [](Stage &s) {
         const Subscription sub = stored(ops::subscriptions(AppDb::instance())).first();
         pressDelete(s, editSubscription(s.host, sub));
     },
     QStringLiteral("Deleted \"Music\""), QStringLiteral("SELECT COUNT(*) FROM subscriptions"), 1},
    {"journal_day",
     [] {
         // Two earlier days, 13 and 12 March. The delete is aimed at the 13th and the query counts
         // that day only, so pressing the wrong card's button would leave the count at 1.
         for (int back : {1, 2}) {
             JournalEntry e(journalDayKey(kToday.addDays(-back)), QStringLiteral("day %1").arg(back));
             stored(ops::saveJournal(AppDb::instance(), e));
         }
     },
     [](Stage &s) {
         auto screen = std::make_unique<JournalScreen>(s.host);
         screen->resize(s.host->size());
         screen->show();
         // Taken before the move on the next line empties `screen`.
         JournalScreen *j = screen.get();
         s.screen = std::move(screen);
         JournalEarlier *earlier = j->findChild<JournalEarlier *>(QStringLiteral("earlier"));
         // Entries are loaded after the screen is shown. Waiting for both cards makes sure that
         // the first delete button found is not the 12th's, standing there alone for a moment.
         ASSERT_TRUE(waitFor([&] { return earlier->cardCount() == 2; }));
         settle();
         QToolButton *bin = nullptr;
         for (QToolButton *b : earlier->findChildren<QToolButton *>())
             if (b->toolTip() == QStringLiteral("Delete entry")) {
                 // Buttons come in the order of the widget tree, so the first match belongs to the
                 // top card. The expected message, "Friday 13 March", confirms that it was the
                 // right one.
                 bin = b;
                 break; // the newest: yesterday
             }
         ASSERT_NE(bin, nullptr);
         QTest::mouseClick(bin, Qt::LeftButton);
     },
     QStringLiteral("Deleted \"Friday 13 March\""),
     QStringLiteral("SELECT COUNT(*) FROM journal WHERE day = '2026-03-13'"), 1},
    {"milestone",
     [] {
         Goal g;
         g.title = QStringLiteral("Launch");
         // The goal is saved first because the milestone needs its id. The goal itself is not part
         // of the delete, so the query leaves it out.
         const qint64 id = stored(ops::saveGoal(AppDb::instance(), g));
         GoalMilestone m;
         m.goalId = id;
         m.title = QStringLiteral("Beta");
         stored(ops::saveMilestone(AppDb::instance(), m));
     },
     [](Stage &s) {
         auto screen = std::make_unique<GoalsScreen>(s.host);
         // Given before the screen is shown, so the maker is in place by the time the screen wants
         // a review panel.
         screen->setReviewPanelMaker([] { return new ReviewPanel; });
         screen->resize(s.host->size());
         screen->show();
         GoalsScreen *g = screen.get();
         s.screen = std::move(screen);
         GoalCard *card = nullptr;
         // The card appears once the goals are read, so its existence is polled; the assignment
         // inside the condition keeps the pointer for the steps below.
         ASSERT_TRUE(waitFor([&] { return (card = g->findChild<GoalCard *>()) != nullptr; }));
         // The milestone's delete button is reached through the opened card, so the card is
         // expanded and given time to settle before the button is looked up and clicked.
         card->setExpanded(true);
         settle();
         QToolButton *del = card->findChild<QToolButton *>(QStringLiteral("goalMilestoneDelete"));
         ASSERT_NE(del, nullptr);
         QTest::mouseClick(del, Qt::LeftButton);
     },
     QStringLiteral("Deleted \"Beta\""), QStringLiteral("SELECT COUNT(*) FROM goal_milestones"), 1},
    // A build with the to-do that names it: the to-do stays, and the Undo names the build again.
    {"build",
     [] {
         // The project comes first, then the build in it, then the to-do that names both, each
         // using the id of the one before. The count is 1 build + 1 to-do with a build = 2. After
         // the delete the to-do's buildId must be null for it to reach 0, though the to-do's row
         // stays.
         const Project p = storedProject();
         AppBuild b;
         b.projectId = *p.id;
         b.version = QStringLiteral("1.4.0");
         const qint64 id = stored(ops::saveBuild(AppDb::instance(), b));
         Todo t;
         t.title = QStringLiteral("Ship the fix");
         t.projectId = p.id;
         t.buildId = id;
         stored(ops::saveTodo(AppDb::instance(), t));
     },
     [](Stage &s) {
         const Project p = stored(ops::projects(AppDb::instance())).first();
         // The version is stored as "1.4.0"; the "v" in the expected "v1.4.0" is added for the
         // message.
         const AppBuild b = stored(ops::buildsFor(AppDb::instance(), *p.id)).first();
         pressDelete(s, showBuildDialog(s.host, b, p, {}, {}));
     },
     QStringLiteral("Deleted \"v1.4.0\""),
     QStringLiteral("SELECT (SELECT COUNT(*) FROM builds) + (SELECT COUNT(*) FROM todos WHERE buildId IS NOT NULL)"),
     2},
    {"book",
     [] {
         Book b;
         b.title = QStringLiteral("Dune");
         stored(ops::saveBook(AppDb::instance(), b));
     },
     [](Stage &s) {
         const Book b = stored(ops::books(AppDb::instance())).first();
         // This dialog's task yields a result, while pressDelete takes a task without one.
         // dropResult bridges the two; the film editor needs the same.
         pressDelete(s, dropResult(runModal(new BookEditDialog(s.host, b))));
     },
     QStringLiteral("Deleted \"Dune\""), QStringLiteral("SELECT COUNT(*) FROM books"), 1},
    {"film",
     [] {
         MediaItem m;
         m.name = QStringLiteral("Alien");
         stored(ops::saveMediaItem(AppDb::instance(), m));
     },
     [](Stage &s) {
         const MediaItem m = stored(ops::media(AppDb::instance())).first();
         pressDelete(s, dropResult(runFilmEditor(s.host, m)));
     },
     QStringLiteral("Deleted \"Alien\""), QStringLiteral("SELECT COUNT(*) FROM media"), 1},
    {"backlog_game",
     [] {
         BacklogGame g;
         g.name = QStringLiteral("Outer Wilds");
         stored(ops::saveBacklogGame(AppDb::instance(), g));
     },
     [](Stage &s) { pressDelete(s, editBacklogGame(s.host, stored(ops::backlog(AppDb::instance())).first())); },
     QStringLiteral("Deleted \"Outer Wilds\""), QStringLiteral("SELECT COUNT(*) FROM backlog"), 1},
    {"launcher",
     [] {
         Launcher l;
         l.name = QStringLiteral("Doom");
         l.target = QStringLiteral("/usr/games/doom");
         stored(ops::saveLauncher(AppDb::instance(), l));
     },
     [](Stage &s) { pressDelete(s, editGame(s.host, stored(ops::launchers(AppDb::instance())).first())); },
     QStringLiteral("Deleted \"Doom\""), QStringLiteral("SELECT COUNT(*) FROM launchers"), 1},
    {"debt",
     [] {
         DebtItem d;
         d.name = QStringLiteral("Car loan");
         d.original = 12000;
         d.remaining = 8000;
         stored(ops::saveDebt(AppDb::instance(), d));
     },
     [](Stage &s) { pressDelete(s, editFinDebt(s.host, stored(ops::debts(AppDb::instance())).first())); },
     QStringLiteral("Deleted \"Car loan\""), QStringLiteral("SELECT COUNT(*) FROM debts"), 1},
    {"focus_session",
     [] {
         FocusSession f(25);
         // Three hours before the fixed clock's 21:00, so the session lies in today's past and the
         // screen has it to list.
         f.startedAt = QDateTime(kToday, QTime(18, 0));
         f.label = QStringLiteral("Reading");
         stored(ops::saveFocusSession(AppDb::instance(), f));
     },
     [](Stage &s) {
         FocusScreen *screen = showOnStage(s, std::make_unique<FocusScreen>(s.host));
         // The session's button is found by its tooltip, so a change of that wording has to be
         // made here as well.
         QToolButton *del = buttonTipped(screen, QStringLiteral("Delete session"));
         ASSERT_NE(del, nullptr);
         QTest::mouseClick(del, Qt::LeftButton);
     },
     QStringLiteral("Deleted \"Reading\""), QStringLiteral("SELECT COUNT(*) FROM focus_sessions"), 1},
    {"routine_item",
     [] {
         Exercise e;
         e.name = QStringLiteral("Bench press");
         e.custom = true;
         RoutineItem i;
         // A routine item holds the exercise's id, not its name, so the exercise is saved first.
         // "Bench press" in the message therefore has to be looked up through it. The exercise is
         // not counted.
         i.exerciseId = stored(ops::saveExercise(AppDb::instance(), e));
         stored(ops::saveRoutineItem(AppDb::instance(), i));
     },
     [](Stage &s) {
         WorkoutScreen *screen = showOnStage(s, std::make_unique<WorkoutScreen>(s.host));
         // One row in the routine means the load has arrived, and makes `first()` below valid.
         ASSERT_TRUE(waitFor([&] { return screen->rows().size() == 1; }));
         QToolButton *del = screen->rows().first()->action(QStringLiteral("remove"));
         ASSERT_NE(del, nullptr);
         QTest::mouseClick(del, Qt::LeftButton);
     },
     QStringLiteral("Deleted \"Bench press\""), QStringLiteral("SELECT COUNT(*) FROM routine_items"), 1},
    {"template",
     [] {
         stored(ops::saveTemplate(AppDb::instance(), std::nullopt, QStringLiteral("Weekly review"),
                                  QStringLiteral("todos"), QStringLiteral("Inbox zero")));
     },
     [](Stage &s) {
         SettingsScreen *page = showOnStage(s, std::make_unique<SettingsScreen>(s.host));
         TemplatesCard *card = nullptr;
         ASSERT_TRUE(waitFor([&] { return (card = page->findChild<TemplatesCard *>()) && card->rows().size() == 1; }));
         // Sends the list's own signal instead of clicking: 0 is the index of the one template,
         // which the wait above has made sure is there.
         Q_EMIT card->list()->deleteRequested(0);
     },
     QStringLiteral("Deleted \"Weekly review\""), QStringLiteral("SELECT COUNT(*) FROM templates"), 1},
    {"project_file",
     [] {
         Project p;
         p.name = QStringLiteral("Pixel Forge");
         const qint64 id = stored(ops::saveProject(AppDb::instance(), p));
         // The name on disk, "1_Budget.xlsx", differs from the name shown, "Budget.xlsx". The
         // tests look for the first and the message quotes the second.
         const QString path = QDir(filesDir()).filePath(QStringLiteral("1_Budget.xlsx"));
         QFile f(path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         // Known contents, so that after Undo the document can be compared byte for byte and not
         // just found to exist.
         f.write("the sheet");
         f.close();
         stored(ops::addProjectFile(AppDb::instance(), id, QStringLiteral("Budget.xlsx"), path));
     },
     [](Stage &s) {
         const qint64 project = stored(ops::projects(AppDb::instance())).first().id.value_or(0);
         auto panel = std::make_unique<ProjectFilesPanel>(s.host);
         // The panel is used without its screen, so the test hands it the project and the files
         // that it shows.
         panel->setProject(project, QColor(0xFF3B82F6));
         panel->setFiles(stored(ops::projectFiles(AppDb::instance(), project)));
         panel->resize(600, 120);
         panel->show();
         // `value(0)` gives null when there are no chips, where indexing would be out of range;
         // the ASSERT below then reports it. Taken before the panel is moved into the stage.
         FileChip *chip = panel->chips().value(0);
         s.screen = std::move(panel);
         ASSERT_NE(chip, nullptr);
         settle();
         // The click is aimed at the middle of the chip's cross, as a click elsewhere on the chip
         // would not ask for a delete.
         QTest::mouseClick(chip, Qt::LeftButton, {}, chip->crossRect().center());
     },
     QStringLiteral("Deleted \"Budget.xlsx\""), QStringLiteral("SELECT COUNT(*) FROM project_files"), 1},
};

// Shared ground for the tests of the message: a fixed evening clock, the stage, and a way to find
// the message in the host's window.
class UndoMessage : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // 21:00 on kToday, so "yesterday" in the journal and the focus session at 18:00 mean the
        // same on whatever day the tests run.
        fixClock(QDateTime(kToday, QTime(21, 0)));
    }
    void TearDown() override
    {
        // The screen is a child of the host but is owned by the unique_ptr. If the host went first
        // it would delete the screen as its child, and the pointer would then delete it a second
        // time.
        m_stage.screen.reset();
        settle();
        ScreenTest::TearDown();
    }
    // Searches the whole top-level window, since the message belongs to the window and outlives
    // the dialog or screen whose delete raised it. Null before the host is set or while no message
    // is there.
    ActionSnack *snack() const { return m_stage.host ? m_stage.host->window()->findChild<ActionSnack *>() : nullptr; }
    Stage m_stage;
};

class OneClickDelete : public UndoMessage, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(OneClickDelete, OffersAnUndoThatStaysAndBringsEverythingBack)
{
    const UndoCase &c = GetParam();
    m_stage.host = hostWindow({1000, 760});
    ASSERT_NE(m_stage.host, nullptr);
    c.seed();
    // Shows that the seed worked. Without it a case that stored nothing would pass the wait for 0
    // below.
    ASSERT_EQ(countOf(c.rows), c.expected);
    const QString document = QDir(filesDir()).filePath(QStringLiteral("1_Budget.xlsx"));

    c.remove(m_stage);
    // Polled because the delete is written after the click returns.
    ASSERT_TRUE(waitFor([&] { return countOf(c.rows) == 0; })) << "nothing was deleted";
    ActionSnack *shown = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shown = snack()) && shown->isVisible(); })) << "no Undo was offered";
    EXPECT_EQ(shown->label()->text(), c.message);
    // Ten seconds with the pointer off it: still there, and the document still on disk.
    QPointer<ActionSnack> alive(shown);
    // Moves the message ten seconds on without the test waiting them out.
    shown->pass(10000);
    settle();
    // The QPointer turns null when the message is destroyed, so this has to be checked before the
    // pointer is used again.
    ASSERT_TRUE(alive) << "the Undo went within ten seconds";
    EXPECT_TRUE(alive->isVisible());
    // Ties the constant itself to the promise of ten seconds, beside the behaviour just tried.
    EXPECT_GE(kUndoLifeMs, 10000);
    if (QString::fromLatin1(c.name) == QLatin1String("project_file")) {
        EXPECT_TRUE(QFile::exists(document));
    }

    QTest::mouseClick(alive->findChild<QPushButton *>(QStringLiteral("snackAction")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return countOf(c.rows) == c.expected; })) << "Undo did not bring the rows back";
    // Once used, the message has to go, or Undo could be pressed a second time for rows that are
    // already back.
    EXPECT_TRUE(waitFor([&] { return !alive; }));
    // Undo has to take back the record of the delete too: rows restored with their tombstones left
    // behind would be stored and marked as deleted at once.
    EXPECT_EQ(countOf(QStringLiteral("SELECT COUNT(*) FROM tombstones")), 0);
    if (QString::fromLatin1(c.name) == QLatin1String("project_file")) {
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the sheet");
    }
}

// Makes one test per row of the table, so a new kind of delete is covered by adding a row.
INSTANTIATE_TEST_SUITE_P(Deletes, OneClickDelete, ::testing::ValuesIn(kDeletes), caseName);

// A project file's document goes from disk only once its Undo is gone unused: replaced by the
// next delete's, or ended by its time with the pointer off it.
TEST_F(UndoMessage, AProjectFileGoesFromDiskOnlyOnceItsUndoIsGone)
{
    const UndoCase &c = kDeletes.last();
    // Guards the choice above: a case appended after the project file would otherwise be tested
    // here without a document.
    ASSERT_EQ(QString::fromLatin1(c.name), QStringLiteral("project_file"));
    m_stage.host = hostWindow({1000, 760});
    ASSERT_NE(m_stage.host, nullptr);
    c.seed();
    const QString document = QDir(filesDir()).filePath(QStringLiteral("1_Budget.xlsx"));
    c.remove(m_stage);
    ActionSnack *shown = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shown = snack()) != nullptr; }));
    QPointer<ActionSnack> first(shown);
    // Another delete replaces it: the first Undo is gone, and the document with it.
    showUndo(m_stage.host, QStringLiteral("Dentist"), [] {});
    // Waited for before snack() is asked again, since with both messages in the window the lookup
    // could return the old one.
    ASSERT_TRUE(waitFor([&] { return !first; }));
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(document); })) << "the document stayed on disk";
    ActionSnack *second = snack();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->label()->text(), QStringLiteral("Deleted \"Dentist\""));
    QPointer<ActionSnack> last(second);
    // Passes the message's whole life in one step; with nobody pressing Undo, it has to end by
    // itself.
    second->pass(kUndoLifeMs);
    EXPECT_TRUE(waitFor([&] { return !last; })) << "the Undo never ended with the pointer off it";
}

// Pictures of the message after a to-do, a journal day and a project file delete:
//   VEXO_SHOTS_DIR=/tmp/shots build/test/tests/test_ui --gtest_filter='UndoShots.*'
class UndoShots : public WithShots<UndoMessage> {};

TEST_F(UndoShots, TheMessageAfterAToDoAJournalDayAndAProjectFileDelete)
{
    m_stage.host = hostWindow({1000, 760});
    ASSERT_NE(m_stage.host, nullptr);
    for (const char *name : {"todo", "journal_day", "project_file"}) {
        // The names are plain char pointers, so they are compared with qstrcmp; `==` would compare
        // addresses.
        const auto c = std::find_if(kDeletes.cbegin(), kDeletes.cend(),
                                    [&](const UndoCase &u) { return qstrcmp(u.name, name) == 0; });
        ASSERT_NE(c, kDeletes.cend());
        c->seed();
        c->remove(m_stage);
        // The previous round's message may still be showing, so the text is checked too, not just
        // that some message is visible.
        ASSERT_TRUE(waitFor([&] { return snack() && snack()->label()->text() == c->message && snack()->isVisible(); }));
        EXPECT_TRUE(shoot(m_stage.host->window(), QStringLiteral("undo-") + QString::fromLatin1(name), 150));
        // Removes the round's screen so that it doesn't show in the next picture. After the to-do,
        // which used a dialog, there is nothing to remove.
        m_stage.screen.reset();
    }
}

} // namespace
