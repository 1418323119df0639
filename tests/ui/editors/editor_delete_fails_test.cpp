// Editors with a Delete (or a clearing action in its place) against a store whose next write
// fails: the dialog must stay open and say why, and close once a second press goes through.
#include "core/app_db.h"
#include "core/ops/finance_ops.h"
#include "core/ops/workout_ops.h"
#include "core/testing/fail_next_write.h"
#include "services/error_log.h"
#include "support/case_name.h"
#include "ui/editors/editor_frame.h"
#include "ui/finances/entry_editor.h"
#include "ui/finances/profile_editor.h"
#include "ui/screen_test.h"
#include "ui/workout/set_logger.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>

using namespace vexo;

namespace {

// Runs one parameterized test over three finance and workout editors. Each case stores its own
// record, opens the editor as a coroutine and names the button to press. The test waits for the
// frame to show, arms a single write failure, presses the button twice, and follows the dialog
// through its error text and the coroutine's completion. The record has to be stored before the
// failure is armed, or that setup write would use it up.
struct DeleteCase {
    const char *name;
    // Stores the record and opens its editor over `host` the way the app does.
    std::function<QCoro::Task<>(QWidget *host)> open;
    // Compared in full with the dialog's error text, so it must end with the same failure text the
    // test injects.
    QString message;
    // The object name of the action that deletes (or clears).
    const char *button = "delete";
};

// Blocks until the store operation finishes, so a case has its record's id before it opens the
// editor.
template <typename T>
T stored(QCoro::Task<T> task)
{
    return blockOn(std::move(task));
}

// Answers the delete confirmation at once, so no question waits for a click.
QCoro::Task<bool> sayYes(QWidget *) { co_return true; }

const QList<DeleteCase> kEditors = {
    {"finance_entry",
     [](QWidget *host) {
         FinEntry e;
         e.title = QStringLiteral("Rent");
         e.amount = 950;
         e.id = stored(ops::saveFinEntry(AppDb::instance(), e));
         return editFinEntry(host, e, std::nullopt, {});
     },
     QStringLiteral("Could not delete the entry: disk I/O error")},
    {"business",
     [](QWidget *host) {
         FinProfile p;
         p.name = QStringLiteral("Acme Studio");
         p.id = stored(ops::saveFinProfile(AppDb::instance(), p));
         auto *dlg = new FinProfileEditor(host, p, p.id);
         dlg->confirmDelete = &sayYes;
         return dropResult(runModal(dlg));
     },
     QStringLiteral("Could not delete the business: disk I/O error")},
    {"set_logger_clear_day",
     [](QWidget *host) {
         Exercise e;
         e.name = QStringLiteral("Curl");
         e.muscles = {QStringLiteral("biceps")};
         e.id = stored(ops::saveExercise(AppDb::instance(), e));
         const QString day = QStringLiteral("2026-12-14");
         // Saved under the same exercise and day the logger opens on, so there is a set to clear.
         stored(ops::saveSets(AppDb::instance(), *e.id, day, {SetLog{0, 10, std::nullopt, 20}}));
         return dropResult(showSetLogger(host, day, e, {}, 10, 3));
     },
     QStringLiteral("Could not clear the day: disk I/O error"), "clearDay"},
};

class EditorDeleteFails : public test::ScreenTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(EditorDeleteFails, StaysOpenWithTheMessage)
{
    const DeleteCase &c = GetParam();
    QWidget *host = hostWindow();
    ASSERT_NE(host, nullptr);
    // Holds the editor's coroutine for the whole test; its completion is how the test learns that
    // the dialog has finished.
    std::optional<QCoro::Task<>> running;
    running.emplace(c.open(host));
    EditorFrame *found = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        found = host->findChild<EditorFrame *>();
        return found && found->isVisible();
    })) << "the editor never opened";
    // Turns null if the dialog is destroyed, so the checks after a click don't touch a dead frame.
    QPointer<EditorFrame> dlg(found);
    const auto action = [&] { return dlg->findChild<QPushButton *>(QString::fromLatin1(c.button)); };
    ASSERT_NE(action(), nullptr);

    test::failNextWriteWhenIdle(QStringLiteral("disk I/O error"), 10);
    QTest::mouseClick(action(), Qt::LeftButton);
    // Also ends when the dialog is gone, so a wrong close is reported by the next assertion and
    // not as a timeout.
    ASSERT_TRUE(test::waitFor([&] { return !dlg || !dlg->errorText().isEmpty(); }));
    ASSERT_TRUE(dlg) << "the dialog closed on a failed write";
    EXPECT_TRUE(dlg->isVisible());
    // A failure still armed here would mean the click wrote nothing.
    EXPECT_FALSE(faults::nextWriteFails()) << "the delete never reached the store";
    EXPECT_EQ(dlg->errorText(), c.message);
    EXPECT_TRUE(action()->isEnabled()) << "still busy after the failure";

    // The single failure is spent, so this press can write normally.
    QTest::mouseClick(action(), Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return running->isReady(); })) << "the dialog did not close after a delete";
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorDeleteFails, ::testing::ValuesIn(kEditors), test::caseName);

} // namespace
