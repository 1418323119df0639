// The DOCX editor: its starting mode, the View rendering of picture lines, the paste rules, the
// paste shortcut, and the question before a save that would lose part of the document.
#include "office/docx_loss.h"
#include "office/docx_writer.h"
#include "office/office_fixtures.h"
#include "ui/office/docx_editor.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives the DOCX editor through the real opener: a test builds a package in memory, has it
// written to a temporary folder and opened, and works on the DocxEditorView inside the shell.
// open() leaves the path, the task and the shell in members that close() and the tests share, so
// one document is closed before the next is opened. Where a save would lose content, the tests put
// a lambda in confirmOverride() to count the questions and answer them without a dialog. What was
// saved is judged by reading the file again, not by asking the editor.
class DocxEditor : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_ctx = hostWindow({900, 640});
        ASSERT_TRUE(m_ctx);
    }
    void TearDown() override
    {
        // The hook is static and the tests' lambdas capture locals by reference; left in place, it
        // would be called after those locals are gone.
        DocxEditorView::confirmOverride() = nullptr;
        // The clipboard is shared by the whole application, and the paste test puts pictures and
        // text on it.
        QApplication::clipboard()->clear();
        ScreenTest::TearDown();
    }

    // Opens `bytes` saved as a .docx and hands back the shell and the editor.
    DocxEditorView *open(const QByteArray &bytes, const QString &name = QStringLiteral("doc.docx"))
    {
        m_path = m_dir.filePath(name);
        QFile f(m_path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the bytes to the disk before the opener reads them.
        f.close();
        m_task.emplace(openOfficeFile(m_ctx, m_path));
        EXPECT_TRUE(waitFor([&] { return (m_shell = shownDialog<EditorShell>()) != nullptr; }));
        // Null when no shell came up, so callers assert on the result before using it.
        return m_shell ? m_shell->findChild<DocxEditorView *>() : nullptr;
    }
    // `edited`: the edits are left unsaved, as the question before closing allows.
    void close(bool edited = false)
    {
        m_shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
        // The flag has to match the editor's state: with unsaved edits the task does not end until
        // the question is answered, and without them there is no question to answer.
        if (edited)
            EXPECT_TRUE(answerSaveChanges(QStringLiteral("Don't save")));
        // Waiting here means the next open() replaces a task that has finished.
        EXPECT_TRUE(waitFor([&] { return m_task->isReady(); }));
    }
    // Walks each block and the fragments in it; a picture is a fragment whose format is an image
    // format, and the bool adds 1 or 0 to the count.
    int imagesIn(const QTextDocument *doc)
    {
        int n = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                n += it.fragment().charFormat().isImageFormat();
        return n;
    }

    QTemporaryDir m_dir;
    QWidget *m_ctx = nullptr; // the calling view, as the project page would be
    QString m_path;
    std::optional<QCoro::Task<>> m_task;
    // Set by open() and of use only until that shell closes; the fixture does not own it.
    EditorShell *m_shell = nullptr;
};

} // namespace

TEST_F(DocxEditor, AnEmptyBodyOpensInEditAndTextInView)
{
    auto *empty = open(buildDocx({QString()}, {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->mode(), DocxEditorView::Mode::Edit);
    EXPECT_EQ(empty->text(), QString());
    // isVisibleTo asks whether the button would show if the editor did, so the state of the window
    // itself does not matter.
    EXPECT_TRUE(empty->findChild<QToolButton *>(QStringLiteral("docxAttach"))->isVisibleTo(empty));
    EXPECT_EQ(m_shell->findChild<QLabel *>(QStringLiteral("shellSubtitle"))->toolTip(),
              QStringLiteral("View or edit \u2014 # headings, - bullets, paste/attach images (Ctrl+V)"));
    close();

    // The default name is used again, so this writes over the first file, which is why that editor
    // was closed before.
    auto *full = open(buildDocx({QStringLiteral("# Plan"), QStringLiteral("- one")}, {}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->mode(), DocxEditorView::Mode::View);
    EXPECT_FALSE(full->findChild<QToolButton *>(QStringLiteral("docxAttach"))->isVisibleTo(full));
    EXPECT_FALSE(full->findChild<QToolButton *>(QStringLiteral("docxPaste"))->isVisibleTo(full));
    close();
}

TEST_F(DocxEditor, APictureLineBeyondThePicturesShowsAsText)
{
    // Three pictures give [img:1] to [img:3] one each and leave [img:9] with none.
    const QList<QByteArray> pics{pngBytes(30, 20), pngBytes(20, 30), pngBytes(10, 10)};
    auto *view = open(buildDocx({QStringLiteral("[img:1]"), QStringLiteral("[img:2]"), QStringLiteral("[img:3]"),
                                 QStringLiteral("[img:9]"), QStringLiteral("## Sub"), QStringLiteral("- item")},
                                pics));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->pictures().size(), 3);
    ASSERT_EQ(view->mode(), DocxEditorView::Mode::View);
    // A bullet written by this editor comes back as a typed sign; a "- " line is drawn as a bullet.
    view->field()->setPlainText(view->text() + QStringLiteral("\n- item"));
    // The mode is View already; the call is here to draw the body again from the changed text.
    view->setMode(DocxEditorView::Mode::View);
    const QTextDocument *doc = view->findChild<QTextBrowser *>(QStringLiteral("docxViewBody"))->document();
    // Four marker lines, but three images: the fourth stays as text.
    EXPECT_EQ(imagesIn(doc), 3);
    const QString shown = doc->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("[img:9]")));
    // Two spaces follow the drawn sign, while a bullet read back from a file has one, as the
    // saving test shows.
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2022  item")));
    EXPECT_FALSE(shown.contains(QStringLiteral("## ")));
    close(true);
}

TEST_F(DocxEditor, PasteRules)
{
    auto *view = open(buildDocx({QStringLiteral("hello world")}, {}));
    ASSERT_TRUE(view);
    view->setMode(DocxEditorView::Mode::Edit);
    // The anchor goes to `from` and the caret to `to`, counted in characters from 0: in "hello
    // world", 6 to 11 is "world".
    auto select = [&](int from, int to) {
        QTextCursor c = view->field()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        view->field()->setTextCursor(c);
    };

    // A picture over a selection: its marker goes before the selected text, which stays.
    QApplication::clipboard()->setImage(QImage::fromData(pngBytes(12, 12)));
    select(6, 11);
    view->pasteSmart();
    EXPECT_EQ(view->text(), QStringLiteral("hello \n[img:1]\nworld"));
    EXPECT_EQ(view->pictures().size(), 1);
    // "hello " is 6 characters, the line break makes 7, the marker 14 and the second break 15, so
    // the caret stands just before "world".
    EXPECT_EQ(view->field()->textCursor().position(), 15);

    // Text over a selection replaces it.
    QApplication::clipboard()->setText(QStringLiteral("there"));
    // The same word as before, now moved on by the 9 characters put in ahead of it.
    select(15, 20);
    view->pasteSmart();
    EXPECT_EQ(view->text(), QStringLiteral("hello \n[img:1]\nthere"));

    // The paste shortcut runs the same paste: a picture, not the clipboard's text.
    QApplication::clipboard()->setImage(QImage::fromData(pngBytes(8, 8)));
    view->field()->moveCursor(QTextCursor::End);
    // Sent as keys to the field, so this also covers the path from the shortcut to the paste,
    // which the direct calls above skip.
    QTest::keySequence(view->field(), QKeySequence::Paste);
    EXPECT_EQ(view->pictures().size(), 2);
    // The new marker takes the next number after the pictures already held and gets a line of its
    // own.
    EXPECT_TRUE(view->text().endsWith(QStringLiteral("\n[img:2]\n")));

    // An empty clipboard does nothing.
    QApplication::clipboard()->clear();
    const QString before = view->text();
    view->pasteSmart();
    EXPECT_EQ(view->text(), before);
    close(true);
}

TEST_F(DocxEditor, SavingWritesTheLinesAndPictures)
{
    auto *view = open(buildDocx({QString()}, {}));
    ASSERT_TRUE(view);
    view->field()->setPlainText(QStringLiteral("# Title\n- point\nbody"));
    // setPlainText leaves the caret at the start, and the picture would go in above the title.
    view->field()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(view->insertImage(pngBytes(16, 16)));
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return m_shell->lastMessage() == QStringLiteral("Saved."); }));
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const DocxDoc doc = parseDocx(f.readAll());
    EXPECT_EQ(doc.pictures.size(), 1);
    // The "- " line returns with a bullet sign, while the heading mark returns as it was typed.
    // The marker ends with a line break, as it did when inserted.
    EXPECT_EQ(docToEditorText(doc), QStringLiteral("# Title\n\u2022 point\nbody\n[img:1]\n"));
    // No answer is given here, so this close also relies on the save having left nothing unsaved.
    close();
}

TEST_F(DocxEditor, ATextBoxShowsOnceAndSavingItUntouchedAsksFirst)
{
    const QByteArray original = wordPackage(
        para(QStringLiteral("Intro")) + QStringLiteral("<w:p>%1</w:p>").arg(wordTextBox(QStringLiteral("In the box"))));
    auto *view = open(original);
    ASSERT_TRUE(view);
    // The paragraph around the box has no text of its own and gives the empty line; the words of
    // the box follow on their own line.
    EXPECT_EQ(view->text(), QStringLiteral("Intro\n\nIn the box"));
    // Word stores a text box as a drawing and again as a fallback for older readers, so reading
    // both would show the words twice.
    EXPECT_EQ(view->findChild<QTextBrowser *>(QStringLiteral("docxViewBody"))
                  ->toPlainText()
                  .count(QStringLiteral("In the box")),
              1);
    int asked = 0;
    DocxEditorView::confirmOverride() = [&] {
        ++asked;
        return false;
    };
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    // The count alone can reach 1 while the save is still under way; the button being enabled
    // again marks its end.
    ASSERT_TRUE(waitFor(
        [&] { return asked == 1 && m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->isEnabled(); }));
    EXPECT_EQ(fileBytes(m_path), original);
    EXPECT_EQ(docxLossQuestion(parseDocx(original).dropped),
              QStringLiteral("This document holds text boxes that this editor does not keep. Saving writes it anew "
                             "without them."));
    // Several kinds are joined by commas, with "and" before the last.
    EXPECT_EQ(docxLossQuestion({QStringLiteral("tables"), QStringLiteral("text boxes"), QStringLiteral("comments")}),
              QStringLiteral("This document holds tables, text boxes and comments that this editor does not keep. "
                             "Saving writes it anew without them."));
    // The refused save changed no text, so the close has no question to answer.
    close();
}

TEST_F(DocxEditor, ContentTheEditorDropsIsLostOnlyAfterTheUserAgrees)
{
    const QByteArray table =
        docxPackage(para(QStringLiteral("intro")) +
                    QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc></w:tr></w:tbl>").arg(para(QStringLiteral("cell"))));
    ASSERT_TRUE(docxDropsContent(table));
    EXPECT_FALSE(docxDropsContent(buildDocx({QStringLiteral("plain"), QStringLiteral("- b")}, {})));
    EXPECT_TRUE(
        docxDropsContent(docxPackage(QStringLiteral("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>x</w:t></w:r></w:p>"))));
    // This run only switches bold off, which is how plain text looks anyway, so nothing would be
    // lost.
    EXPECT_FALSE(docxDropsContent(
        docxPackage(QStringLiteral("<w:p><w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>x</w:t></w:r></w:p>"))));
    // Content can also be lost outside the body: here the text is plain and a footer part is
    // enough.
    EXPECT_TRUE(docxDropsContent(docxPackage(para(QStringLiteral("x")), {},
                                             {entry(QStringLiteral("word/footer1.xml"), QStringLiteral("<w:ftr/>"))})));

    auto *view = open(table);
    ASSERT_TRUE(view);
    int asked = 0;
    bool answer = false;
    // `answer` is captured by reference, so the test can change its mind later without setting the
    // hook again.
    DocxEditorView::confirmOverride() = [&] {
        ++asked;
        return answer;
    };
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor(
        [&] { return asked == 1 && m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->isEnabled(); }));
    // Leaves time for a late write or message to show before both are ruled out.
    QTest::qWait(50);
    // A refusal is silent: it is reported neither as saved nor as failed.
    EXPECT_TRUE(m_shell->lastMessage().isEmpty());
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), table);
    f.close();

    answer = true;
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return m_shell->lastMessage() == QStringLiteral("Saved."); }));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(docxDropsContent(f.readAll()));
    f.close();
    // Asked once: the file no longer holds what would be lost.
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    // "Saved." is still the last message from the save before, so the wait is on the button
    // instead.
    ASSERT_TRUE(waitFor([&] { return m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->isEnabled(); }));
    QTest::qWait(50);
    // One question was refused and one agreed to; the third save added none.
    EXPECT_EQ(asked, 2);
    close();
}
