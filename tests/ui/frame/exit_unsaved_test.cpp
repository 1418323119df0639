// Exit, the window's close without a tray and the session's end ask "Save changes?" once for
// everything typed and not saved: an edited note, an edited sheet and today's journal text.
// Cancel stops the exit with everything as it was, "Save" stores all of it, "Don't save" drops it.
#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/shell_settings.h"
#include "office/office_fixtures.h"
#include "services/error_log.h"
#include "ui/editors/note_dialog.h"
#include "ui/frame/root_window.h"
#include "ui/journal/journal_editor.h"
#include "ui/journal/journal_screen.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/sheet_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

using namespace vexo;
using namespace vexo::test;

namespace {

class ExitUnsaved : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        test::storeText(shell_settings::kOnboarded, QStringLiteral("done")); // no welcome over the window
        m_win = new RootWindow;                                              // Exit deletes it
        m_win->quit = [this] { m_quit = true; };
        m_win->resize(1000, 700);
        m_win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_win));
        ASSERT_EQ(m_win->tray(), nullptr) << "the offscreen platform has no tray";

        // Today's text typed in the journal, which is not saved by leaving the section.
        m_journal = std::make_unique<JournalScreen>();
        m_journal->resize(1000, 700);
        m_journal->show();
        ASSERT_TRUE(waitFor([&] { return m_journal->applied() > 0; }));
        QTest::keyClicks(m_journal->editor()->findChild<QPlainTextEdit *>(QStringLiteral("journalText")),
                         QStringLiteral("A long walk by the river."));
        ASSERT_TRUE(m_journal->dirty());

        // A new note with a line typed.
        m_noteTask.emplace(showNoteDialog(m_win));
        ASSERT_TRUE(waitFor([&] { return (m_note = shownDialog<NoteDialog>()) != nullptr; }));
        QTest::keyClicks(m_note->findChild<QTextEdit *>(QStringLiteral("noteText")),
                         QStringLiteral("Ask Dana about the lease renewal"));

        // A sheet with a cell typed.
        m_path = m_dir.filePath(QStringLiteral("book.xlsx"));
        writeFile(m_path, writeZip(workbookEntries()));
        m_original = fileBytes(m_path);
        m_sheetTask.emplace(openOfficeFile(m_win, m_path));
        EditorShell *shell = nullptr;
        ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
        m_shell = shell;
        auto *view = shell->findChild<SheetEditorView *>();
        auto cell = view->editCell(1, 1);
        VexoModal *dlg = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("cellDialog"))) != nullptr; }));
        dlg->findChild<QLineEdit *>(QStringLiteral("cellField"))->setText(QStringLiteral("typed"));
        QTest::keyClick(dlg->findChild<QLineEdit *>(QStringLiteral("cellField")), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return cell.isReady(); }));
        ASSERT_TRUE(shell->hasUnsavedChanges());
    }
    void TearDown() override
    {
        if (m_win)
            delete m_win.data();
        m_journal.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScreenTest::TearDown();
    }

    // The question's words under its title.
    static QString questionText()
    {
        QWidget *q = nullptr;
        if (!waitFor([&] { return (q = shownNamed<QWidget>(QStringLiteral("saveChangesDialog"))) != nullptr; }, 5000))
            return {};
        QStringList texts;
        for (QLabel *l : q->findChildren<QLabel *>())
            texts << l->text();
        return texts.join(QLatin1Char('|'));
    }
    int storedNotes() { return int(blockOn(ops::notes(AppDb::instance())).size()); }
    int storedDays() { return int(blockOn(ops::journalEntries(AppDb::instance())).size()); }

    QPointer<RootWindow> m_win;
    bool m_quit = false;
    std::unique_ptr<JournalScreen> m_journal;
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_original;
    QPointer<NoteDialog> m_note;
    QPointer<EditorShell> m_shell;
    std::optional<QCoro::Task<>> m_noteTask;
    std::optional<QCoro::Task<>> m_sheetTask;
};

} // namespace

TEST_F(ExitUnsaved, ExitAsksOnceCancelKeepsAllSaveStoresAll)
{
    runLogged(m_win->exitApp());
    const QString text = questionText();
    EXPECT_TRUE(text.contains(QStringLiteral("a new note"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u201cbook.xlsx\u201d"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("today's journal entry"))) << text.toStdString();
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Cancel")));
    QTest::qWait(100);
    EXPECT_FALSE(m_quit) << "Cancel did not stop the exit";
    ASSERT_TRUE(m_note && m_note->isVisible());
    EXPECT_EQ(m_note->findChild<QTextEdit *>(QStringLiteral("noteText"))->toPlainText(),
              QStringLiteral("Ask Dana about the lease renewal"));
    ASSERT_TRUE(m_shell && m_shell->isVisible() && m_shell->hasUnsavedChanges());
    EXPECT_TRUE(m_journal->dirty());
    EXPECT_FALSE(m_win->isExiting());

    // Exit again, and Save: all three are stored before the process ends.
    runLogged(m_win->exitApp());
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([&] { return m_quit; })) << "the exit never ended";
    EXPECT_EQ(shownNamed<QWidget>(QStringLiteral("saveChangesDialog")), nullptr) << "asked more than once";
    EXPECT_EQ(storedNotes(), 1);
    EXPECT_NE(fileBytes(m_path), m_original);
    EXPECT_FALSE(m_journal->dirty());
    EXPECT_EQ(storedDays(), 1);
}

TEST_F(ExitUnsaved, TheWindowsCloseWithoutATrayAsksAndDontSaveDropsAll)
{
    m_win->close();
    ASSERT_FALSE(questionText().isEmpty()) << "the window's close did not ask";
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Don't save")));
    ASSERT_TRUE(waitFor([&] { return m_quit; })) << "the exit never ended";
    EXPECT_EQ(storedNotes(), 0);
    EXPECT_EQ(fileBytes(m_path), m_original);
    EXPECT_EQ(storedDays(), 0);
}

// A failed save stops the exit: the note stays open with its message and its text.
TEST_F(ExitUnsaved, AFailedSaveStopsTheExit)
{
    runLogged(m_win->exitApp());
    ASSERT_FALSE(questionText().isEmpty());
    // The journal's day and the sheet come after the note only in the order they registered: the
    // journal first. Its write fails.
    failNextWriteWhenIdle(QStringLiteral("disk I/O error"));
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([&] { return !m_win->isExiting(); })) << "the exit went on after a failed save";
    EXPECT_FALSE(m_quit);
    EXPECT_TRUE(m_journal->dirty());
    EXPECT_EQ(snackText(m_journal.get()), QStringLiteral("Couldn't save today's entry: disk I/O error"));
    ASSERT_TRUE(m_note && m_note->isVisible());
}

// The session's end: with no way to ask, everything is stored; asked, Cancel holds the session.
TEST_F(ExitUnsaved, TheSessionsEndStoresOrAsks)
{
    QTimer::singleShot(0, [] { answerSaveChanges(QStringLiteral("Cancel")); });
    EXPECT_TRUE(m_win->answerSessionEnd(true)) << "Cancel did not hold the session's end";
    EXPECT_TRUE(m_journal->dirty());
    EXPECT_EQ(storedNotes(), 0);

    EXPECT_FALSE(m_win->answerSessionEnd(false));
    EXPECT_FALSE(m_journal->dirty());
    EXPECT_EQ(storedNotes(), 1);
    EXPECT_NE(fileBytes(m_path), m_original);
    EXPECT_FALSE(m_quit) << "the session's end is the session's to carry out";
}
