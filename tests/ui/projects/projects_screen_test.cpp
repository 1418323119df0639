/*
 * Drives the projects screen as a user would, against a test store: clicks on chips, tiles, editor
 * buttons and messages, then looks at both the widgets and the stored rows. Most steps follow one
 * pattern: note the screen's applied() counter, make a change that writes, and wait until the
 * counter has moved, because the screen reloads after the write and not within it. Requests from
 * elsewhere in the program reach the screen through shared portals, which the fixture clears
 * around each test. The last tests measure the grid's geometry in narrow windows.
 */
#include "core/app_db.h"
#include "core/navigation.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "services/error_log.h"
#include "services/project_runner.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/theme.h"
#include "ui/projects/live_pill.h"
#include "ui/projects/project_detail.h"
#include "ui/projects/project_editor.h"
#include "ui/projects/project_grid.h"
#include "ui/projects/projects_screen.h"
#include "ui/projects/style_picker.h"
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/filter_chip.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vexo;
using test::snackText;
using test::waitFor;

// Owns one screen at a time. The pointer that open() returns is valid until the next open() or the
// end of the test.
class ProjectsScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The pending project request lives outside the screen, so one left by an earlier test
        // would open a page here unasked.
        portalNavProject().set(QVariant());
    }
    void TearDown() override
    {
        // The screen goes before the request is cleared and before the base class tears down, so
        // neither step can reach a live screen.
        m_screen.reset();
        portalNavProject().set(QVariant());
        RunnerPlatform::reset();
        ScreenTest::TearDown();
    }
    // Stores the project and returns it with the id the database gave, ready to be linked to
    // to-dos, notes and reminders.
    Project save(const QString &name, const QString &category = QStringLiteral("app"),
                 const QString &platform = QString(), ProjectStatus status = ProjectStatus::dev)
    {
        Project p;
        p.name = name;
        p.category = category;
        p.platform = platform;
        p.status = status;
        p.id = blockOn(ops::saveProject(store(), p));
        return p;
    }
    ProjectsScreen *open(int width = 1200, int height = 800)
    {
        // The new screen is built and loaded before the assignment destroys the previous one.
        // Settings and rows a test wants to see on the first load must be stored before this call.
        m_screen = showScreen<ProjectsScreen>(QSize(width, height), [](ProjectsScreen &s) { return s.loaded(); });
        // The list lays its tiles out on a timer of its own.
        ProjectGridView *g = m_screen->grid();
        // An empty model passes at once, since there is no tile to wait for. Otherwise the first
        // tile must have a real rectangle, or clicks aimed at card positions would miss.
        EXPECT_TRUE(waitFor(
            [&] { return g->gridModel()->rowCount() == 0 || !g->visualRect(g->gridModel()->index(0, 0)).isEmpty(); }));
        QTest::qWait(10);
        return m_screen.get();
    }
    // Waits for the reload that a write starts.
    void reloaded(int before)
    {
        // The count must be taken before the write. Taken after it, the reload might already be
        // included and the wait would run out.
        EXPECT_TRUE(waitFor([&] { return m_screen->applied() > before; }));
    }
    // Gives null when no editor appears in time, so callers assert on the result before using it.
    ProjectEditor *editor()
    {
        ProjectEditor *e = nullptr;
        // The search is repeated and its result kept by the assignment inside the condition,
        // because the editor may open some time after the call that asked for it.
        waitFor([&] { return (e = m_screen->window()->findChild<ProjectEditor *>()) != nullptr; });
        return e;
    }

    std::unique_ptr<ProjectsScreen> m_screen;
};

TEST_F(ProjectsScreenTest, AnEmptyDatabaseSaysNothingMatches)
{
    ProjectsScreen *s = open();
    EXPECT_FALSE(s->grid()->isVisible());
    // The message takes the place of the grid: one is hidden while the other is shown, both here
    // and when a filter matches nothing.
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("projectsEmpty"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("projectsEmpty"))->text(),
              QStringLiteral("Nothing matches this filter."));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("projectCounter"))->text(), QStringLiteral("0 of 0"));
    EXPECT_EQ(s->findChild<LivePill *>(QStringLiteral("livePill"))->text(), QStringLiteral("0 live"));
    EXPECT_EQ(s->cardStyle(), CardStyle::card);
    // All and the four seeded categories.
    EXPECT_EQ(s->categoryChips().size(), 5);
    EXPECT_TRUE(s->categoryChips()[0]->isSelected());
}

TEST_F(ProjectsScreenTest, FiltersCountAndKeepTheLivePillWhole)
{
    save(QStringLiteral("Alpha"), QStringLiteral("game"), QStringLiteral("Android \u00B7 Steam"), ProjectStatus::live);
    save(QStringLiteral("Beta"), QStringLiteral("app"), QStringLiteral("iOS"));
    save(QStringLiteral("Gamma"), QStringLiteral("tool"), QStringLiteral("PC, Mac / Linux | Web \u00B7 Steam"),
         ProjectStatus::live);
    ProjectsScreen *s = open();
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("projectCounter"))->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(s->findChild<LivePill *>(QStringLiteral("livePill"))->text(), QStringLiteral("2 live"));

    // The chip "Game" (value game) filters exactly; clicking it again keeps it.
    VFilterChip *game = s->categoryChips()[1];
    QTest::mouseClick(game, Qt::LeftButton);
    QTest::mouseClick(game, Qt::LeftButton);
    EXPECT_EQ(s->filter().category, QStringLiteral("game"));
    EXPECT_TRUE(game->isSelected());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("projectCounter"))->text(), QStringLiteral("1 of 3"));
    // The pill counts live projects over the whole list. Alpha alone passes the filter, yet Alpha
    // and Gamma are both live.
    EXPECT_EQ(s->findChild<LivePill *>(QStringLiteral("livePill"))->text(), QStringLiteral("2 live"));
    // Set directly, as the chip carries the lower-case value. The capital makes it a different
    // category, which no project has.
    s->setCategoryFilter(QStringLiteral("Game"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("projectCounter"))->text(), QStringLiteral("0 of 3"));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("projectsEmpty"))->isVisible());
    // Chip 0 is "All". The category has to be cleared before the platform checks below, or it
    // would still hold back every project.
    QTest::mouseClick(s->categoryChips()[0], Qt::LeftButton);
    EXPECT_FALSE(s->filter().category.has_value());

    // Platforms: every tag once, sorted by codes; "steam" matches "Steam" in any case.
    QStringList items;
    for (int i = 0; i < s->findChild<QComboBox *>(QStringLiteral("platformFilter"))->count(); ++i)
        items << s->findChild<QComboBox *>(QStringLiteral("platformFilter"))->itemText(i);
    // Steam comes from Alpha and Gamma but appears once. The leading entry stands for no filter,
    // and "iOS" is last because its first letter is lower case.
    EXPECT_EQ(items, (QStringList{"All platforms", "Android", "Linux", "Mac", "PC", "Steam", "Web", "iOS"}));
    s->setPlatformFilter(QStringLiteral("steam"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("projectCounter"))->text(), QStringLiteral("2 of 3"));
    EXPECT_EQ(s->grid()->gridModel()->rowCount(), 2);
}

TEST_F(ProjectsScreenTest, TheStoredStyleIsReadAndAChoiceIsStored)
{
    struct Case {
        const char *stored;
        CardStyle want;
    };
    // Two names that are known and two that are not: "grid" and the empty text must open as card.
    // The squared case is last, so the click further down makes a real change of style.
    for (const Case c : {Case{"spotlight", CardStyle::spotlight}, Case{"grid", CardStyle::card},
                         Case{"", CardStyle::card}, Case{"squared", CardStyle::squared}}) {
        // Stored before open(), because the screen takes its style from the load.
        test::storeText(projects::kCardStyle, QString::fromLatin1(c.stored));
        ProjectsScreen *s = open();
        EXPECT_EQ(s->cardStyle(), c.want) << c.stored;
        // The screen, the picker and the grid each report a style, and all three must agree after
        // the load.
        EXPECT_EQ(s->findChild<StylePicker *>(QStringLiteral("stylePicker"))->styleChoice(), c.want) << c.stored;
        EXPECT_EQ(s->grid()->cardStyle(), c.want) << c.stored;
    }
    ProjectsScreen *s = open(900);
    const int before = s->applied();
    // The picker is one widget with several segments, so the click needs the centre of the wanted
    // segment and not of the widget.
    QTest::mouseClick(
        s->findChild<StylePicker *>(QStringLiteral("stylePicker")), Qt::LeftButton, {},
        s->findChild<StylePicker *>(QStringLiteral("stylePicker"))->segmentRect(CardStyle::spotlight).center());
    // Checked before waiting: the choice shows at once and does not depend on the write having
    // finished.
    EXPECT_EQ(s->cardStyle(), CardStyle::spotlight);
    reloaded(before); // the write reloads the view, which keeps the choice
    EXPECT_EQ(s->cardStyle(), CardStyle::spotlight);
    EXPECT_EQ(test::storedText(projects::kCardStyle), QStringLiteral("spotlight"));
    // Tiles: as many columns as fit, none wider than the style's maximum.
    EXPECT_LE(s->grid()->tileSize().width(), 315);
    EXPECT_EQ(s->grid()->tileSize().height(), 190);
}

TEST_F(ProjectsScreenTest, ANavigationRequestWaitsForItsProjectAndIgnoresFilters)
{
    const Project a = save(QStringLiteral("Alpha"), QStringLiteral("game"));
    // Foretells the id of the next project to be saved. The assertion after that save confirms the
    // guess, since the rest of the test rests on it.
    portalNavProject().set(*a.id + 1); // not there yet
    ProjectsScreen *s = open();
    EXPECT_FALSE(s->selectedId().has_value());
    // A request whose project is not in the snapshot stays pending, so that a later reload can
    // still meet it.
    EXPECT_EQ(portalNavProject().value().toLongLong(), *a.id + 1);
    // With this filter Beta has no tile in the grid, which shows that the request looks through
    // all projects and not through the filtered ones.
    s->setCategoryFilter(QStringLiteral("game"));
    const int before = s->applied();
    const Project b = save(QStringLiteral("Beta"), QStringLiteral("app")); // filtered out, yet opened
    ASSERT_EQ(*b.id, *a.id + 1);
    reloaded(before);
    EXPECT_EQ(s->selectedId(), b.id);
    EXPECT_TRUE(s->showingDetail());
    // A request is used up once it has opened its project. Left in place, it would open the page
    // again on the next reload.
    EXPECT_TRUE(portalNavProject().value().isNull());
    EXPECT_EQ(s->findChild<ProjectDetail *>(QStringLiteral("detailPage"))->project().name, QStringLiteral("Beta"));

    // A request while the section is shown opens at once.
    QTest::mouseClick(s->findChild<ProjectDetail *>(QStringLiteral("detailPage"))
                          ->findChild<GlyphButton *>(QStringLiteral("detailBack")),
                      Qt::LeftButton);
    EXPECT_FALSE(s->showingDetail());
    // Alpha is already in the snapshot, so no wait is needed between the request and the check.
    requestProject(*a.id);
    EXPECT_EQ(s->selectedId(), a.id);
    EXPECT_TRUE(portalNavProject().value().isNull());
}

// No question before the delete; the Undo message brings the project back with its to-dos and notes.
TEST_F(ProjectsScreenTest, DeletingTheShownProjectReturnsToTheGridAndUndoBringsItAllBack)
{
    const Project a = save(QStringLiteral("Alpha"));
    Todo t;
    t.title = QStringLiteral("Ship");
    t.projectId = a.id;
    const qint64 todo = blockOn(ops::saveTodo(store(), t));
    Note n;
    n.text = QStringLiteral("Plan");
    n.projectId = a.id;
    const qint64 note = blockOn(ops::saveNote(store(), n));
    Reminder r;
    r.title = QStringLiteral("Send the build");
    r.projectId = a.id;
    r.remindAt = Clock::current().addSecs(-60); // due: the reminder service would fire it now
    const qint64 reminder = blockOn(ops::saveReminder(store(), r));
    // Asks the store and not the screen which reminders are due. A missing id becomes 0, which
    // fails the comparisons below instead of reading an empty optional.
    const auto firing = [&] {
        QList<qint64> ids;
        for (const Reminder &due : blockOn(ops::reminderssToFire(store(), Clock::current())))
            ids << due.id.value_or(0);
        return ids;
    };
    // Shows that the reminder is due before the delete. Without this, an empty list afterwards
    // would prove nothing.
    ASSERT_EQ(firing(), QList<qint64>{reminder});
    ProjectsScreen *s = open();
    s->select(a.id);
    EXPECT_TRUE(s->showingDetail());
    // Started without waiting for it to finish, because the test itself has to press the button in
    // the editor that this opens.
    runLogged(s->editProject(a));
    ProjectEditor *e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    const int before = s->applied();
    QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    reloaded(before);
    // The page closes in its own time, so the return to the grid is waited for separately from the
    // reload.
    EXPECT_TRUE(waitFor([&] { return !s->showingDetail(); }));
    EXPECT_TRUE(blockOn(ops::projects(store())).isEmpty());
    EXPECT_TRUE(blockOn(ops::notes(store(), a.id)).isEmpty());
    EXPECT_TRUE(firing().isEmpty()); // its reminder went with it and no longer fires

    ActionSnack *snack = nullptr;
    // The message belongs to the window and not to the screen, so the search starts there.
    ASSERT_TRUE(waitFor([&] { return (snack = s->window()->findChild<ActionSnack *>()) != nullptr; }));
    EXPECT_EQ(snack->label()->text(), QStringLiteral("Deleted \"Alpha\""));
    // As every delete's: still offered after ten seconds with the pointer off it.
    QPointer<ActionSnack> alive(snack);
    // Moves the message's own time on by 10000 ms without a real wait. The short wait after it
    // lets a deletion, had one been queued, take place.
    snack->pass(10000);
    QTest::qWait(50);
    ASSERT_TRUE(alive);
    QTest::mouseClick(snack->findChild<QPushButton *>(QStringLiteral("snackAction")), Qt::LeftButton);
    // Undo writes in the background, so the store is asked repeatedly until the project is there.
    ASSERT_TRUE(waitFor([&] { return blockOn(ops::projects(store())).size() == 1; }));
    // The project must return under its old id, because its to-dos, note and reminder are found
    // through that id. They too are compared by id, so fresh copies would not pass.
    EXPECT_EQ(blockOn(ops::projects(store())).first().id, a.id);
    const QList<Todo> todos = blockOn(ops::openTodos(store(), a.id));
    ASSERT_EQ(todos.size(), 1);
    EXPECT_EQ(todos.first().id, todo);
    const QList<Note> notes = blockOn(ops::notes(store(), a.id));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().id, note);
    // The reminder is back and due again, as the clock still stands past its moment.
    EXPECT_EQ(firing(), QList<qint64>{reminder});
    // The screen learns of the undo by a reload, which can come later than the row in the store.
    EXPECT_TRUE(waitFor([&] { return s->snapshot().find(*a.id) != nullptr; }));
}

TEST_F(ProjectsScreenTest, CardsCountLinkAndRun)
{
    Project p = save(QStringLiteral("Alpha"), QStringLiteral("third_party"), QStringLiteral("A, B, C, D, E"));
    // Has a run type and a repository link but no local folder. The first two give its card two
    // buttons, and the missing folder makes the run fail in a known way.
    Project mobile;
    mobile.name = QStringLiteral("Phone");
    mobile.runType = RunType::flutterMobile;
    mobile.repoUrl = QStringLiteral("https://example.org/r");
    blockOn(ops::saveProject(store(), mobile));
    for (int i = 0; i < 2; ++i) {
        Todo t;
        t.title = QStringLiteral("t");
        t.projectId = p.id;
        blockOn(ops::saveTodo(store(), t));
    }
    ProjectsScreen *s = open();
    ProjectGridModel *m = s->grid()->gridModel();
    ASSERT_EQ(m->rowCount(), 2);
    const CardData alpha = m->cardAt(0);
    EXPECT_EQ(alpha.openCount, 2);
    EXPECT_EQ(openCountText(alpha.openCount), QStringLiteral("2 open to-dos"));
    EXPECT_EQ(alpha.categoryLabel, QStringLiteral("Third Party"));
    // The project has five tags, but a card shows the first three in their written order.
    EXPECT_EQ(cardPlatformTags(*alpha.project), (QStringList{"A", "B", "C"}));
    // Alpha has no link and no run type set, so there is nothing to put a button on.
    EXPECT_TRUE(cardButtons(CardStyle::card, s->grid()->cardRect(0), alpha).isEmpty());
    const auto buttons = cardButtons(CardStyle::card, s->grid()->cardRect(1), m->cardAt(1));
    // The run button comes first and the link second. The click below relies on that order.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons[0].run);
    EXPECT_EQ(buttons[0].tooltip, QStringLiteral("Simulate"));
    EXPECT_EQ(buttons[1].tooltip, QStringLiteral("GitHub"));
    // The same project gets no buttons in the squared style, so the style decides as well as the
    // data.
    EXPECT_TRUE(cardButtons(CardStyle::squared, s->grid()->cardRect(1), m->cardAt(1)).isEmpty());

    // A click on the run button runs the project (here: with no folder, a failure on err).
    QSignalSpy runs(s->grid(), &ProjectGridView::runClicked);
    // Item views take mouse events on their viewport, and the button rectangles are in its
    // coordinates, so the click is sent there and not to the grid.
    QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, buttons[0].rect.center().toPoint());
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(waitFor([&] {
        return snackText(s) == QStringLiteral("Project folder not found. Set the Local folder in project edit.");
    }));
    // Direct children alone are searched, so a label of the same name deeper in the window is not
    // mistaken for the message. The last one found is taken for its colour.
    const auto labels = s->window()->findChildren<QLabel *>(QStringLiteral("vexoSnack"), Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(labels.last()->styleSheet().contains(cssColor(Vexo::err)));

    // Raised meanwhile, the next message waits for the one shown.
    s->openLink(QStringLiteral("HTTP://x"));
    EXPECT_EQ(snackText(s), QStringLiteral("Project folder not found. Set the Local folder in project edit."));
    // The limit is longer here because the first message has to run its full time before this one
    // is shown. The text also shows that the address is repeated as given, capitals included.
    EXPECT_TRUE(waitFor([&] { return snackText(s) == QStringLiteral("Could not open: Not found: HTTP://x"); }, 8000));

    // A click elsewhere on the card opens the project's page.
    QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->cardRect(0).center().toPoint());
    EXPECT_EQ(s->selectedId(), p.id);
}

TEST_F(ProjectsScreenTest, TheEditorRefusesABlankNameAndGivesNewProjectsTheirDefaults)
{
    ProjectsScreen *s = open();
    // Stands for the program's "add" command: the screen watches this counter and opens an empty
    // editor when it moves.
    portalAddTick().advance();
    ProjectEditor *e = editor();
    ASSERT_NE(e, nullptr);
    // A project that is not stored yet has nothing to delete, so the button is not even created.
    EXPECT_EQ(e->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(e->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add"));
    EXPECT_FALSE(e->findChild<QWidget *>(QStringLiteral("runTargetBox"))->isVisible());
    // Blanks alone count as no name. The editor must stay open and write nothing.
    e->field(ProjectEditor::Field::name)->setText(QStringLiteral("   "));
    QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    // Gives a save that was wrongly started time to close the editor or reach the store before
    // both are checked.
    QTest::qWait(50);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(blockOn(ops::projects(store())).isEmpty());

    e->field(ProjectEditor::Field::name)->setText(QStringLiteral("  Rocket  "));
    e->field(ProjectEditor::Field::platform)->setText(QStringLiteral(" Android "));
    e->setRunType(RunType::webServer);
    // isVisibleTo asks whether the box would show inside the editor, so the answer depends on the
    // run type and not on whether the window itself is on screen.
    EXPECT_TRUE(e->findChild<QWidget *>(QStringLiteral("runTargetBox"))->isVisibleTo(e));
    EXPECT_EQ(e->runTargetLabel()->text(),
              QStringLiteral("Address to open (optional \u2014 defaults to http://localhost:3000)"));
    EXPECT_EQ(e->runHelp()->text(), QStringLiteral("Runs npm start in the Local folder, then opens the address."));
    // Blanks at both ends are cut on saving, as they are for the name and the platform above.
    e->findChild<QLineEdit *>(QStringLiteral("runTarget"))->setText(QStringLiteral(" http://localhost:8080 "));
    e->setRunType(RunType::none); // hidden, still saved
    EXPECT_FALSE(e->findChild<QWidget *>(QStringLiteral("runTargetBox"))->isVisibleTo(e));
    const int before = s->applied();
    QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    reloaded(before);
    const QList<Project> all = blockOn(ops::projects(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].name, QStringLiteral("Rocket"));
    EXPECT_EQ(all[0].platform, QStringLiteral("Android"));
    // From here on these are mostly values the test never entered: status, category, colour and
    // order are what the editor gives a new project.
    EXPECT_EQ(all[0].status, ProjectStatus::dev);
    EXPECT_EQ(all[0].category, QStringLiteral("app"));
    EXPECT_EQ(all[0].colorValue, 0xFF9D4EDD);
    EXPECT_EQ(all[0].sortOrder, 0);
    EXPECT_EQ(all[0].runType, RunType::none);
    EXPECT_EQ(all[0].runTarget, QStringLiteral("http://localhost:8080"));
}

TEST_F(ProjectsScreenTest, EditingKeepsAnUnknownCategoryAndChoosesAnIcon)
{
    // "hardware" is not in the seeded vocabulary, so the editor's category box has no entry for
    // it.
    Project p = save(QStringLiteral("Odd"), QStringLiteral("hardware"));
    p.colorValue = 0xFF112233;
    p.sortOrder = 4;
    // The id is already set, so this updates the same row. The colour and order are unusual on
    // purpose, to show later that an edit carries over what the editor was not asked to change.
    blockOn(ops::saveProject(store(), p));
    ProjectsScreen *s = open();
    QTemporaryDir pics;
    const QString picture = QDir(pics.path()).filePath(QStringLiteral("my logo.png"));
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(picture));
    // The picker is a shared function that can be replaced. The old one is kept and put back at
    // the end, because the replacement refers to a local path and must not outlive the test.
    const auto systemPicker = ProjectEditor::imagePicker();
    ProjectEditor::imagePicker() = [&](QWidget *) { return picture; };

    runLogged(s->editProject(s->snapshot().projects[0]));
    ProjectEditor *e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Save"));
    EXPECT_EQ(e->findChild<QComboBox *>(QStringLiteral("categoryBox"))->currentData().toString(),
              QStringLiteral("game")); // the first tag is shown
    EXPECT_EQ(e->iconButton()->text(), QStringLiteral("Choose icon"));
    QTest::mouseClick(e->iconButton(), Qt::LeftButton);
    // The button's click does not deliver the path at once, so the test waits until the editor has
    // one.
    EXPECT_TRUE(waitFor([&] { return !e->iconPath().isEmpty(); }));
    EXPECT_EQ(e->iconButton()->text(), QStringLiteral("Change icon"));
    // The path lies in the program's own icon folder and not in the temporary one, so the project
    // does not depend on the picture the user picked.
    EXPECT_TRUE(e->iconPath().startsWith(AppDb::subDir(QStringLiteral("icons"))));
    const QString icon = e->iconPath();
    const int before = s->applied();
    QTest::mouseClick(e->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    reloaded(before);
    const Project saved = blockOn(ops::projects(store()))[0];
    // The box showed "game", but nobody chose it. What is saved is the stored category, so merely
    // opening and saving does not move a project.
    EXPECT_EQ(saved.category, QStringLiteral("hardware"));
    EXPECT_EQ(saved.colorValue, 0xFF112233);
    EXPECT_EQ(saved.sortOrder, 4);
    EXPECT_EQ(saved.iconPath, icon);
    EXPECT_TRUE(QFileInfo(saved.iconPath).isFile());
    ProjectEditor::imagePicker() = systemPicker;
}

TEST_F(ProjectsScreenTest, HoverLiftsTheTileUnderThePointer)
{
    save(QStringLiteral("Alpha"));
    save(QStringLiteral("Beta"));
    ProjectsScreen *s = open();
    ProjectGridView *g = s->grid();
    QTest::mouseMove(g->viewport(), g->cardRect(1).center().toPoint());
    // The hovered row changes with the mouse event itself, while the lift of the tile grows over
    // time and has to be waited for.
    EXPECT_EQ(g->hoveredRow(), 1);
    EXPECT_TRUE(waitFor([&] { return g->hoverOf(1) >= 1.0; }, 2000));
    QTest::mouseMove(g->viewport(), g->cardRect(0).center().toPoint());
    EXPECT_EQ(g->hoveredRow(), 0);
    // The tile that was left must sink back to exactly 0 while the other one rises, so each row
    // keeps its own progress.
    EXPECT_TRUE(waitFor([&] { return g->hoverOf(1) == 0.0; }, 2000));
}

TEST_F(ProjectsScreenTest, ANarrowWindowFillsEveryColumnThatFits)
{
    // Spotlight tiles in a narrow window: two columns fit, and two are shown side by side.
    test::storeText(projects::kCardStyle, QStringLiteral("spotlight"));
    for (int i = 0; i < 12; ++i) // enough to need the scroll bar
        save(QStringLiteral("P%1").arg(i));
    // 420 is below the screen's narrowest: the list is then exactly as wide as two cells want.
    for (const int width : {420, 480, 560, 700}) {
        ProjectsScreen *s = open(width, 760);
        ProjectGridView *g = s->grid();
        auto *m = g->gridModel();
        EXPECT_GE(g->columns(), 2) << width;
        // The list lays out again a moment after a resize; then the first row holds every column.
        const int last = g->columns() - 1;
        // Equal top edges mean that the tile of the last column stands in the first row and has
        // not wrapped to the next one.
        EXPECT_TRUE(waitFor([&] {
            return g->visualRect(m->index(last, 0)).top() == g->visualRect(m->index(0, 0)).top();
        })) << width;
        // The last tile must end within 40 pixels of the right edge, so no wide strip is left
        // empty. The check after it keeps tiles from being stretched beyond their limit to achieve
        // that.
        EXPECT_GT(g->visualRect(m->index(g->columns() - 1, 0)).right(), g->viewport()->width() - 40) << width;
        EXPECT_LE(g->tileSize().width(), 315) << width;
    }
}

// Every width near two columns' worth: the first row holds as many tiles as the grid has columns.
TEST_F(ProjectsScreenTest, TheFirstRowHoldsEveryColumnAtEveryWidth)
{
    test::storeText(projects::kCardStyle, QStringLiteral("spotlight"));
    for (int i = 0; i < 12; ++i)
        save(QStringLiteral("P%1").arg(i));
    // One screen is resized over and over instead of reopened, so every step has to lay out again
    // from the state the step before left.
    ProjectsScreen *s = open(420, 760);
    ProjectGridView *g = s->grid();
    auto *m = g->gridModel();
    // Steps of three pixels from 420 to 720 give 101 widths, close enough together to land near
    // the points where the column count changes.
    for (int width = 420; width <= 720; width += 3) {
        s->resize(width, 760);
        // Delivers the resize before the column count is read. A count from the old width would
        // make the test look at the wrong tile.
        QCoreApplication::processEvents();
        const int last = g->columns() - 1;
        EXPECT_TRUE(waitFor(
            [&] { return g->visualRect(m->index(last, 0)).top() == g->visualRect(m->index(0, 0)).top(); }, 1000))
            << width << " columns " << g->columns();
    }
}
