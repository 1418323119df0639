// Every record editor saving after a merge from the other device landed underneath it: a record
// the other device deleted keeps the editor open with its message and what was typed, and a
// field the other device changed, which the edit left alone, keeps the other device's value. The
// dashboard's Scratchpad follows the other device's text, and typing that waits meets it merged.
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/launcher_cover_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/workout_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/backup.h"
#include "services/error_log.h"
#include "services/sync_merge.h"
#include "support/case_name.h"
#include "ui/cooking/recipe_editor.h"
#include "ui/dashboard/blocks/sticky_block.h"
#include "ui/editors/editor_frame.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/text_prompt.h"
#include "ui/editors/todo_dialog.h"
#include "ui/events/event_dialog.h"
#include "ui/finances/entry_editor.h"
#include "ui/finances/profile_editor.h"
#include "ui/gaming/game_edit_dialog.h"
#include "ui/inventory/inventory_editor.h"
#include "ui/meetings/meetings_fakes.h"
#include "ui/meetings/meetings_state.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/project_editor.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/screen_test.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/subscriptions/sub_editor.h"
#include "ui/workout/exercise_editor.h"
#include "ui/workout/workout_screen.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <functional>
#include <optional>

using namespace vexo;

namespace {

template <typename T>
T stored(QCoro::Task<T> task)
{
    return blockOn(std::move(task));
}

// The record of `id` among those a list op reads.
template <typename T>
T byId(const QList<T> &all, qint64 id)
{
    for (const T &r : all)
        if (r.id == id)
            return r;
    ADD_FAILURE() << "no record " << id;
    return T{};
}

qint64 storedProject()
{
    Project p;
    p.name = QStringLiteral("Lamp");
    return stored(ops::saveProject(AppDb::instance(), p));
}

// The workout section inside `host`, with its first load applied (its editors read the section).
WorkoutScreen *loadedWorkout(QWidget *host)
{
    auto *screen = new WorkoutScreen(host);
    screen->show();
    EXPECT_TRUE(test::waitFor([screen] { return screen->applied() > 0; }));
    return screen;
}

struct MergeCase {
    const char *name;
    QString table;
    QString typedColumn; // the column the typed field is saved in
    // Stores the record on this device and answers its id.
    std::function<qint64()> store;
    // Opens its editor on the stored record, as the app does.
    std::function<QCoro::Task<>(QWidget *host, qint64 id)> open;
    QString field; // accessible name, else object name
    QString typed;
    // What the other device changes meanwhile, in a column this edit leaves alone.
    QString column;
    QString value;
};

const QList<MergeCase> kCases = {
    {"todo", QStringLiteral("todos"), QStringLiteral("title"),
     [] {
         Todo t;
         t.title = QStringLiteral("Old title");
         return stored(ops::saveTodo(AppDb::instance(), t));
     },
     [](QWidget *host, qint64 id) { return showTodoDialog(host, byId(stored(ops::openTodos(AppDb::instance())), id)); },
     QStringLiteral("What needs doing?"), QStringLiteral("Renew the passport"), QStringLiteral("recur"),
     QStringLiteral("daily")},
    {"note", QStringLiteral("notes"), QStringLiteral("text"),
     [] {
         Note n;
         n.text = QStringLiteral("Groceries");
         return stored(ops::saveNote(AppDb::instance(), n));
     },
     [](QWidget *host, qint64 id) { return showNoteDialog(host, byId(stored(ops::notes(AppDb::instance())), id)); },
     QStringLiteral("noteText"), QStringLiteral("Groceries: milk and eggs"), QStringLiteral("folder"),
     QStringLiteral("Home")},
    {"reminder", QStringLiteral("reminders"), QStringLiteral("title"),
     [] {
         Reminder r;
         r.title = QStringLiteral("Call");
         r.remindAt = QDateTime(QDate(2027, 1, 5), QTime(9, 0));
         return stored(ops::saveReminder(AppDb::instance(), r));
     },
     [](QWidget *host, qint64 id) {
         return showReminderDialog(host, byId(stored(ops::reminders(AppDb::instance(), true)), id));
     },
     QStringLiteral("reminderTitle"), QStringLiteral("Call the bank"), QStringLiteral("done"), QStringLiteral("1")},
    {"event", QStringLiteral("events"), QStringLiteral("title"),
     [] {
         EventItem e;
         e.title = QStringLiteral("Gig");
         e.startAt = QDateTime(QDate(2027, 1, 5), QTime(19, 0));
         return stored(ops::saveEvent(AppDb::instance(), e));
     },
     [](QWidget *host, qint64 id) { return showEventDialog(host, byId(stored(ops::events(AppDb::instance())), id)); },
     QStringLiteral("Event title"), QStringLiteral("Concert"), QStringLiteral("location"), QStringLiteral("Main hall")},
    {"inventory", QStringLiteral("inventory"), QStringLiteral("name"),
     [] {
         InventoryItem it;
         it.name = QStringLiteral("LP");
         return stored(ops::saveInventoryItem(AppDb::instance(), it));
     },
     [](QWidget *host, qint64 id) {
         return dropResult(runInventoryEditor(host, byId(stored(ops::inventory(AppDb::instance())), id)));
     },
     QStringLiteral("Name"), QStringLiteral("Blue LP"), QStringLiteral("category"), QStringLiteral("Vinyl")},
    {"recipe", QStringLiteral("recipes"), QStringLiteral("title"),
     [] {
         Recipe r;
         r.title = QStringLiteral("Pancakes");
         return stored(ops::saveRecipe(AppDb::instance(), r));
     },
     [](QWidget *host, qint64 id) {
         return dropResult(runRecipeEditor(host, byId(stored(ops::recipes(AppDb::instance())), id)));
     },
     QStringLiteral("Title"), QStringLiteral("Crepes"), QStringLiteral("favorite"), QStringLiteral("1")},
    {"finance_entry", QStringLiteral("fin_entries"), QStringLiteral("title"),
     [] {
         FinEntry e;
         e.title = QStringLiteral("Rent");
         e.amount = 950;
         return stored(ops::saveFinEntry(AppDb::instance(), e));
     },
     [](QWidget *host, qint64 id) {
         return editFinEntry(host, byId(stored(ops::finEntries(AppDb::instance())), id), std::nullopt, {});
     },
     QStringLiteral("Title"), QStringLiteral("Rent for March"), QStringLiteral("category"), QStringLiteral("Housing")},
    {"subscription", QStringLiteral("subscriptions"), QStringLiteral("name"),
     [] {
         Subscription s;
         s.name = QStringLiteral("Music");
         s.price = 10.99;
         return stored(ops::saveSubscription(AppDb::instance(), s));
     },
     [](QWidget *host, qint64 id) {
         return editSubscription(host, byId(stored(ops::subscriptions(AppDb::instance())), id));
     },
     QStringLiteral("Name"), QStringLiteral("Music service"), QStringLiteral("url"),
     QStringLiteral("https://music.example")},
    {"project", QStringLiteral("projects"), QStringLiteral("name"),
     [] {
         Project p;
         p.name = QStringLiteral("Lamp");
         return stored(ops::saveProject(AppDb::instance(), p));
     },
     [](QWidget *host, qint64 id) {
         return dropResult(editProject(host, byId(stored(ops::projects(AppDb::instance())), id), {}));
     },
     QStringLiteral("Name"), QStringLiteral("Lantern"), QStringLiteral("tagline"),
     QStringLiteral("A lamp for the night")},
    {"build", QStringLiteral("builds"), QStringLiteral("version"),
     [] {
         AppBuild b;
         b.projectId = storedProject();
         b.version = QStringLiteral("1.0");
         return stored(ops::saveBuild(AppDb::instance(), b));
     },
     [](QWidget *host, qint64 id) {
         const Project p = stored(ops::projects(AppDb::instance())).first();
         return showBuildDialog(host, byId(stored(ops::buildsFor(AppDb::instance(), *p.id)), id), p, {}, {});
     },
     QStringLiteral("Version"), QStringLiteral("1.1"), QStringLiteral("platform"), QStringLiteral("Android")},
    {"exercise", QStringLiteral("exercises"), QStringLiteral("name"),
     [] {
         Exercise e;
         e.name = QStringLiteral("Curl");
         e.muscles = {QStringLiteral("biceps")};
         e.custom = true;
         return stored(ops::saveExercise(AppDb::instance(), e));
     },
     [](QWidget *host, qint64 id) {
         const Exercise e = byId(stored(ops::exercises(AppDb::instance())), id);
         return dropResult(runModal(new ExerciseEditor(loadedWorkout(host), e)));
     },
     QStringLiteral("Name"), QStringLiteral("Hammer curl"), QStringLiteral("imagePath"),
     QStringLiteral("/pictures/curl.png")},
    {"finance_profile", QStringLiteral("fin_profiles"), QStringLiteral("name"),
     [] {
         FinProfile p;
         p.name = QStringLiteral("Shop");
         return stored(ops::saveFinProfile(AppDb::instance(), p));
     },
     [](QWidget *host, qint64 id) {
         return editFinProfile(host, byId(stored(ops::finProfiles(AppDb::instance())), id), std::nullopt);
     },
     QStringLiteral("Business name"), QStringLiteral("Webshop"), QStringLiteral("sortOrder"), QStringLiteral("4")},
    // The meetings section's rename, through its state, as the screen's prompt runs it.
    {"meeting", QStringLiteral("meetings"), QStringLiteral("title"),
     [] {
         Meeting m;
         m.title = QStringLiteral("Standup");
         return stored(ops::saveMeeting(AppDb::instance(), m));
     },
     [](QWidget *host, qint64 id) {
         auto *state =
             new MeetingsState(std::make_unique<test::FakeRecorder>(std::make_shared<test::RecorderLog>()), host);
         TextPromptSetup setup;
         setup.title = QStringLiteral("Rename meeting");
         setup.label = QStringLiteral("Title");
         setup.text = QStringLiteral("Standup");
         setup.failure = QStringLiteral("Could not rename the meeting");
         setup.name = QStringLiteral("renameMeeting");
         return dropResult(
             promptText(host, setup, [state, id](QString title) { return state->rename(id, std::move(title)); }));
     },
     QStringLiteral("renameMeetingField"), QStringLiteral("Planning"), QStringLiteral("notes"),
     QStringLiteral("Agenda")},
    {"template", QStringLiteral("templates"), QStringLiteral("name"),
     [] {
         return stored(ops::saveTemplate(AppDb::instance(), std::nullopt, QStringLiteral("Week start"),
                                         QStringLiteral("todos"), QStringLiteral("Plan")));
     },
     [](QWidget *host, qint64 id) {
         QVariantMap row;
         for (const QVariantMap &t : stored(ops::templates(AppDb::instance())))
             if (t.value(QStringLiteral("id")).toLongLong() == id)
                 row = t;
         return dropResult(runModal(new TemplateEditorDialog(host, row)));
     },
     QStringLiteral("templateNameField"), QStringLiteral("Week plan"), QStringLiteral("body"),
     QStringLiteral("Review the week")},
};

// The game library stays on its device (no merge reaches it): "Edit game" meets a cover stored
// meanwhile on this device instead.
const MergeCase kGameCase{
    "game",
    QStringLiteral("launchers"),
    QStringLiteral("name"),
    [] {
        Launcher l;
        l.name = QStringLiteral("Doom");
        l.target = QStringLiteral("/usr/games/doom");
        return stored(ops::saveLauncher(AppDb::instance(), l));
    },
    [](QWidget *host, qint64 id) { return editGame(host, byId(stored(ops::launchers(AppDb::instance())), id)); },
    QStringLiteral("gameName"),
    QStringLiteral("Doom Eternal"),
    QStringLiteral("imagePath"),
    QStringLiteral("/art/doom.png")};

QWidget *findField(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const bool editable =
            qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
        if (editable && (w->accessibleName() == name || w->objectName() == name))
            return w;
    }
    return nullptr;
}

QString textOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLineEdit *>(w))
        return l->text();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    return {};
}

void replaceText(QWidget *w, const QString &text)
{
    if (auto *l = qobject_cast<QLineEdit *>(w))
        l->clear();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->clear();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->clear();
    QTest::keyClicks(w, text);
}

class OtherDevice : public test::ScreenTest {
protected:
    // The other device of the pair: it starts from what this one holds, makes its change, merges
    // this device's document as the sync's other end does, and answers the document it holds
    // then (its deletion records among it). This device is the store again afterwards.
    QByteArray otherDevice(const std::function<void()> &change)
    {
        const QByteArray mine = blockOn(BackupService::exportString());
        const QString there = QDir(m_tmp->path()).filePath(QStringLiteral("other"));
        QDir().mkpath(there);
        qputenv("LOCALAPPDATA", there.toLocal8Bit());
        AppDb::resetForTests();
        blockOn(BackupService::importString(mine));
        QThread::msleep(5); // a change time of its own
        change();
        blockOn(SyncMerge::mergeText(mine, true));
        const QByteArray theirs = blockOn(BackupService::exportString());
        qputenv("LOCALAPPDATA", m_tmp->path().toLocal8Bit());
        AppDb::resetForTests();
        QThread::msleep(5);
        return theirs;
    }

    // Opens the case's editor on its stored record and types into its field.
    QPointer<EditorFrame> openAndType(const MergeCase &c, qint64 id, std::optional<QCoro::Task<>> &running)
    {
        QWidget *host = hostWindow();
        EXPECT_NE(host, nullptr);
        running.emplace(c.open(host, id));
        EditorFrame *found = nullptr;
        EXPECT_TRUE(test::waitFor([&] {
            found = host->findChild<EditorFrame *>();
            return found && found->isVisible();
        })) << "the editor never opened";
        QWidget *field = found ? findField(found, c.field) : nullptr;
        EXPECT_NE(field, nullptr) << "no field " << c.field.toStdString();
        if (field)
            replaceText(field, c.typed);
        return found;
    }

    QVariant column(const MergeCase &c, const QString &col, qint64 id)
    {
        return sql(
            [&](Sql &s) { return s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(col, c.table), {id}); });
    }
};

class EditorMerge : public OtherDevice, public ::testing::WithParamInterface<MergeCase> {};

} // namespace

// The other device deleted the record while its editor was open here: Save keeps the editor
// open, says so, and keeps what was typed; nothing is stored as if it were saved.
TEST_P(EditorMerge, ARecordDeletedThereKeepsTheEditorOpenWithWhatWasTyped)
{
    const MergeCase &c = GetParam();
    const qint64 id = c.store();
    const QByteArray theirs = otherDevice(
        [&] { sql([&](Sql &s) { s.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(c.table), {id}); }); });
    std::optional<QCoro::Task<>> running;
    QPointer<EditorFrame> dlg = openAndType(c, id, running);
    ASSERT_TRUE(dlg);
    blockOn(SyncMerge::mergeText(theirs));
    ASSERT_FALSE(column(c, QStringLiteral("id"), id).isValid()) << "the merge did not delete the record";

    QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !dlg || !dlg->errorText().isEmpty(); }));
    ASSERT_TRUE(dlg) << "the editor closed as after a save";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->errorText().contains(QStringLiteral("no longer exists"))) << dlg->errorText().toStdString();
    EXPECT_TRUE(dlg->errorText().contains(QStringLiteral("deleted on the other device")))
        << dlg->errorText().toStdString();
    EXPECT_EQ(textOf(findField(dlg, c.field)), c.typed);
    EXPECT_EQ(sql([&](Sql &s) {
                  return s
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.typedColumn),
                              {c.typed})
                      .toLongLong();
              }),
              0);
    EXPECT_FALSE(column(c, QStringLiteral("id"), id).isValid());
    dlg->done(QDialog::Rejected); // closed without the question an unsaved edit asks
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); }));
}

// The other device changed a field this edit leaves alone: the save writes what was typed and
// keeps the other device's value.
TEST_P(EditorMerge, AFieldChangedThereKeepsItsValueWhenTheEditSaves)
{
    const MergeCase &c = GetParam();
    const qint64 id = c.store();
    const QByteArray theirs = otherDevice([&] {
        sql([&](Sql &s) {
            s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(c.table, c.column), {c.value, id});
        });
    });
    std::optional<QCoro::Task<>> running;
    QPointer<EditorFrame> dlg = openAndType(c, id, running);
    ASSERT_TRUE(dlg);
    blockOn(SyncMerge::mergeText(theirs));
    ASSERT_EQ(column(c, c.column, id).toString(), c.value) << "the merge did not bring the change";

    QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return running->isReady(); })) << "the editor did not close after its save";
    EXPECT_EQ(column(c, c.typedColumn, id).toString(), c.typed);
    EXPECT_EQ(column(c, c.column, id).toString(), c.value) << "the save put back the value the editor opened with";
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorMerge, ::testing::ValuesIn(kCases), test::caseName);

// "Edit game" open while "Pick art" stores a cover for the game: the rename keeps the new cover.
TEST_F(OtherDevice, ACoverPickedWhileEditGameIsOpenStaysAfterARename)
{
    const MergeCase &c = kGameCase;
    const qint64 id = c.store();
    std::optional<QCoro::Task<>> running;
    QPointer<EditorFrame> dlg = openAndType(c, id, running);
    ASSERT_TRUE(dlg);
    blockOn(ops::setLauncherImage(AppDb::instance(), id, QStringLiteral("/art/picked.png")));
    QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return running->isReady(); }));
    const Launcher saved = byId(stored(ops::launchers(AppDb::instance())), id);
    EXPECT_EQ(saved.name, c.typed);
    EXPECT_EQ(saved.imagePath, QStringLiteral("/art/picked.png"));
}

namespace {

SnapshotPtr dashPass()
{
    return std::make_shared<const DashSnapshot>(blockOn(loadDashSnapshot(QStringLiteral("manual"))));
}

QString stickyStored() { return test::storedText(dash_settings::kStickyText).value_or(QString()); }

} // namespace

// While nothing typed waits, the Scratchpad shows what the other device wrote, and typing after
// that builds on it.
TEST_F(OtherDevice, TheScratchpadFollowsTheOtherDevicesTextWhileNothingWaits)
{
    test::storeText(dash_settings::kStickyText, QStringLiteral("Milk"));
    const QByteArray theirs =
        otherDevice([] { test::storeText(dash_settings::kStickyText, QStringLiteral("Milk\nEggs")); });
    StickyBlock pad;
    pad.show();
    pad.apply(dashPass());
    auto *text = pad.findChild<QPlainTextEdit *>(QStringLiteral("stickyText"));
    ASSERT_EQ(text->toPlainText(), QStringLiteral("Milk"));
    blockOn(SyncMerge::mergeText(theirs));
    pad.apply(dashPass());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Milk\nEggs"));
    EXPECT_FALSE(pad.savePending());
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" and bread"));
    ASSERT_TRUE(test::waitFor([&] { return !pad.savePending(); }));
    EXPECT_EQ(stickyStored(), QStringLiteral("Milk\nEggs and bread"));
}

// Typing that waits for its save when the other device's lines arrive: the save keeps both, the
// arrived lines appended after what was typed, and the pad shows what was stored.
TEST_F(OtherDevice, TheScratchpadsWaitingTypingIsSavedWithTheLinesThatArrived)
{
    test::storeText(dash_settings::kStickyText, QStringLiteral("Milk"));
    const QByteArray theirs =
        otherDevice([] { test::storeText(dash_settings::kStickyText, QStringLiteral("Milk\nCall the bike shop")); });
    StickyBlock pad;
    pad.show();
    pad.apply(dashPass());
    auto *text = pad.findChild<QPlainTextEdit *>(QStringLiteral("stickyText"));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" and bread"));
    ASSERT_TRUE(pad.savePending());
    blockOn(SyncMerge::mergeText(theirs));
    pad.apply(dashPass()); // the dashboard hands the merged pass on at once
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Milk and bread")) << "the pass replaced what was being typed";
    ASSERT_TRUE(test::waitFor([&] { return !pad.savePending(); }));
    EXPECT_EQ(stickyStored(), QStringLiteral("Milk and bread\nCall the bike shop"));
    EXPECT_EQ(text->toPlainText(), stickyStored());
}

TEST(StickyMerge, AppendsOnlyWhatArrived)
{
    struct Case {
        const char *stored, *base, *mine, *merged;
    };
    const Case cases[] = {
        {"a\nb", "a\nb", "a\nb\nc", "a\nb\nc"}, // nothing arrived
        {"a\nb\nx", "a\nb", "a\nc", "a\nc\nx"}, // a line arrived, a line deleted here stays deleted
        {"a", "a\nb", "a\nb\nc", "a\nb\nc"},    // a line deleted there stays here
        {"x\n\ny", "", "", "x\ny"},             // into an empty pad, blank lines aside
        {"a\nx", "a", "a\nx", "a\nx"},          // the same line typed on both: once
    };
    for (const Case &c : cases)
        EXPECT_EQ(mergeStickyText(QString::fromUtf8(c.stored), QString::fromUtf8(c.base), QString::fromUtf8(c.mine)),
                  QString::fromUtf8(c.merged))
            << c.stored << " | " << c.base << " | " << c.mine;
    const QList<InkStroke> a = {{QPointF(0.1, 0.1)}}, b = {{QPointF(0.2, 0.2)}}, c = {{QPointF(0.3, 0.3)}};
    EXPECT_EQ(decodeInk(mergeInk(encodeInk(a + b), encodeInk(a), encodeInk(a + c))), a + c + b);
    EXPECT_EQ(decodeInk(mergeInk(encodeInk(a + b), encodeInk(a + b), encodeInk({}))), QList<InkStroke>{});
}
