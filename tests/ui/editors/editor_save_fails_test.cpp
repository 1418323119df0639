// Every record editor and small input dialog against a store whose next write fails: the dialog
// must stay open, say why in its error line, keep every value typed, and close once a second
// save goes through.
#include "core/app_db.h"
#include "core/money.h"
#include "core/testing/fail_next_write.h"
#include "services/error_log.h"
#include "support/case_name.h"
#include "ui/editors/editor_frame.h"
#include "ui/editors/note_dialog.h"
#include "ui/editors/text_prompt.h"
#include "ui/editors/todo_dialog.h"
#include "ui/events/event_dialog.h"
#include "ui/finances/budgets_dialog.h"
#include "ui/finances/debt_editor.h"
#include "ui/finances/savings_dialog.h"
#include "ui/focus/focus_log_dialog.h"
#include "ui/goals/goal_dialog.h"
#include "ui/habits/habit_dialog.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/project_editor.h"
#include "ui/screen_test.h"
#include "ui/settings/gcal_feed_dialog.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/shots.h"
#include "ui/subscriptions/sub_editor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <optional>

using namespace vexo;

namespace {

struct Typed {
    QString field; // accessible name, else object name
    QString text;
};

struct EditorCase {
    const char *name;
    // Opens the editor over `host` the way the app does (after storing what it edits).
    std::function<QCoro::Task<>(QWidget *host)> open;
    QList<Typed> typed;
    QString message; // the error line after the failed save
};

const QString kFailure = QStringLiteral("disk I/O error");

QWidget *findField(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const bool editable = qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
                              qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QComboBox *>(w);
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
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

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

template <typename T>
T stored(QCoro::Task<T> task)
{
    return blockOn(std::move(task));
}

const QList<EditorCase> kEditors = {
    {"todo_new",
     [](QWidget *host) { return showTodoDialog(host); },
     {{QStringLiteral("What needs doing?"), QStringLiteral("Renew the passport")}},
     QStringLiteral("Could not save the to-do: disk I/O error")},
    {"todo_edit",
     [](QWidget *host) {
         Todo t;
         t.title = QStringLiteral("Old title");
         t.id = stored(AppDb::instance().saveTodo(t));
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
     [](QWidget *host) {
         Project p;
         p.name = QStringLiteral("Lantern");
         p.id = stored(AppDb::instance().saveProject(p));
         return showBuildDialog(host, std::nullopt, p, {}, {});
     },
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
         return dropResult(runModal(new GoalDialog(host, GoalsSnapshot(), std::nullopt, QDate(2026, 3, 2))));
     },
     {{QStringLiteral("goalTitle"), QStringLiteral("Run a marathon")}},
     QStringLiteral("Could not save the goal: disk I/O error")},
    {"habit_edit",
     [](QWidget *host) {
         Habit h;
         h.name = QStringLiteral("Walk");
         h.id = stored(AppDb::instance().saveHabit(h));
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
         TextPromptSetup setup;
         setup.title = QStringLiteral("Rename");
         setup.label = QStringLiteral("Label");
         setup.failure = QStringLiteral("Could not rename the option");
         return dropResult(promptText(host, setup, [](QString label) {
             Todo t;
             t.title = std::move(label);
             return dropResult(AppDb::instance().saveTodo(t));
         }));
     },
     {{QStringLiteral("Label"), QStringLiteral("Driving")}},
     QStringLiteral("Could not rename the option: disk I/O error")},
};

class EditorSaveFails : public test::ScreenTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorSaveFails, StaysOpenWithTheMessageAndEveryTypedValue)
{
    const EditorCase &c = GetParam();
    QWidget *host = hostWindow();
    ASSERT_NE(host, nullptr);
    std::optional<QCoro::Task<>> running;
    running.emplace(c.open(host));
    EditorFrame *found = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        found = host->findChild<EditorFrame *>();
        return found && found->isVisible();
    })) << "the editor never opened";
    QPointer<EditorFrame> dlg(found);

    for (const Typed &t : c.typed) {
        QWidget *f = findField(dlg, t.field);
        ASSERT_NE(f, nullptr) << "no field " << t.field.toStdString();
        clearField(f);
        QTest::keyClicks(f, t.text);
    }
    faults::failNextWrite(kFailure, 10);
    ASSERT_NE(dlg->primaryButton(), nullptr);
    QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !dlg || !dlg->errorText().isEmpty(); }));

    ASSERT_TRUE(dlg) << "the dialog closed on a failed write";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(faults::nextWriteFails()) << "the save never reached the store";
    EXPECT_EQ(dlg->errorText(), c.message);
    for (const Typed &t : c.typed)
        EXPECT_EQ(textOf(findField(dlg, t.field)), t.text) << t.field.toStdString();
    EXPECT_TRUE(dlg->primaryButton()->isEnabled()) << "still busy after the failure";
    if (!test::shotsDir().isEmpty())
        test::shoot(dlg, QStringLiteral("editor_failed_") + QString::fromLatin1(c.name));

    // The store is well again: the same click saves and closes.
    QTest::mouseClick(dlg->primaryButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); })) << "the dialog did not close after a save";
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorSaveFails, ::testing::ValuesIn(kEditors), test::caseName);

} // namespace
