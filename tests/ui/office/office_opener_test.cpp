// The opener: which view a path goes to, the messages of failed openings, the plain-text editor's
// save, and silence once the calling view is gone.
#include "core/app_db.h"
#include "core/modules.h"
#include "office/office_fixtures.h"
#include "office/zip_archive.h"
#include "support/test_env.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/office_viewers.h"
#include "ui/office/text_editor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// Hands paths to openOfficeFile and checks what comes of it: an editor shell, a picture or PDF
// dialog, a call to the system, or a message on the calling view. The fixture puts a recorder in
// place of the system's opener, so no other program starts, and puts the old one back at the end.
// The tests hold the returned task and wait until it is ready, which comes after the dialog has
// closed or the opening has failed. Two tests without the fixture check the choice of view and the
// decoding of text by themselves.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Leaving the function destroys `f`, which flushes and closes it, so the caller can open the
    // path at once.
    return path;
}

// A PDF of one 300x200 page saying "Hello".
QByteArray onePagePdf()
{
    // The position 20, 100 counts from the lower left corner of the page. The stream's length, 36
    // bytes here, is worked out below, so the text can be changed freely.
    const QByteArray stream = "BT /F1 18 Tf 20 100 Td (Hello) Tj ET";
    // An object's number is its place in this list plus one: catalog 1, page tree 2, font 3, page
    // 4, content 5. References such as "4 0 R" depend on that order.
    const QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Resources "
                                    "<< /Font << /F1 3 0 R >> >> >>",
                                    "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                                        "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    // Six entries from number 0: the free entry that heads the table, then the five objects.
    QByteArray xref = "xref\n0 6\n0000000000 65535 f \n";
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is added, so it points at its first byte; the
        // first is 0000000009, the length of the header line. An entry must be 20 bytes long,
        // which the space before the line break makes up.
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table is put right after the objects, so the size of `pdf` at this point is the offset
    // where it starts.
    const QByteArray at = QByteArray::number(pdf.size());
    return pdf + xref + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + at + "\n%%EOF\n";
}

class OfficeOpener : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_saved = officeExternalOpener();
        // The lambda holds `this`, so it must be taken out again before the test object goes. It
        // reads the answer at each call, so a test can change it midway.
        officeExternalOpener() = [this](const QUrl &u) {
            m_opened << u;
            return m_systemAnswer;
        };
    }
    void TearDown() override
    {
        officeExternalOpener() = m_saved;
        ScreenTest::TearDown();
    }

    std::function<bool(const QUrl &)> m_saved;
    QList<QUrl> m_opened;
    // What the system is made to say: true for a file it took, false for one it refused.
    bool m_systemAnswer = true;
    QTemporaryDir m_dir;
};

} // namespace

TEST(OfficeDispatch, PicksTheViewByTheLastDotOfTheWholePath)
{
    // Case does not matter, and only the part after the last dot counts, so backup.tar.gz is
    // judged by "gz". In /data.old/README that part is "old/README", which matches no known type,
    // so the file goes to the system.
    const struct {
        const char *path;
        OfficeKind kind;
    } cases[] = {
        {"/p/Report.DOCX", OfficeKind::Docx},
        {"/p/notes.Md", OfficeKind::PlainText},
        {"/p/book.xlsx", OfficeKind::Sheet},
        {"/p/deck.PPTX", OfficeKind::Slides},
        {"/p/scan.pdf", OfficeKind::Pdf},
        {"/p/a.yml", OfficeKind::PlainText},
        {"/p/pic.webp", OfficeKind::Picture},
        {"/p/backup.tar.gz", OfficeKind::External},
        {"/p/README", OfficeKind::External},
        {"/data.old/README", OfficeKind::External},
        {"C:\\data.old\\README", OfficeKind::External},
        {"/p/old.doc", OfficeKind::External},
    };
    for (const auto &c : cases)
        EXPECT_EQ(officeKindFor(QString::fromUtf8(c.path)), c.kind) << c.path;
    // Both kinds of slash separate folders, even mixed in one path.
    EXPECT_EQ(officeFileName(QStringLiteral("C:\\a\\b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(officeFileName(QStringLiteral("plain")), QStringLiteral("plain"));
    // Outside the data folder a name is the user's own, digits and all.
    EXPECT_EQ(officeFileName(QStringLiteral("/home/u/1797461597016_Quotes.xlsx")),
              QStringLiteral("1797461597016_Quotes.xlsx"));
}

// A file kept in the data folder is named by its copy's time stamp and its own name; the editor's
// title shows its own name.
TEST_F(OfficeOpener, AKeptCopyIsTitledByItsOwnName)
{
    // The stamp is dropped only for files under this folder, so the paths are built from it.
    const QString files = AppDb::subDir(QStringLiteral("files"));
    EXPECT_EQ(officeFileName(files + QStringLiteral("/1797461597016_Quotes.xlsx")), QStringLiteral("Quotes.xlsx"));
    // Only the first run of digits and its underscore go; "2026_" is part of the user's own name.
    EXPECT_EQ(officeFileName(files + QStringLiteral("/1797461597016_2026_plan.xlsx")),
              QStringLiteral("2026_plan.xlsx"));
    // A name without a stamp is left as it is.
    EXPECT_EQ(officeFileName(files + QStringLiteral("/Quotes.xlsx")), QStringLiteral("Quotes.xlsx"));

    QWidget *ctx = hostWindow({900, 640});
    ASSERT_TRUE(ctx);
    const QString path = writeFile(files, QStringLiteral("1797461597016_Minutes.md"), QByteArray("# Minutes\n"));
    auto task = openOfficeFile(ctx, path);
    EditorShell *shell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
    EXPECT_EQ(shell->titleLabel()->toolTip(), QStringLiteral("Minutes.md"));
    // The text is untouched, so the shell closes without a question.
    shell->reject();
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
}

TEST_F(OfficeOpener, OtherFilesGoToTheSystemAndARefusalIsSaid)
{
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    // The file is never created: a path of this kind is passed on by its name, without being read.
    const QString path = m_dir.filePath(QStringLiteral("backup.tar.gz"));
    auto ok = openOfficeFile(ctx, path);
    ASSERT_TRUE(waitFor([&] { return ok.isReady(); }));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(path));
    // When the system takes the file, nothing is said.
    EXPECT_TRUE(snackText(ctx).isEmpty());

    m_systemAnswer = false;
    // A name with no dot goes to the system as well, which now refuses it.
    auto refused = openOfficeFile(ctx, m_dir.filePath(QStringLiteral("README")));
    ASSERT_TRUE(waitFor([&] { return refused.isReady(); }));
    EXPECT_EQ(snackText(ctx), QStringLiteral("No app on this device can open that file type."));
}

TEST_F(OfficeOpener, FilesThatCannotBeReadDoNotOpen)
{
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    // The first row is Latin-1: \xE9 would need two continuation bytes to be UTF-8, but a space
    // follows. The second is a sound zip with no slide in it, and the last two are no zips at all.
    // Where a message ends at "Exception: ", the reader's own words are left open.
    const struct {
        QString name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {QStringLiteral("latin.txt"), QByteArray("caf\xE9 au lait"),
         QStringLiteral("Could not open file: Exception: ")},
        {QStringLiteral("empty.pptx"),
         writeZip({entry(QStringLiteral("ppt/presentation.xml"), QStringLiteral("<p/>"))}),
         QStringLiteral("Could not open file: Exception: no slides found")},
        {QStringLiteral("broken.docx"), QByteArray("not a zip"), QStringLiteral("Could not open file: Exception: ")},
        {QStringLiteral("broken.xlsx"), QByteArray("not a zip"), QStringLiteral("Could not open file: Exception: ")},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(m_dir.path(), c.name, c.bytes);
        auto task = openOfficeFile(ctx, path);
        ASSERT_TRUE(waitFor([&] { return task.isReady(); })) << c.name.toStdString();
        // The message of the case before may still be on show while this one takes its place.
        EXPECT_TRUE(waitFor([&] { return snackText(ctx).startsWith(c.message); })) << snackText(ctx).toStdString();
        // The task has ended, so a shell still to come is ruled out too.
        EXPECT_EQ(shownDialog<EditorShell>(), nullptr);
    }
    // A missing file too.
    auto missing = openOfficeFile(ctx, m_dir.filePath(QStringLiteral("gone.md")));
    ASSERT_TRUE(waitFor([&] { return missing.isReady(); }));
    // Only the common start is compared, since what follows depends on how the read failed.
    EXPECT_TRUE(snackText(ctx).startsWith(QStringLiteral("Could not open file: ")));
}

TEST_F(OfficeOpener, PlainTextSavesAndAFailedSaveKeepsTheText)
{
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    const QString path = writeFile(m_dir.path(), QStringLiteral("notes.Md"), QByteArray("first line\n"));
    auto task = openOfficeFile(ctx, path);
    EditorShell *shell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
    EXPECT_EQ(shell->titleLabel()->toolTip(), QStringLiteral("notes.Md"));
    // The plain-text editor gives the shell no subtitle, unlike the DOCX editor with its hint.
    EXPECT_EQ(shell->findChild<QLabel *>(QStringLiteral("shellSubtitle")), nullptr);
    auto *field = shell->findChild<QPlainTextEdit *>(QStringLiteral("plainTextField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("first line\n"));
    // Letters outside ASCII show that the file is written as UTF-8.
    field->setPlainText(QStringLiteral("caf\u00E9 \u2014 second"));
    shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return shell->lastMessage() == QStringLiteral("Saved."); }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("caf\u00E9 \u2014 second"));
    f.close();

    // The file's place taken by a folder: the write fails, the editor stays with its text.
    ASSERT_TRUE(QFile::remove(path));
    // A folder can take the path only once the file is removed, and opening a folder for writing
    // fails.
    ASSERT_TRUE(QDir().mkpath(path));
    field->setPlainText(QStringLiteral("kept"));
    shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    // The rest of the message is the reason for the failure, which is not compared.
    ASSERT_TRUE(waitFor([&] { return shell->lastMessage().startsWith(QStringLiteral("Save failed: ")); }));
    EXPECT_TRUE(shell->isVisible());
    EXPECT_EQ(field->toPlainText(), QStringLiteral("kept"));
    // The opener's task runs as long as the editor is open, so a task that is not ready means the
    // failure did not close it.
    EXPECT_FALSE(task.isReady());
    shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
    ASSERT_TRUE(answerSaveChanges(QStringLiteral("Don't save"))); // "kept" never reached the file
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
}

TEST_F(OfficeOpener, NothingShowsOnceTheCallingViewIsGone)
{
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    const QString path = writeFile(m_dir.path(), QStringLiteral("a.txt"), QByteArray("text"));
    // Neither byte can occur in UTF-8, so this opening is bound to fail, and would have a message
    // to show if its view were still there.
    const QString bad = writeFile(m_dir.path(), QStringLiteral("b.txt"), QByteArray("\xFF\xFE"));
    auto task = openOfficeFile(ctx, path);
    auto failing = openOfficeFile(ctx, bad);
    // From here `ctx` points to a destroyed widget and must not be used, so the checks below look
    // only at the tasks and at open dialogs.
    m_window.reset(); // gone while the files are read
    // Both tasks must still end: losing the view stops what would be shown, not the coroutine.
    ASSERT_TRUE(waitFor([&] { return task.isReady() && failing.isReady(); }));
    EXPECT_EQ(shownDialog<EditorShell>(), nullptr);
}

TEST_F(OfficeOpener, PicturesOpenEvenWhenTheyAreNone)
{
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    const QString good = writeFile(m_dir.path(), QStringLiteral("p.png"), pngBytes(40, 30));
    const QString bad = writeFile(m_dir.path(), QStringLiteral("q.jpg"), QByteArray("nope"));
    for (const QString &p : {good, bad}) {
        auto task = openOfficeFile(ctx, p);
        VexoModal *dlg = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("pictureDialog"))) != nullptr; }));
        auto *view = dlg->findChild<PictureView *>();
        ASSERT_TRUE(view);
        // The dialog comes up for both files; only this flag tells the real picture from the bytes
        // that are none.
        EXPECT_EQ(view->hasPicture(), p == good);
        // A factor far beyond the limit: the zoom stops at 8, with or without a picture.
        view->zoomBy(100);
        EXPECT_DOUBLE_EQ(view->zoom(), 8.0);
        dlg->reject();
        ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
    }
}

TEST_F(OfficeOpener, PdfsOpenOnThePdfModulesPageView)
{
    QWidget *ctx = hostWindow({900, 640});
    const QString path = writeFile(m_dir.path(), QStringLiteral("scan.pdf"), onePagePdf());
    auto task = openOfficeFile(ctx, path);
    VexoModal *dlg = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("pdfViewer"))) != nullptr; }));
    // Looked up by object name as a plain QWidget, because the test does not include the module's
    // own class.
    auto *view = dlg->findChild<QWidget *>(QStringLiteral("pdfView"));
    ASSERT_TRUE(view);
    // The module's view and document, known here only by their meta-objects.
    EXPECT_STREQ(view->metaObject()->className(), "QPdfView");
    // A QVariant holding a pointer to a class derived from QObject can be read as a QObject
    // pointer, so the document's type is not needed.
    QObject *doc = view->property("document").value<QObject *>();
    ASSERT_TRUE(doc);
    // One page means that the document built above was read, its offsets included.
    EXPECT_EQ(doc->property("pageCount").toInt(), 1);
    dlg->reject();
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
}

TEST_F(OfficeOpener, WithoutThePdfModuleTheViewerSaysSoAndStillOffersTheSystem)
{
    QWidget *ctx = hostWindow({900, 640});
    const QString path = writeFile(m_dir.path(), QStringLiteral("scan.pdf"), onePagePdf());
    // A folder with nothing in it, so no module can be found there.
    QTemporaryDir empty;
    const QString saved = modules::folder();
    modules::setFolder(empty.path());
    auto task = openOfficeFile(ctx, path);
    VexoModal *dlg = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("pdfViewer"))) != nullptr; }));
    // The setting is shared by the whole process, so it is put back as soon as the dialog is up,
    // before the checks that could end the test early.
    modules::setFolder(saved);
    // The same object name now belongs to a label; with the module's view in its place this lookup
    // would give null.
    auto *view = dlg->findChild<QLabel *>(QStringLiteral("pdfView"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->text(), QStringLiteral("This PDF cannot be shown here. Open it externally."));
    auto *external = dlg->findChild<QToolButton *>(QStringLiteral("pdfExternal"));
    ASSERT_TRUE(external);
    external->click();
    // Read right after the click with no wait, so the button has to call the opener before click()
    // returns.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    dlg->reject();
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
}

TEST(OfficeText, StrictUtf8)
{
    // The two bytes C3 A9 make one letter.
    EXPECT_EQ(decodeStrictUtf8(QByteArray("caf\xC3\xA9")), QStringLiteral("caf\u00E9"));
    // E9 announces two more bytes and none follow. Throwing matters because a replacement
    // character put in its place would be written over the file's own bytes at the next save.
    EXPECT_THROW(decodeStrictUtf8(QByteArray("caf\xE9")), std::exception);
    EXPECT_THROW(decodeStrictUtf8(QByteArray("\xC3")), std::exception); // cut in the middle
}
