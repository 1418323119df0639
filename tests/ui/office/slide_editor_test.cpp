// The slide text editor: slides in the order of their numbers, one field per text run, slides
// without text, and a save that changes only the runs' texts.
#include "office/office_fixtures.h"
#include "office/pptx_deck.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/slide_editor.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace vexo;
using namespace vexo::test;

// Walks a small slide deck through its whole life in the editor: written to a temporary folder,
// opened, checked field by field, edited, saved and read back from disk. The view numbers its
// slides by position, and fields(i) gives the text fields of slide i counting from zero, a field
// per text run. The save is checked on the file itself, for the runs that changed, for one that
// did not, and for an entry that is no slide. The opening task finishes when the shell is closed,
// so that comes last.
class SlideEditor : public ScreenTest {};

TEST_F(SlideEditor, SlidesByNumberWithOneFieldPerRun)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pptx"));
    // Stored out of order on purpose. Sorted as text, slide10 would come before slide2, so the
    // expected order 1, 2, 10 needs the numbers compared as numbers. The .bak entry must not be
    // taken for a slide, although its name begins like one.
    const QByteArray bytes = writeZip(
        {entry(QStringLiteral("ppt/slides/slide10.xml"), slideXml({QStringLiteral("ten")})),
         entry(QStringLiteral("ppt/slides/slide2.xml"), slideXml({})),
         entry(QStringLiteral("ppt/slides/slide1.xml"), slideXml({QStringLiteral("Title "), QStringLiteral("split")})),
         entry(QStringLiteral("ppt/slides/slide1.xml.bak"), QStringLiteral("keep me"))});
    {
        // The inner block ends the life of the QFile, which writes out and closes it before the
        // editor reads the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    auto task = openOfficeFile(ctx, path);
    EditorShell *shell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
    auto *view = shell->findChild<SlideEditorView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(shell->findChild<QLabel *>(QStringLiteral("shellSubtitle"))->toolTip(),
              QStringLiteral("Slide text editor \u2014 layout and images stay as they are"));
    QStringList headers;
    for (QLabel *l : view->findChildren<QLabel *>(QStringLiteral("slideHeader")))
        headers << l->text();
    // The headers count positions and not file numbers: slide10.xml is the third slide and shows
    // as SLIDE 3.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("SLIDE 1"), QStringLiteral("SLIDE 2"), QStringLiteral("SLIDE 3")}));
    ASSERT_EQ(view->slideCount(), 3);
    ASSERT_EQ(view->fields(0).size(), 2);
    EXPECT_EQ(view->fields(0)[1]->toPlainText(), QStringLiteral("split"));
    EXPECT_TRUE(view->fields(1).isEmpty());
    const auto empties = view->findChildren<QLabel *>(QStringLiteral("slideEmpty"));
    ASSERT_EQ(empties.size(), 1);
    EXPECT_EQ(empties[0]->text(), QStringLiteral("No editable text on this slide."));
    EXPECT_EQ(view->fields(2)[0]->toPlainText(), QStringLiteral("ten"));

    // The characters < and & have a meaning in XML, so they must be escaped on saving and come
    // back as typed.
    view->fields(0)[0]->setPlainText(QStringLiteral("A < B & C"));
    view->fields(2)[0]->setPlainText(QString());
    shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return shell->lastMessage() == QStringLiteral("Saved."); }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    const QList<QStringList> texts = pptxSlideTexts(saved);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], (QStringList{QStringLiteral("A < B & C"), QStringLiteral("split")}));
    // An emptied run stays in the slide as one empty text; a list without entries would mean that
    // the run itself had been dropped.
    EXPECT_EQ(texts[2], QStringList{QString()});
    ZipReader zip(saved);
    EXPECT_EQ(zip.read(QStringLiteral("ppt/slides/slide1.xml.bak")), QByteArray("keep me"));
    shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
}
