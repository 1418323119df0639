// Saves that keep what they did not change: a package that would not read back never replaces the
// file, and text left alone (no-break spaces, line ends, a byte order mark) is written back as it
// was read.
#include "office/docx_writer.h"
#include "office/office_fixtures.h"
#include "office/pptx_deck.h"
#include "office/xlsx_editor.h"
#include "office/zip_archive.h"
#include "services/error_log.h"
#include "support/case_name.h"
#include "ui/office/docx_editor.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/sheet_editor.h"
#include "ui/office/slide_editor.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

using namespace vexo;
using namespace vexo::test;

namespace {

// Checks what reaches the disk when an opened document is saved through the editor's own button.
// open() writes the given bytes to a temporary file and waits for the shell, save() presses the
// button and returns the message the shell reports, and the tests then compare the file with what
// it held before. One group damages the package on its way out through a global hook and expects
// the old file to survive; the others look at single characters and line ends. Path, task and
// shell are shared through the fixture, so open() has to come before save().
class SaveIntegrity : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_ctx = hostWindow({900, 640});
        ASSERT_TRUE(m_ctx);
    }
    // Runs after a failed ASSERT as well, which is why the two hooks are reset here: they are
    // global and would otherwise reach into the next test. The window is closed before the base
    // class tears down, and skipped when open() found none.
    void TearDown() override
    {
        zipWriteTamper() = nullptr;
        DocxEditorView::confirmOverride() = nullptr;
        if (m_shell && m_task) {
            m_shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
            EXPECT_TRUE(waitFor([&] { return m_task->isReady(); }));
        }
        ScreenTest::TearDown();
    }
    // Writes `bytes` as `name` and opens it; the shell that shows it.
    EditorShell *open(const QString &name, const QByteArray &bytes)
    {
        m_path = m_dir.filePath(name);
        writeFile(m_path, bytes);
        m_task.emplace(openOfficeFile(m_ctx, m_path));
        // If no shell appears the pointer is null. Callers assert on the result, and TearDown uses
        // the same null to leave out the close.
        EXPECT_TRUE(waitFor([&] { return (m_shell = shownDialog<EditorShell>()) != nullptr; }));
        return m_shell;
    }
    QString save()
    {
        m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
        // Both conditions are needed. On a second save the message of the first may still be
        // standing, and the button being enabled again tells that the editor is ready for the next
        // press.
        EXPECT_TRUE(waitFor([&] {
            return !m_shell->lastMessage().isEmpty() &&
                   m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->isEnabled();
        }));
        return m_shell->lastMessage();
    }

    QTemporaryDir m_dir;
    QWidget *m_ctx = nullptr;
    QString m_path;
    // Optional because there is no task until open() runs; TearDown waits for it to finish.
    std::optional<QCoro::Task<>> m_task;
    EditorShell *m_shell = nullptr;
};

// One kind of document: a file of it, and an edit made in its editor.
struct EditorCase {
    const char *name;
    const char *file;
    // A function rather than the bytes themselves, so the package is built when the case runs and
    // not while the suite is being registered.
    std::function<QByteArray()> bytes;
    std::function<void(EditorShell *)> edit;
};

class BrokenSave : public SaveIntegrity, public ::testing::WithParamInterface<EditorCase> {};

// Two saves of the same edit: the first is damaged and must leave the file alone, the second goes
// through and shows that the failure did not cost the user the edit.
TEST_P(BrokenSave, LeavesTheFileAsItWasAndSaysSo)
{
    const EditorCase &c = GetParam();
    const QByteArray original = c.bytes();
    ASSERT_TRUE(open(QString::fromUtf8(c.file), original));
    c.edit(m_shell);
    // Answers yes to the question a document save can ask before something is lost, so no dialog
    // holds up the save.
    DocxEditorView::confirmOverride() = [] { return true; };
    // The writer emits the main part cut short.
    zipWriteTamper() = [](QList<ZipEntry> &entries) {
        for (ZipEntry &e : entries)
            if (e.name == "word/document.xml" || e.name == "xl/worksheets/sheet1.xml" ||
                e.name == "ppt/slides/slide1.xml") {
                // An entry may carry its content in pieces instead of one block. They are joined
                // into `data` first and then cleared, so that the shortened data is what gets
                // written.
                if (!e.pieces.isEmpty())
                    e.data = e.pieces.join(), e.pieces.clear();
                // Twenty bytes are more than the last closing tag of these parts, for example 13
                // for </w:document> and 8 for </p:sld>, so the XML is no longer well formed.
                e.data.chop(20);
            }
    };
    const QString message = save();
    EXPECT_TRUE(message.startsWith("Save failed: the written ")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("the file was left as it was")) << message.toStdString();
    EXPECT_EQ(fileBytes(m_path), original) << "byte for byte";
    EXPECT_TRUE(m_shell->isVisible());

    // With the hook gone the same press succeeds, without the edit being made again.
    zipWriteTamper() = nullptr;
    EXPECT_EQ(save(), "Saved.") << "the edit is still there to save";
    EXPECT_NE(fileBytes(m_path), original);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, BrokenSave,
    ::testing::Values(
        EditorCase{"Document", "doc.docx", [] { return buildDocx({QStringLiteral("first")}, {}); },
                   [](EditorShell *s) { s->findChild<DocxEditorView *>()->field()->setPlainText("second"); }},
        EditorCase{"Workbook", "book.xlsx", [] { return writeZip(workbookEntries()); },
                   [](EditorShell *s) { s->findChild<SheetEditorView *>()->editor().setPending(0, 0, "9"); }},
        EditorCase{"Slides", "deck.pptx",
                   [] { return writeZip({entry("ppt/slides/slide1.xml", slideXml({"first"}))}); },
                   [](EditorShell *s) { s->findChild<SlideEditorView *>()->fields(0)[0]->setPlainText("second"); }}),
    vexo::test::caseName);

// The two spaces are spelled &#160; and &#xA0;, which are the same character. A writer that
// encoded the runs anew would settle on one spelling, so the comparison passes only if untouched
// runs are copied from the source.
TEST_F(SaveIntegrity, ASlideRunLeftAloneKeepsItsBytes)
{
    const QString slide =
        slideXml({QStringLiteral("Mr.&#160;Smith"), QStringLiteral("Dear&#xA0;all"), QStringLiteral("change me")});
    ASSERT_TRUE(open("deck.pptx", writeZip({entry("ppt/slides/slide1.xml", slide)})));
    auto *view = m_shell->findChild<SlideEditorView *>();
    ASSERT_TRUE(view);
    // toRawText is used because toPlainText turns a no-break space into an ordinary one and would
    // hide the difference.
    EXPECT_EQ(view->fields(0)[0]->document()->toRawText(), QStringLiteral("Mr.\u00A0Smith"));
    view->fields(0)[2]->setPlainText(QStringLiteral("changed"));
    ASSERT_EQ(save(), "Saved.");
    ZipReader zip(fileBytes(m_path));
    // The expected part is the original string with the edited words swapped, so a change in
    // markup, order or spacing anywhere else fails too.
    QString expected = slide;
    expected.replace(QStringLiteral("change me"), QStringLiteral("changed"));
    EXPECT_EQ(QString::fromUtf8(zip.read("ppt/slides/slide1.xml")), expected) << "every other byte as it was";

    // A no-break space typed into an edited run stays one.
    QTextCursor cursor(view->fields(0)[2]->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\u00A0now"));
    ASSERT_EQ(save(), "Saved.");
    EXPECT_EQ(pptxSlideTexts(fileBytes(m_path))[0][2], QStringLiteral("changed\u00A0now"));
}

TEST_F(SaveIntegrity, ADocumentKeepsNoBreakSpacesTabsAndLineBreaks)
{
    // With the page size Word writes into every document, which a save keeps.
    const QByteArray original = wordPackage(QStringLiteral(
        R"(<w:p><w:r><w:t>Mr.&#160;Smith</w:t><w:tab/><w:t>Total</w:t><w:br/><w:t>second line</w:t></w:r></w:p>)"));
    ASSERT_TRUE(open("doc.docx", original));
    auto *view = m_shell->findChild<DocxEditorView *>();
    ASSERT_TRUE(view);
    // The tab element becomes a tab character and the line break becomes U+2028, Qt's line
    // separator, which breaks the line without starting a new paragraph. A plain newline would
    // split the paragraph in two.
    EXPECT_EQ(view->text(), QStringLiteral("Mr.\u00A0Smith\tTotal\u2028second line"));
    // confirmOverride is not set in this test, so a question before the save would leave it
    // waiting and the expected message would not come.
    ASSERT_EQ(save(), "Saved.") << "nothing in it is lost, so nothing is asked";
    const DocxDoc saved = parseDocx(fileBytes(m_path));
    ASSERT_EQ(saved.paragraphs.size(), 1);
    EXPECT_EQ(saved.paragraphs[0].text, QStringLiteral("Mr.\u00A0Smith\tTotal\u2028second line"));
    EXPECT_EQ(saved.section, QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)"));
}

TEST_F(SaveIntegrity, ACrlfTextFileKeepsItsLineEndsThroughAnEdit)
{
    // The literal is split after the byte order mark because a hex escape takes in as many hex
    // digits as follow: the f of "first" would otherwise be read as part of \xBF.
    const QByteArray original = "\xEF\xBB\xBF"
                                "first\r\nMr.\xC2\xA0Smith\r\nthird\r\n";
    ASSERT_TRUE(open("notes.txt", original));
    auto *field = m_shell->findChild<QPlainTextEdit *>(QStringLiteral("plainTextField"));
    ASSERT_TRUE(field);
    ASSERT_EQ(save(), "Saved.");
    EXPECT_EQ(fileBytes(m_path), original) << "saved untouched: the same bytes";

    // Blocks count from zero, so 2 is "third"; the line end after it makes an empty block 3. The
    // new block goes in between, which is why the file still ends in a single line end after
    // "added".
    QTextCursor cursor(field->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" line"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("added"));
    ASSERT_EQ(save(), "Saved.");
    EXPECT_EQ(fileBytes(m_path), QByteArray("\xEF\xBB\xBF"
                                            "first\r\nMr.\xC2\xA0Smith\r\nthird line\r\nadded\r\n"));
}

} // namespace
