// Closing a document with edits that are not saved asks "Save changes?" first, whichever way it
// is closed: Cancel keeps editing, "Don't save" closes and leaves the file as it was, Save writes
// and closes. An untouched document, or one just saved, closes at once.
#include "office/docx_document.h"
#include "office/docx_writer.h"
#include "office/office_fixtures.h"
#include "office/pptx_deck.h"
#include "office/xlsx_editor.h"
#include "office/xlsx_workbook.h"
#include "services/error_log.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/docx_editor.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/sheet_editor.h"
#include "ui/office/slide_editor.h"
#include "ui/shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace vexo;
using namespace vexo::test;

namespace {

// Four kinds of document, each with a file name, a maker and an edit, feed one parameterized
// fixture, so the same steps of closing run against each editor. SetUp writes the file and keeps
// its bytes; open() starts the opener's coroutine in m_task and waits for the shell; the tests
// then press buttons and closed() waits for that task to end. Comparing the file's bytes with
// those kept tells a dropped edit from a saved one. A second fixture builds on the first to
// picture the question in both palettes.
struct Document {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from row to row.
    const char *name;
    const char *file;
    std::function<void(const QString &path)> make;
    // Makes an edit in the open editor, as a person would.
    std::function<void(EditorShell *)> edit;
};

// The cell dialog of B2, typed and confirmed.
void typeCell(EditorShell *shell)
{
    auto *view = shell->findChild<SheetEditorView *>();
    // The task ends when the dialog has been dealt with, so it is held here while the dialog is
    // filled in. Row and column count from 0.
    auto task = view->editCell(1, 1);
    VexoModal *dlg = nullptr;
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("cellDialog"))) != nullptr; }));
    auto *field = dlg->findChild<QLineEdit *>(QStringLiteral("cellField"));
    // The count outlives the call: a test that edits three times may type 1, 2 and 3, so the third
    // still differs from the cell that the second saved.
    static int typed = 0; // a new value each time, so each is an edit
    field->setText(QStringLiteral("typed %1").arg(++typed));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
}

// Built on first use and handed out by reference, so both instantiations below can read it.
const QList<Document> &documents()
{
    static const QList<Document> rows = {
        {"sheet", "book.xlsx", [](const QString &path) { writeFile(path, writeZip(workbookEntries())); }, typeCell},
        {"document", "letter.docx",
         [](const QString &path) { blockOn(writeDocx(path, {QStringLiteral("Dear Jo,")}, {})); },
         [](EditorShell *shell) {
             auto *view = shell->findChild<DocxEditorView *>();
             // A document with text opens in View, so the mode is changed before keys are sent.
             view->setMode(DocxEditorView::Mode::Edit);
             // Typing at the end makes the text longer each time, so an edit after a save still
             // differs from what was saved.
             view->field()->moveCursor(QTextCursor::End);
             QTest::keyClicks(view->field(), QStringLiteral(" thanks"));
         }},
        {"slides", "deck.pptx",
         [](const QString &path) {
             writeFile(path,
                       writeZip({entry(QStringLiteral("ppt/slides/slide1.xml"), slideXml({QStringLiteral("Hi")}))}));
         },
         [](EditorShell *shell) {
             QTextEdit *field = shell->findChild<SlideEditorView *>()->fields(0).first();
             field->moveCursor(QTextCursor::End);
             QTest::keyClicks(field, QStringLiteral(" there"));
         }},
        {"text", "notes.txt", [](const QString &path) { writeFile(path, "line one\n"); },
         [](EditorShell *shell) {
             auto *field = shell->findChild<QPlainTextEdit *>(QStringLiteral("plainTextField"));
             // The file ends in a line break, so the caret lands on an empty second line.
             field->moveCursor(QTextCursor::End);
             QTest::keyClicks(field, QStringLiteral("line two"));
         }},
    };
    return rows;
}

class CloseUnsaved : public ScreenTest, public ::testing::WithParamInterface<Document> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_ctx = hostWindow({900, 640});
        ASSERT_TRUE(m_ctx);
        m_path = m_dir.filePath(QString::fromLatin1(GetParam().file));
        GetParam().make(m_path);
        // Read back from the disk, so later comparisons are between two reads of the same path.
        m_original = fileBytes(m_path);
    }
    // Returns null, with a failure recorded, if no shell appears. It can be called again once the
    // earlier run has closed: emplace puts a new task in place of the finished one.
    EditorShell *open()
    {
        m_task.emplace(openOfficeFile(m_ctx, m_path));
        EditorShell *shell = nullptr;
        EXPECT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
        return shell;
    }
    // The question shown now, if any.
    static VexoModal *question() { return shownNamed<VexoModal>(QStringLiteral("saveChangesDialog")); }
    // Needs open() first, since m_task is empty until then.
    bool closed()
    {
        return waitFor([&] { return m_task->isReady(); }, 5000);
    }

    QTemporaryDir m_dir;
    QWidget *m_ctx = nullptr;
    QString m_path;
    QByteArray m_original;
    std::optional<QCoro::Task<>> m_task;
};

} // namespace

TEST_P(CloseUnsaved, AnUntouchedDocumentClosesAtOnce)
{
    EditorShell *shell = open();
    ASSERT_TRUE(shell);
    shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(question(), nullptr);
}

TEST_P(CloseUnsaved, ClosingAnEditedDocumentAsksAndEachAnswerDoesWhatItSays)
{
    // The file is opened three times in this test, and each round starts from what the one before
    // left on the disk.
    EditorShell *shell = open();
    ASSERT_TRUE(shell);
    GetParam().edit(shell);

    // The cross asks; Cancel keeps the editor and the edit.
    shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
    VexoModal *q = nullptr;
    ASSERT_TRUE(waitFor([&] { return (q = question()) != nullptr; }));
    QStringList texts;
    for (QLabel *l : q->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Save changes?")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("\u201c%1\u201d has changes that are not saved.").arg(QString::fromLatin1(GetParam().file))))
        << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitFor([&] { return question() == nullptr; }));
    // An unwanted close could come only once the event loop runs, so it gets 50 ms before the task
    // is checked.
    QTest::qWait(50);
    EXPECT_FALSE(m_task->isReady());
    EXPECT_TRUE(shell->isVisible());

    // Escape asks too; "Don't save" closes and the file stays as it was.
    QTest::keyClick(shell, Qt::Key_Escape);
    // The edit kept by Cancel is still unsaved, so no new one is needed to bring up the question.
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Don't save")));
    ASSERT_TRUE(closed());
    EXPECT_EQ(fileBytes(m_path), m_original);

    // Again, and Save: the file is written and the editor closes.
    shell = open();
    ASSERT_TRUE(shell);
    GetParam().edit(shell);
    shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Save")));
    ASSERT_TRUE(closed());
    EXPECT_NE(fileBytes(m_path), m_original);

    // Saved, then closed: nothing to ask.
    const QByteArray saved = fileBytes(m_path);
    shell = open();
    ASSERT_TRUE(shell);
    GetParam().edit(shell);
    shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    // The click only starts the save; waiting for its message puts the close after it.
    ASSERT_TRUE(waitFor([&] { return shell->lastMessage() == QStringLiteral("Saved."); }));
    shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(question(), nullptr);
    EXPECT_NE(fileBytes(m_path), saved);
}

// The lambda ends each name with its row, as in
// Editors/CloseUnsaved.AnUntouchedDocumentClosesAtOnce/sheet.
INSTANTIATE_TEST_SUITE_P(Editors, CloseUnsaved, ::testing::ValuesIn(documents()),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {
// A suite of its own can be given fewer rows, and it does not run the tests of its base again.
class CloseUnsavedShots : public WithShots<CloseUnsaved> {};
} // namespace

// The question over an edited document, both palettes.
TEST_P(CloseUnsavedShots, TheQuestion)
{
    for (bool light : {false, true}) {
        EditorShell *shell = open();
        ASSERT_TRUE(shell);
        // Switched before the question is asked, so the dialog is built in the palette being
        // pictured.
        switchPalette(light);
        GetParam().edit(shell);
        shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
        QWidget *q = nullptr;
        ASSERT_TRUE(waitFor([&] { return (q = shownNamed<QWidget>(QStringLiteral("saveChangesDialog"))) != nullptr; }));
        shoot(q, QStringLiteral("save_changes_%1").arg(light ? "light" : "dark"), 300);
        // Dropping the edit leaves the file as made, so the second pass opens the same document.
        ASSERT_TRUE(answerSaveChanges(QStringLiteral("Don't save")));
        ASSERT_TRUE(closed());
        switchPalette(false);
    }
}

// One document is enough to look at.
INSTANTIATE_TEST_SUITE_P(Editors, CloseUnsavedShots, ::testing::Values(documents().first()),
                         [](const auto &info) { return std::string(info.param.name); });
