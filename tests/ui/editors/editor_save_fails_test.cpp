// Every record editor and small input dialog against a store whose next write fails: the dialog
// must stay open, say why in its error line, keep every value typed, and close once a second
// save goes through. Editors with a Delete do the same for a failed delete.
#include "core/app_db.h"
#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/ops/section_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/testing/fail_next_write.h"
#include "services/error_log.h"
#include "services/lock_service.h"
#include "support/case_name.h"
#include "ui/backlog/backlog_game_dialog.h"
#include "ui/backlog/book_edit_dialog.h"
#include "ui/backlog/films/film_editor.h"
#include "ui/cooking/recipe_editor.h"
#include "ui/dashboard/blocks/clock_block.h"
#include "ui/dashboard/blocks/media_block.h"
#include "ui/dashboard/blocks/quote_block.h"
#include "ui/editors/editor_frame.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/quick_capture.h"
#include "ui/editors/text_prompt.h"
#include "ui/editors/todo_dialog.h"
#include "ui/events/event_dialog.h"
#include "ui/finances/budgets_dialog.h"
#include "ui/finances/debt_editor.h"
#include "ui/finances/entry_editor.h"
#include "ui/finances/profile_editor.h"
#include "ui/finances/savings_dialog.h"
#include "ui/focus/focus_log_dialog.h"
#include "ui/focus/focus_profiles_dialog.h"
#include "ui/gaming/game_edit_dialog.h"
#include "ui/gaming/scan_dirs_dialog.h"
#include "ui/goals/goal_dialog.h"
#include "ui/habits/habit_dialog.h"
#include "ui/inventory/inventory_editor.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/build_task_dialog.h"
#include "ui/projects/new_file_dialog.h"
#include "ui/projects/project_editor.h"
#include "ui/projects/project_files.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/screen_test.h"
#include "ui/settings/gcal_feed_dialog.h"
#include "ui/settings/passcode_dialog.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/settings/time_pick_dialog.h"
#include "ui/shots.h"
#include "ui/subscriptions/sub_editor.h"
#include "ui/workout/copy_day_dialog.h"
#include "ui/workout/exercise_editor.h"
#include "ui/workout/routine_dialog.h"
#include "ui/workout/set_logger.h"
#include "ui/workout/weight_dialogs.h"
#include "ui/workout/workout_screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <functional>
#include <optional>

using namespace vexo;

namespace {

// One field to fill and what to type into it. The same text is compared with the field after the
// failed save, so it must be written exactly as the widget shows it: "29,50" has to come back with
// its comma, not as 29.50.
struct Typed {
    // Must match exactly, and must be found on an editable widget: "noteText" and "Folder" are
    // both looked up by findField, which tries the two kinds of name on each widget. With two
    // fields of one name the first found gets the text.
    QString field; // accessible name, else object name
    QString text;
};

// One way to open a dialog and what to expect of it. The last two members default to empty
// functions, so a row may stop after the message; both are tested for emptiness before being
// called.
struct EditorCase {
    // Also ends the file name of the screenshot, so it must be unique in the table.
    // EditorCloseAsks picks its pictured cases by this name, and renaming one of those without
    // changing that list silently drops its picture.
    const char *name;
    // Opens the editor over `host` the way the app does (after storing what it edits).
    std::function<QCoro::Task<>(QWidget *host)> open;
    // Typed in this order. The values must be ones the dialog accepts, because both suites go on
    // to a save that has to succeed. An empty list means the dialog has no text to fill, and
    // EditorCloseAsks then skips the case.
    QList<Typed> typed;
    // Compared as a whole: the dialog's own words, a colon and the text of kFailure, as in "Could
    // not save the note: disk I/O error".
    QString message; // the error line after the failed save
    // What writes, for a dialog whose primary button does not (none: a click on the primary button).
    std::function<void(EditorFrame *)> press = {};
    // What must survive beside the typed text (none: the typed text alone).
    std::function<bool(EditorFrame *)> kept = {};
};

// The reason handed to the store for the write that fails. The expected messages in both tables
// repeat it literally, so changing it here means changing it there.
const QString kFailure = QStringLiteral("disk I/O error");

// Searches every descendant of `root`, which must not be null, and returns the first editable
// widget whose accessible or object name matches, or null. The type check keeps out a label or
// container that bears the same name as its field; typing into one of those would change nothing.
QWidget *findField(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const bool editable = qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
                              qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                              qobject_cast<QTimeEdit *>(w);
        if (editable && (w->accessibleName() == name || w->objectName() == name))
            return w;
    }
    return nullptr;
}

// Reads the text the user sees, by widget type. A null widget fails every cast and gives an empty
// string, so a field that disappeared shows up in the tests as a mismatch with the typed text and
// not as a crash.
QString textOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLineEdit *>(w))
        return l->text();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *t = qobject_cast<QTimeEdit *>(w))
        return t->text();
    return {};
}

// Empties a field before typing, since editors opened on a stored record come filled: without it
// "New title" would be mixed with "Old title". A time edit and a combo box without an edit line
// pass through untouched, so there the keys themselves must replace the value, as "19:30" does
// over 17:00.
void clearField(QWidget *w)
{
    if (auto *l = qobject_cast<QLineEdit *>(w))
        l->clear();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->clear();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->clear();
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        c->clearEditText();
}

// Runs a store task to its end before returning its result. The `open` functions use it for their
// setup, so those records are in the store, with their ids known, before the editor opens and
// before a test arms the failing write.
template <typename T>
T stored(QCoro::Task<T> task)
{
    return blockOn(std::move(task));
}

// The id comes from the save's return value and is put into the returned copy; without it an
// editor would have no stored record to refer to. The other stored… helpers work the same way, and
// each call saves another record.
Exercise storedExercise()
{
    Exercise e;
    e.name = QStringLiteral("Curl");
    e.muscles = {QStringLiteral("biceps")};
    e.custom = true;
    e.id = stored(ops::saveExercise(AppDb::instance(), e));
    return e;
}

// The workout section inside `host`, with its first load applied (its dialogs read the section).
WorkoutScreen *loadedWorkout(QWidget *host)
{
    auto *screen = new WorkoutScreen(host);
    screen->show();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer. On a timeout the failure is recorded and the screen is
    // still handed back.
    EXPECT_TRUE(test::waitFor([screen] { return screen->applied() > 0; }));
    return screen;
}

// Stored records for the editors that change one.
InventoryItem storedItem()
{
    InventoryItem it;
    it.name = QStringLiteral("Blue LP");
    it.id = stored(ops::saveInventoryItem(AppDb::instance(), it));
    return it;
}

Recipe storedRecipe()
{
    // Carries one ingredient, 200 of flour, so that there is something to overwrite: the
    // recipe_edit case types 250 and "buckwheat flour" into the Qty and Ingredient fields.
    Recipe r;
    r.title = QStringLiteral("Pancakes");
    Ingredient flour;
    flour.q = 200;
    flour.n = QStringLiteral("flour");
    r.ingredients << flour;
    r.id = stored(ops::saveRecipe(AppDb::instance(), r));
    return r;
}

Book storedBook()
{
    Book b;
    b.title = QStringLiteral("Dune");
    b.id = stored(ops::saveBook(AppDb::instance(), b));
    return b;
}

MediaItem storedSeries()
{
    // The type shows in the editor's wording: the delete case for this record expects "Could not
    // delete the series", while the new film case expects "the movie".
    MediaItem m;
    m.name = QStringLiteral("Severance");
    m.type = QStringLiteral("Series");
    m.id = stored(ops::saveMediaItem(AppDb::instance(), m));
    return m;
}

BacklogGame storedBacklogGame()
{
    BacklogGame g;
    g.name = QStringLiteral("Outer Wilds");
    g.id = stored(ops::saveBacklogGame(AppDb::instance(), g));
    return g;
}

Project storedProject()
{
    // Builds, build tasks and project files refer to a project by id, so their cases store one
    // first.
    Project p;
    p.name = QStringLiteral("Lantern");
    p.id = stored(ops::saveProject(AppDb::instance(), p));
    return p;
}

// Answers in place of the system's folder chooser, which a test could not operate. It gives the
// same path each time and ignores its parent widget.
QString pickNewGames(QWidget *) { return QStringLiteral("/games/new"); }

// The folder list, its picker answering one new folder while it is open.
QCoro::Task<> scanDirs(QWidget *host, QStringList dirs)
{
    // folderPicker() gives access to one shared, replaceable function. `auto` makes a copy here; a
    // reference would follow the next assignment, and the last line would then put the test's
    // picker back instead of the system's.
    const auto system = ScanDirsDialog::folderPicker();
    ScanDirsDialog::folderPicker() = pickNewGames;
    co_await runModal(new ScanDirsDialog(host, std::move(dirs)));
    // Reached only when the dialog has closed, so the replaced picker is in force for the failed
    // press on Add as well as for the repeated one.
    ScanDirsDialog::folderPicker() = system;
}

// The target is a plain path, which the delete case for games overwrites with another before it
// presses Delete.
Launcher storedLauncher()
{
    Launcher l;
    l.name = QStringLiteral("Doom");
    l.target = QStringLiteral("/usr/games/doom");
    l.id = stored(ops::saveLauncher(AppDb::instance(), l));
    return l;
}

// The rows feed both EditorSaveFails and EditorCloseAsks, so a new row gets both checks. The table
// is built at program start, before any test runs: only the bodies of the functions run later, so
// anything that needs the store or a widget must stay inside them. The closing suite calls `open`
// several times in one test, so it must be repeatable.
const QList<EditorCase> kEditors = {
    {"todo_new",
     [](QWidget *host) { return showTodoDialog(host); },
     {{QStringLiteral("What needs doing?"), QStringLiteral("Renew the passport")}},
     QStringLiteral("Could not save the to-do: disk I/O error")},
    {"todo_edit",
     [](QWidget *host) {
         // Stored with another title than the one typed, so that a form falling back to the stored
         // record after the failure would show "Old title" and fail the comparison.
         Todo t;
         t.title = QStringLiteral("Old title");
         t.id = stored(ops::saveTodo(AppDb::instance(), t));
         return showTodoDialog(host, t);
     },
     {{QStringLiteral("What needs doing?"), QStringLiteral("New title")}},
     QStringLiteral("Could not save the to-do: disk I/O error")},
    {"note_new",
     [](QWidget *host) { return showNoteDialog(host); },
     {{QStringLiteral("noteText"), QStringLiteral("Groceries: milk and eggs")},
      {QStringLiteral("Folder"), QStringLiteral("Home")}},
     QStringLiteral("Could not save the note: disk I/O error")},
    {"project_new",
     [](QWidget *host) { return dropResult(editProject(host, std::nullopt, {})); },
     {{QStringLiteral("Name"), QStringLiteral("Lantern")},
      {QStringLiteral("Tagline"), QStringLiteral("A lamp for the night")},
      {QStringLiteral("Website URL"), QStringLiteral("https://lantern.example")}},
     QStringLiteral("Could not save the project: disk I/O error")},
    {"build_new",
     [](QWidget *host) { return showBuildDialog(host, std::nullopt, storedProject(), {}, {}); },
     {{QStringLiteral("Version"), QStringLiteral("2.1.0")},
      {QStringLiteral("Build #"), QStringLiteral("42")},
      {QStringLiteral("Platform"), QStringLiteral("Android")}},
     QStringLiteral("Could not save the build: disk I/O error")},
    {"event_new",
     [](QWidget *host) { return showEventDialog(host); },
     {{QStringLiteral("Event title"), QStringLiteral("Concert")},
      {QStringLiteral("Location / booking link (optional)"), QStringLiteral("Main hall")},
      {QStringLiteral("Notes (optional)"), QStringLiteral("Bring earplugs")}},
     QStringLiteral("Could not save the event: disk I/O error")},
    {"goal_new",
     [](QWidget *host) {
         // The day is a fixed one, so what this case passes in does not depend on the date of the
         // run.
         return dropResult(runModal(new GoalDialog(host, GoalsSnapshot(), std::nullopt, QDate(2026, 3, 2))));
     },
     {{QStringLiteral("goalTitle"), QStringLiteral("Run a marathon")}},
     QStringLiteral("Could not save the goal: disk I/O error")},
    {"habit_edit",
     [](QWidget *host) {
         // The editor opens on a stored "Walk", and the case types "Walk the dog": the longer text
         // appears alone only because the field is cleared first.
         Habit h;
         h.name = QStringLiteral("Walk");
         h.id = stored(ops::saveHabit(AppDb::instance(), h));
         return dropResult(runModal(new HabitDialog(host, h)));
     },
     {{QStringLiteral("Name"), QStringLiteral("Walk the dog")}},
     QStringLiteral("Could not save the habit: disk I/O error")},
    {"focus_log_time",
     [](QWidget *host) { return dropResult(runModal(new FocusLogDialog(host, {}, std::nullopt))); },
     {{QStringLiteral("Minutes"), QStringLiteral("25")}},
     QStringLiteral("Could not log the time: disk I/O error")},
    {"debt_new",
     [](QWidget *host) { return editFinDebt(host, std::nullopt); },
     {{QStringLiteral("Name (e.g. DUO student loan)"), QStringLiteral("Car loan")},
      {Money::label(QStringLiteral("Borrowed")), QStringLiteral("12000")},
      {Money::label(QStringLiteral("Still owed")), QStringLiteral("8000.5")},
      {QStringLiteral("Interest % / yr"), QStringLiteral("3.9")}},
     QStringLiteral("Could not save the debt: disk I/O error")},
    {"savings",
     [](QWidget *host) { return editFinSavings(host, 100); },
     {{Money::label(QStringLiteral("Amount")), QStringLiteral("2500.75")}},
     QStringLiteral("Could not save the savings balance: disk I/O error")},
    {"house",
     [](QWidget *host) { return editFinHouse(host, 0, 0, 0); },
     {{Money::label(QStringLiteral("Bought for")), QStringLiteral("300000")},
      {Money::label(QStringLiteral("Mortgage paid off")), QStringLiteral("45000")},
      {Money::label(QStringLiteral("Worth today (estimate)")), QStringLiteral("350000")}},
     QStringLiteral("Could not save the house: disk I/O error")},
    {"budgets",
     [](QWidget *host) {
         // The category names passed in are also the field names: each one listed in this call can
         // be found and typed into, so the two lists in this row must agree.
         return editFinBudgets(host, {}, {QStringLiteral("Groceries"), QStringLiteral("Travel")});
     },
     {{QStringLiteral("Groceries"), QStringLiteral("400")}, {QStringLiteral("Travel"), QStringLiteral("150.5")}},
     QStringLiteral("Could not save the budgets: disk I/O error")},
    {"subscription_new",
     [](QWidget *host) { return editSubscription(host, std::nullopt); },
     {{QStringLiteral("Name"), QStringLiteral("Music service")},
      {Money::label(QStringLiteral("Price per cycle")), QStringLiteral("10.99")},
      {QStringLiteral("Notes"), QStringLiteral("family plan")}},
     QStringLiteral("Could not save the subscription: disk I/O error")},
    {"template_new",
     [](QWidget *host) { return dropResult(runModal(new TemplateEditorDialog(host, {}))); },
     {{QStringLiteral("Name"), QStringLiteral("Week start")}, {QStringLiteral("Body"), QStringLiteral("- [ ] Plan")}},
     QStringLiteral("Could not save the template: disk I/O error")},
    {"calendar_feed_new",
     [](QWidget *host) { return dropResult(runModal(new GcalFeedDialog(host, std::nullopt))); },
     {{QStringLiteral("Name"), QStringLiteral("Trips")},
      {QStringLiteral("Private iCal URL"), QStringLiteral("https://calendar.example/basic.ics")}},
     QStringLiteral("Could not save the calendar: disk I/O error")},
    {"text_prompt",
     [](QWidget *host) {
         // The label doubles as the field's name in `typed`, and `failure` is the first half of
         // the expected message. The prompt writes nothing that is known here; the write that can
         // fail is the one in the callback.
         TextPromptSetup setup;
         setup.title = QStringLiteral("Rename");
         setup.label = QStringLiteral("Label");
         setup.failure = QStringLiteral("Could not rename the option");
         // Saves the typed label as a to-do simply to have a real store write. Its error has to
         // travel through the returned task to the prompt, which joins it to `failure` and stays
         // open.
         return dropResult(promptText(host, setup, [](QString label) {
             Todo t;
             t.title = std::move(label);
             return dropResult(ops::saveTodo(AppDb::instance(), t));
         }));
     },
     {{QStringLiteral("Label"), QStringLiteral("Driving")}},
     QStringLiteral("Could not rename the option: disk I/O error")},
    {"inventory_new",
     [](QWidget *host) { return dropResult(runInventoryEditor(host, std::nullopt)); },
     {{QStringLiteral("Name"), QStringLiteral("Blue LP")},
      {QStringLiteral("Category"), QStringLiteral("Vinyl")},
      {Money::label(QStringLiteral("Price (asking/current)")), QStringLiteral("29,50")},
      {Money::label(QStringLiteral("Bought for")), QStringLiteral("25")},
      {Money::label(QStringLiteral("Sold for (empty = not sold)")), QStringLiteral("40.00")},
      {QStringLiteral("Where to buy (URL)"), QStringLiteral("https://shop.example/lp")},
      {QStringLiteral("Notes"), QStringLiteral("first press")}},
     QStringLiteral("Could not save the item: disk I/O error")},
    {"recipe_edit",
     [](QWidget *host) { return dropResult(runRecipeEditor(host, storedRecipe())); },
     {{QStringLiteral("Title"), QStringLiteral("Crepes")},
      {QStringLiteral("Category"), QStringLiteral("Breakfast")},
      {QStringLiteral("Minutes"), QStringLiteral("25")},
      {QStringLiteral("Qty"), QStringLiteral("250")},
      {QStringLiteral("Ingredient"), QStringLiteral("buckwheat flour")},
      {QStringLiteral("kcal"), QStringLiteral("850")},
      {QStringLiteral("P g"), QStringLiteral("30,5")},
      {QStringLiteral("C g"), QStringLiteral("170")},
      {QStringLiteral("F g"), QStringLiteral("8")},
      {QStringLiteral("Steps \u2014 one per line"), QStringLiteral("Whisk")}},
     QStringLiteral("Could not save the recipe: disk I/O error")},
    {"book_edit",
     [](QWidget *host) { return dropResult(runModal(new BookEditDialog(host, storedBook()))); },
     {{QStringLiteral("bookTitle"), QStringLiteral("Dune Messiah")},
      {QStringLiteral("bookAuthor"), QStringLiteral("Frank Herbert")},
      {QStringLiteral("bookPagesRead"), QStringLiteral("120")},
      {QStringLiteral("bookPages"), QStringLiteral("336")},
      {QStringLiteral("bookNotes"), QStringLiteral("the second one")}},
     QStringLiteral("Could not save the book: disk I/O error")},
    {"film_new",
     [](QWidget *host) { return dropResult(runFilmEditor(host, std::nullopt)); },
     {{QStringLiteral("filmName"), QStringLiteral("Alien")},
      {QStringLiteral("filmPlatform"), QStringLiteral("Cinema")},
      {QStringLiteral("filmGenre"), QStringLiteral("Horror")},
      {QStringLiteral("filmYear"), QStringLiteral("2026")},
      {QStringLiteral("filmNotes"), QStringLiteral("director's cut")}},
     QStringLiteral("Could not save the movie: disk I/O error")},
    {"backlog_game_new",
     [](QWidget *host) { return editBacklogGame(host, std::nullopt); },
     {{QStringLiteral("backlogField0"), QStringLiteral("Outer Wilds")},
      {QStringLiteral("backlogField1"), QStringLiteral("Mobius Digital")},
      {QStringLiteral("backlogField2"), QStringLiteral("22")},
      {QStringLiteral("backlogField3"), QStringLiteral("Adventure, Space")},
      {QStringLiteral("backlogField4"), QStringLiteral("PC")},
      {QStringLiteral("backlogField5"), QStringLiteral("Steam")},
      {QStringLiteral("backlogField6"), QStringLiteral("2025")},
      {QStringLiteral("backlogNotes"), QStringLiteral("the supernova")}},
     QStringLiteral("Could not save the game: disk I/O error")},
    {"game_new",
     [](QWidget *host) { return editGame(host, std::nullopt); },
     {{QStringLiteral("gameName"), QStringLiteral("Doom")},
      {QStringLiteral("gameTarget"), QStringLiteral("steam://rungameid/2280")}},
     QStringLiteral("Could not save the game: disk I/O error")},
    // The profile list has no field of its own: what must survive is the list, saved as a whole.
    {"focus_profiles",
     [](QWidget *host) {
         // Saved first and then read back, so the dialog is given the profiles as the store
         // returns them and not the object built here.
         stored(FocusService::saveProfiles({FocusBlockProfile(QStringLiteral("Deep"), {QStringLiteral("notes")})}));
         QList<FocusProfilePtr> list;
         // The dialog takes shared pointers, so each loaded profile is copied into one of its own;
         // the temporary list from the load is gone after the loop.
         for (const FocusBlockProfile &p : stored(FocusService::loadProfiles()))
             list << std::make_shared<FocusBlockProfile>(p);
         return dropResult(runModal(new FocusProfilesDialog(host, FocusService::instance(), list)));
     },
     {},
     QStringLiteral("Could not save the profiles: disk I/O error")},
    {"exercise_edit",
     [](QWidget *host) {
         // The exercise is stored before loadedWorkout creates the section. In the opposite order
         // the section's first load could have finished without it, and the dialog reads that
         // section.
         const Exercise e = storedExercise();
         return dropResult(runModal(new ExerciseEditor(loadedWorkout(host), e)));
     },
     {{QStringLiteral("Name"), QStringLiteral("Hammer curl")}},
     QStringLiteral("Could not save the exercise: disk I/O error")},
    {"routine_item_edit",
     [](QWidget *host) {
         RoutineItem item;
         // A routine item refers to its exercise by id, so the exercise must exist first.
         // Dereferencing the optional is valid because storedExercise fills it from the save.
         item.exerciseId = *storedExercise().id;
         item.id = stored(ops::saveRoutineItem(AppDb::instance(), item));
         return dropResult(runModal(new RoutineDialog(loadedWorkout(host), item)));
     },
     {{QStringLiteral("count"), QStringLiteral("12")}, {QStringLiteral("kg"), QStringLiteral("22.5")}},
     QStringLiteral("Could not save the routine: disk I/O error")},
    {"set_logger",
     [](QWidget *host) {
         return dropResult(showSetLogger(host, QStringLiteral("2026-12-14"), storedExercise(), {}, 10, 3));
     },
     {{QStringLiteral("count"), QStringLiteral("8")}, {QStringLiteral("kg"), QStringLiteral("30")}},
     QStringLiteral("Could not save the sets: disk I/O error")},
    {"weight_today",
     [](QWidget *host) {
         return editKg(host, storedExercise(), QStringLiteral("2026-12-14"), std::nullopt, std::nullopt);
     },
     {{QStringLiteral("kgToday"), QStringLiteral("62.5")}},
     QStringLiteral("Could not save the weight: disk I/O error")},
    // The chosen days are what must survive; the dialog has no text field.
    {"copy_day",
     [](QWidget *host) {
         // The tests can only type and press, so the day is chosen here, before the dialog runs.
         // Then the click on the primary button has a day to copy to.
         auto *dlg = new CopyDayDialog(host, 1);
         dlg->toggle(3);
         return dropResult(runModal(dlg));
     },
     {},
     QStringLiteral("Could not copy the routine: disk I/O error")},
    {"finance_entry_new",
     [](QWidget *host) { return editFinEntry(host, std::nullopt, std::nullopt, {}); },
     {{QStringLiteral("Title"), QStringLiteral("Rent")},
      {QStringLiteral("Amount"), QStringLiteral("950.5")},
      {QStringLiteral("Category"), QStringLiteral("Housing")},
      {QStringLiteral("Notes (optional)"), QStringLiteral("March")}},
     QStringLiteral("Could not save the entry: disk I/O error")},
    {"business_new",
     [](QWidget *host) { return editFinProfile(host, std::nullopt, std::nullopt); },
     {{QStringLiteral("Business name"), QStringLiteral("Acme Studio")}},
     QStringLiteral("Could not save the business: disk I/O error")},
    {"passcode",
     [](QWidget *host) {
         // "4711" has four characters, exactly the least that the hint asks for. A shorter code
         // would be refused as "Too short" without a write, and the armed failure would stay
         // unused.
         return dropResult(
             PasscodeDialog::ask(host,
                                 {QStringLiteral("Choose a passcode"), QStringLiteral("At least 4 characters."),
                                  QStringLiteral("Could not turn the lock on"), QStringLiteral("Too short")},
                                 [](QString code) { return LockService::instance().enable(std::move(code)); }));
     },
     {{QStringLiteral("Passcode"), QStringLiteral("4711")}},
     QStringLiteral("Could not turn the lock on: disk I/O error")},
    {"reminder_new",
     [](QWidget *host) { return showReminderDialog(host); },
     {{QStringLiteral("reminderTitle"), QStringLiteral("Call the bank")}},
     QStringLiteral("Could not save the reminder: disk I/O error")},
    {"quick_capture",
     [](QWidget *host) { return showQuickCapture(host); },
     {{QStringLiteral("captureField"), QStringLiteral("buy stamps")}},
     QStringLiteral("Could not save the note: disk I/O error")},
    {"build_task",
     [](QWidget *host) {
         // Built in the order of the references: a project, then a build with that project's id,
         // then the dialog on the stored build.
         AppBuild b;
         b.projectId = *storedProject().id;
         b.version = QStringLiteral("2.0");
         b.id = stored(ops::saveBuild(AppDb::instance(), b));
         return showBuildTaskDialog(host, b);
     },
     {{QStringLiteral("buildTaskField"), QStringLiteral("Fix the crash")}},
     QStringLiteral("Could not add the task: disk I/O error")},
    // Create's own words stand as they are.
    {"new_file",
     [](QWidget *host) {
         // Kept as a plain number and captured by value, because the callback runs when the user
         // confirms, long after this function has returned. Capturing it by reference would leave
         // it dangling.
         const qint64 id = *storedProject().id;
         return dropResult(askNewFile(host, QStringLiteral("New document"), [id](QString typed) {
             return createProjectFile(id, std::move(typed), NewFileKind::document);
         }));
     },
     {{QStringLiteral("File name"), QStringLiteral("Plan")}},
     QStringLiteral("disk I/O error")},
    // Each added folder is written at once; a failed one leaves the list as it was.
    {"scan_dirs",
     [](QWidget *host) { return scanDirs(host, {QStringLiteral("/games/old")}); },
     {},
     QStringLiteral("Could not save the folder list: disk I/O error"),
     [](EditorFrame *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("scanDirsAdd"))->click(); },
     [](EditorFrame *dlg) {
         // The cast relies on this row having opened a ScanDirsDialog. The picker has answered
         // "/games/new" by then, so finding only "/games/old" shows that the folder was not added
         // to the list when its write failed.
         return static_cast<ScanDirsDialog *>(dlg)->dirs() == QStringList{QStringLiteral("/games/old")};
     }},
    // Preferences written from a dialog: a section's daily window and the dashboard blocks' own.
    {"section_window_end",
     [](QWidget *host) {
         // The picker starts at 17:00 and the case types 19:30, so the callback gets QTime(19, 30)
         // and stores a window from 18:00 to 19:30. The starting value lies before the window's
         // start, and the typed one after it.
         return dropResult(pickDayTime(host, QStringLiteral("Until"), QTime(17, 0), [](QTime end) {
             SectionRule rule;
             rule.enabled = true;
             rule.from = DayTime{18, 0};
             rule.to = DayTime{end.hour(), end.minute()};
             return ops::saveSectionRule(AppDb::instance(), PortalSection::events, rule);
         }));
     },
     {{QStringLiteral("Until"), QStringLiteral("19:30")}},
     QStringLiteral("Could not save the window: disk I/O error")},
    {"dashboard_clocks",
     [](QWidget *host) { return (new ClockBlock(host))->edit(); },
     {{QStringLiteral("World clocks"), QStringLiteral("Asia/Tokyo|Tokyo")}},
     QStringLiteral("Could not save the clocks: disk I/O error")},
    {"dashboard_quotes",
     [](QWidget *host) { return (new QuoteBlock(host))->edit(); },
     {{QStringLiteral("Quotes"), QStringLiteral("Stay hungry|Steve Jobs")}},
     QStringLiteral("Could not save the quotes: disk I/O error")},
    {"dashboard_add_movie",
     [](QWidget *host) { return (new MediaBlock(host))->quickAdd(QStringLiteral("Movie")); },
     {{QStringLiteral("Movie title"), QStringLiteral("Alien")}},
     QStringLiteral("Could not add the movie: disk I/O error")},
};

// The fixture already has ScreenTest as its base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second test base class.
class EditorSaveFails : public test::ScreenTest, public ::testing::WithParamInterface<EditorCase> {};

// Opens the editor, types, makes the next write fail and presses save, then checks the dialog. The
// same press is made again without a fault, which proves that the failure left the dialog usable
// and not merely visible.
TEST_P(EditorSaveFails, StaysOpenWithTheMessageAndEveryTypedValue)
{
    const EditorCase &c = GetParam();
    QWidget *host = hostWindow();
    ASSERT_NE(host, nullptr);
    // Holds the editor's coroutine for the whole test. It is still suspended while the dialog is
    // open, and its becoming ready is how the test learns that the dialog has closed.
    std::optional<QCoro::Task<>> running;
    running.emplace(c.open(host));
    EditorFrame *found = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        found = host->findChild<EditorFrame *>();
        return found && found->isVisible();
    })) << "the editor never opened";
    // Turns null when the dialog is deleted. If the failed save closes it after all, the waits
    // below see that instead of reading a dead pointer.
    QPointer<EditorFrame> dlg(found);

    // Sends real key events and not setText, so the dialog's own handling of input takes part. A
    // missing field ends the test here, before anything is saved.
    for (const Typed &t : c.typed) {
        QWidget *f = findField(dlg, t.field);
        ASSERT_NE(f, nullptr) << "no field " << t.field.toStdString();
        clearField(f);
        QTest::keyClicks(f, t.text);
    }
    // Armed only after the setup has been stored, the editor opened and the fields filled.
    // Earlier, one of those steps could write and use up the failure meant for the save.
    test::failNextWriteWhenIdle(kFailure, 10);
    ASSERT_NE(dlg->primaryButton(), nullptr);
    // Kept as one action because it is done twice: the retry must be the same gesture as the
    // failed attempt. A mouse click has no effect on a disabled button, so it also depends on the
    // button being enabled.
    const auto press = [&] {
        if (c.press)
            c.press(dlg);
        else
            QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    };
    press();
    // Ends on either outcome, the dialog gone or a message shown, so a wrongly closed dialog is
    // reported at once by the next line and not by a timeout.
    ASSERT_TRUE(test::waitFor([&] { return !dlg || !dlg->errorText().isEmpty(); }));

    // Must be fatal, since everything after it uses the dialog.
    ASSERT_TRUE(dlg) << "the dialog closed on a failed write";
    EXPECT_TRUE(dlg->isVisible());
    // If the fault is still waiting, the message came from somewhere before the store, for
    // instance from a refused value, and the case has not tested a failed write at all.
    EXPECT_FALSE(faults::nextWriteFails()) << "the save never reached the store";
    EXPECT_EQ(dlg->errorText(), c.message);
    // The fields are looked up again by name, so the check also holds if the dialog has rebuilt
    // its form since the typing.
    for (const Typed &t : c.typed)
        EXPECT_EQ(textOf(findField(dlg, t.field)), t.text) << t.field.toStdString();
    if (c.kept)
        EXPECT_TRUE(c.kept(dlg));
    EXPECT_TRUE(dlg->primaryButton()->isEnabled()) << "still busy after the failure";
    // Taken before the retry, while the message is still on the card, and only when a folder for
    // pictures has been set.
    if (!test::shotsDir().isEmpty())
        test::shoot(dlg, QStringLiteral("editor_failed_") + QString::fromLatin1(c.name));

    // The store is well again: the same click saves and closes (a dialog that writes as it goes
    // clears its message and closes with its primary button).
    press();
    // For these dialogs the second press only writes. The wait requires both an idle dialog and an
    // empty message, so the closing click is not sent while that write is still running.
    if (c.press) {
        ASSERT_TRUE(test::waitFor([&] { return !dlg->isBusy() && dlg->errorText().isEmpty(); }));
        QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    }
    // Waits for the task and not just for the card to vanish, so whatever the opening function
    // does after its dialog, such as scanDirs putting the system picker back, is done as well.
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); })) << "the dialog did not close after a save";
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorSaveFails, ::testing::ValuesIn(kEditors), test::caseName);

// A failed delete keeps the editor open with its message and what was typed; the same click
// deletes once the store is well.
struct DeleteCase {
    const char *name;
    // Stores a record and opens its editor over `host` the way the app does.
    std::function<QCoro::Task<>(QWidget *host)> open;
    // One edit made before Delete is pressed. It must survive the failed delete, and it is not
    // saved by the successful one, which removes the record.
    Typed typed;
    QString message;
    // Counts the records of this kind in the store itself. The test expects exactly 1 and then 0,
    // so `open` may store only one, and none may be there before the test.
    std::function<qsizetype()> storedCount;
};

// In each row the helper that stores the record and the list that is counted must be of the same
// kind: storedBook goes with ops::books, storedSeries with ops::media. A mismatch would make the
// counts meaningless.
const QList<DeleteCase> kDeletes = {
    {"inventory",
     [](QWidget *host) { return dropResult(runInventoryEditor(host, storedItem())); },
     {QStringLiteral("Notes"), QStringLiteral("first press")},
     QStringLiteral("Could not delete the item: disk I/O error"),
     [] { return stored(ops::inventory(AppDb::instance())).size(); }},
    {"recipe",
     [](QWidget *host) { return dropResult(runRecipeEditor(host, storedRecipe())); },
     {QStringLiteral("Title"), QStringLiteral("Crepes")},
     QStringLiteral("Could not delete the recipe: disk I/O error"),
     [] { return stored(ops::recipes(AppDb::instance())).size(); }},
    {"book",
     [](QWidget *host) { return dropResult(runModal(new BookEditDialog(host, storedBook()))); },
     {QStringLiteral("bookAuthor"), QStringLiteral("Frank Herbert")},
     QStringLiteral("Could not delete the book: disk I/O error"),
     [] { return stored(ops::books(AppDb::instance())).size(); }},
    {"series",
     [](QWidget *host) { return dropResult(runFilmEditor(host, storedSeries())); },
     {QStringLiteral("filmPlatform"), QStringLiteral("Apple TV")},
     QStringLiteral("Could not delete the series: disk I/O error"),
     [] { return stored(ops::media(AppDb::instance())).size(); }},
    {"backlog_game",
     [](QWidget *host) { return editBacklogGame(host, storedBacklogGame()); },
     {QStringLiteral("backlogField1"), QStringLiteral("Mobius Digital")},
     QStringLiteral("Could not delete the game: disk I/O error"),
     [] { return stored(ops::backlog(AppDb::instance())).size(); }},
    {"game",
     [](QWidget *host) { return editGame(host, storedLauncher()); },
     {QStringLiteral("gameTarget"), QStringLiteral("/opt/doom/doom")},
     QStringLiteral("Could not delete the game: disk I/O error"),
     [] { return stored(ops::launchers(AppDb::instance())).size(); }},
};

class RecordEditorDeleteFails : public test::ScreenTest, public ::testing::WithParamInterface<DeleteCase> {};

// Follows the failed save test, with Delete in place of the primary button and the number of
// stored records as an extra witness. No confirmation is answered on the way: a single click on
// Delete has to reach the store.
TEST_P(RecordEditorDeleteFails, StaysOpenWithTheMessageAndWhatWasTyped)
{
    const DeleteCase &c = GetParam();
    QWidget *host = hostWindow();
    ASSERT_NE(host, nullptr);
    std::optional<QCoro::Task<>> running;
    running.emplace(c.open(host));
    EditorFrame *found = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        found = host->findChild<EditorFrame *>();
        return found && found->isVisible();
    })) << "the editor never opened";
    // Guards against the editor being deleted by a delete that wrongly counts as done; the wait
    // after the click tests this pointer first.
    QPointer<EditorFrame> dlg(found);
    QWidget *f = findField(dlg, c.typed.field);
    ASSERT_NE(f, nullptr) << "no field " << c.typed.field.toStdString();
    clearField(f);
    QTest::keyClicks(f, c.typed.text);

    // The record was stored inside `open`, so arming the fault here leaves that write alone and
    // hits the delete.
    test::failNextWriteWhenIdle(kFailure, 10);
    // The button is found by its object name. Without this check an editor lacking the button
    // would pass a null widget to the click.
    ASSERT_NE(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !dlg || !dlg->errorText().isEmpty(); }));

    ASSERT_TRUE(dlg) << "the dialog closed on a failed delete";
    EXPECT_TRUE(dlg->isVisible());
    // A fault that was not used up means that the click did not lead to a write, whatever the
    // error line says.
    EXPECT_FALSE(faults::nextWriteFails()) << "the delete never reached the store";
    EXPECT_EQ(dlg->errorText(), c.message);
    EXPECT_EQ(textOf(findField(dlg, c.typed.field)), c.typed.text);
    // The record is still in the store, so the message is true and the second click has something
    // left to delete.
    EXPECT_EQ(c.storedCount(), 1);
    EXPECT_TRUE(dlg->findChild<QPushButton *>(QStringLiteral("delete"))->isEnabled()) << "still busy after the failure";

    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("delete")), Qt::LeftButton);
    // The count below is only meaningful once the editor's task has finished; read earlier, it
    // could still see the record.
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); })) << "the dialog did not close after a delete";
    EXPECT_EQ(c.storedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Editors, RecordEditorDeleteFails, ::testing::ValuesIn(kDeletes), test::caseName);

} // namespace

namespace {

// The "Save changes?" card over `over`, once it shows; null when it never did.
QWidget *closeQuestion()
{
    // The result is carried by `found`, so the return value of the wait can be ignored. A visible
    // card is returned as soon as it is seen, but a null answer takes the whole limit of 3000,
    // which makes every check that no question appeared a slow one.
    QWidget *found = nullptr;
    test::waitFor(
        [&] {
            // The card is a window of its own, so it is searched among the top level widgets and
            // not below the host. The visibility test leaves out a card that was answered but not
            // yet deleted.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("saveChangesDialog") && w->isVisible())
                    found = w;
            return found != nullptr;
        },
        3000);
    return found;
}

void answer(QWidget *question, const QString &button)
{
    // Adds a failure without stopping the test; the caller goes on to its own check of what the
    // answer should have done.
    if (!test::pressAndWaitGone(question, button))
        ADD_FAILURE() << "no button " << button.toStdString() << ", or the question stayed";
}

// How the user closes an editor without its own buttons.
enum class CloseBy { escape, pressBeside, windowClose };

// Each way acts on the frame itself and none goes through its buttons. The function does not wait
// for a result: the caller looks for the question or for the end of the task.
void closeBy(EditorFrame *dlg, CloseBy how)
{
    switch (how) {
    case CloseBy::escape:
        QTest::keyClick(dlg, Qt::Key_Escape);
        break;
    case CloseBy::pressBeside:
        // The point is in the frame's own coordinates, close to its top left corner. It counts as
        // beside the card only as long as the frame is larger than the card and leaves that corner
        // free.
        QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(4, 4));
        break;
    case CloseBy::windowClose:
        // Sends the frame a close event, as closing the window would. The returned bool is not
        // needed, because an editor holding typed text is expected to refuse and ask.
        dlg->close();
        break;
    }
}

class EditorCloseAsks : public test::ScreenTest, public ::testing::WithParamInterface<EditorCase> {
protected:
    // Opens the case's editor over the host and types every value of the case.
    EditorFrame *openAndType(const EditorCase &c, std::optional<QCoro::Task<>> &running, bool type = true)
    {
        // The new editor is opened first, and only then does emplace destroy the task held before.
        // Callers must therefore have waited until the earlier one was ready, or its coroutine
        // would be destroyed halfway.
        running.emplace(c.open(m_host));
        EditorFrame *found = nullptr;
        EXPECT_TRUE(test::waitFor([&] {
            // Goes through all frames and takes a visible one, because an editor from an earlier
            // round may still be a hidden child of the same host. Taking the first child could
            // return that one.
            for (EditorFrame *f : m_host->findChildren<EditorFrame *>())
                if (f->isVisible())
                    found = f;
            return found != nullptr;
        })) << "the editor never opened";
        // Returns null when nothing opened. With `type` false the editor is handed back untouched,
        // for the round in which closing must not ask.
        if (!found || !type)
            return found;
        for (const Typed &t : c.typed) {
            QWidget *f = findField(found, t.field);
            // A function returning a pointer cannot use ASSERT, so the failure is recorded here
            // and null returned; the caller's ASSERT on the result then ends the test.
            EXPECT_NE(f, nullptr) << "no field " << t.field.toStdString();
            if (!f)
                return nullptr;
            // Gives the field the focus before the keys arrive, as a user would.
            QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(4, 4));
            clearField(f);
            QTest::keyClicks(f, t.text);
        }
        return found;
    }
    void SetUp() override
    {
        // The base class must be set up before a host window is requested. If the host is missing,
        // the fatal failure in SetUp keeps the test body from running.
        ScreenTest::SetUp();
        m_host = hostWindow();
        ASSERT_NE(m_host, nullptr);
    }
    // One host for all the editors a test opens in turn, set anew for each test.
    QWidget *m_host = nullptr;
};

// Untouched: every close is immediate. Filled: Escape asks and Cancel keeps every field; a press
// beside the card asks and "Don't save" drops it; the window's close asks and "Save" stores it.
TEST_P(EditorCloseAsks, AsksBeforeAnyCloseDropsWhatWasTyped)
{
    const EditorCase &c = GetParam();
    // Without typed text there is nothing to lose and so nothing to ask about. This leaves out
    // focus_profiles, copy_day and scan_dirs; the last also writes on each press, before any
    // close.
    if (c.typed.isEmpty() || c.press)
        GTEST_SKIP() << "nothing is typed in this dialog; it writes as it goes";
    // Declared outside the rounds because each opening reuses it; a round ends by waiting until it
    // is ready.
    std::optional<QCoro::Task<>> running;

    {
        // First round, nothing typed. For an editor of a stored record this also shows that
        // filling the form from the record does not count as a change.
        QPointer<EditorFrame> dlg(openAndType(c, running, false));
        ASSERT_TRUE(dlg);
        closeBy(dlg, CloseBy::escape);
        EXPECT_TRUE(test::waitFor([&] { return running->isReady(); }, 3000)) << "an untouched editor stayed open";
        // Checked after the task is done. It has to wait out the full limit to be sure that no
        // card comes up late.
        EXPECT_EQ(closeQuestion(), nullptr) << "an untouched editor asked";
    }

    QPointer<EditorFrame> dlg(openAndType(c, running));
    ASSERT_TRUE(dlg);
    const int before = AppDb::instance().changed.value(); // after what the case stores to open it
    closeBy(dlg, CloseBy::escape);
    QWidget *question = closeQuestion();
    ASSERT_NE(question, nullptr) << "Escape closed without asking";
    static const QStringList pictured{QStringLiteral("event_new"), QStringLiteral("recipe_edit"),
                                      QStringLiteral("quick_capture")};
    if (!test::shotsDir().isEmpty() && pictured.contains(QString::fromLatin1(c.name)))
        test::shoot(question, QStringLiteral("save_changes_") + QString::fromLatin1(c.name), 200);
    answer(question, QStringLiteral("Cancel"));
    // The next close looks for a card of the same name, so this one must be gone first or it could
    // be taken for the new question.
    ASSERT_TRUE(test::waitFor([&] { return closeQuestion() == nullptr; }, 3000));
    // Tests the pointer and the visibility, because a closed editor may be deleted or merely
    // hidden.
    ASSERT_TRUE(dlg && dlg->isVisible()) << "Cancel closed the editor";
    for (const Typed &t : c.typed)
        EXPECT_EQ(textOf(findField(dlg, t.field)), t.text) << t.field.toStdString();

    // The same editor with the same text as before: after Cancel it must still count as changed
    // and ask a second time.
    closeBy(dlg, CloseBy::pressBeside);
    question = closeQuestion();
    ASSERT_NE(question, nullptr) << "a press beside the card closed without asking";
    answer(question, QStringLiteral("Don't save"));
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); }, 3000)) << "Don't save kept the editor open";
    // The counter was read after opening, so any difference would come from the dialog itself,
    // including a write made while typing.
    EXPECT_EQ(AppDb::instance().changed.value(), before) << "Don't save wrote";

    // Opens a new editor and types again, since the previous one was dropped with its text.
    dlg = openAndType(c, running);
    ASSERT_TRUE(dlg);
    // Read anew, as opening may have stored another record. Compared with `before`, that setup
    // write alone would look like a successful Save.
    const int opened = AppDb::instance().changed.value();
    closeBy(dlg, CloseBy::windowClose);
    question = closeQuestion();
    ASSERT_NE(question, nullptr) << "the window's close closed without asking";
    answer(question, QStringLiteral("Save"));
    // Save on the card must do the editor's full save and then close it, so a value the editor
    // refuses would keep the task from finishing.
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); })) << "Save did not store and close";
    // Asks only that the counter has grown, not by how much, so an editor may write more than once
    // for one save.
    EXPECT_GT(AppDb::instance().changed.value(), opened) << "Save wrote nothing";
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorCloseAsks, ::testing::ValuesIn(kEditors), test::caseName);

} // namespace
