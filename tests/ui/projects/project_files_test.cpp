// The project files panel: names of new files and attached copies, where the copies go, colours
// and icons, the panel's chips, and deletes that never reach outside the files folder.
#include "core/app_db.h"
#include "core/ops/kept_files_ops.h"
#include "core/ops/project_ops.h"
#include "office/docx_document.h"
#include "office/zip_archive.h"
#include "support/test_env.h"
#include "ui/kit/theme.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/projects/new_file_dialog.h"
#include "ui/projects/project_detail.h"
#include "ui/projects/project_files.h"
#include "ui/projects/project_files_panel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vexo;
using namespace vexo::test;

namespace {

// Checks a project's files twice over, as rows in the store and as copies on disk. The
// ProjectFileNames tests call the naming functions directly. The fixture tests save one project
// first, then create, attach and remove files through the same functions the panel relies on, and
// later through a ProjectFilesPanel in a hosted window. Results are read back with rows() and by
// looking in filesDir(), so a test sees what was stored rather than what a widget shows. The name
// prompt, the file picker and the system opener are replaced through shared hooks, which have to
// be put back before another test runs.
QString filesDir() { return AppDb::subDir(QStringLiteral("files")); }

// Makes a file that belongs to the user, away from the files folder. It uses EXPECT because ASSERT
// returns without a value and cannot be used in a function that returns one. The QFile closes when
// it leaves scope, so the bytes are on disk before a caller opens the path.
QString writeOutside(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Gives each test a saved project to hang files on. The base set-up has to come first, since the
// steps after it use dataDir() and store(), and the id handed back by the save is kept for the
// calls that follow.
class ProjectFiles : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        QDir().mkpath(dataDir());
        Project p;
        p.name = QStringLiteral("Atlas");
        p.id = blockOn(ops::saveProject(store(), p));
        m_project = *p.id;
    }
    // Asks the store again on each call, so a check made after a change never works from an old
    // list.
    QList<QVariantMap> rows() { return blockOn(ops::projectFiles(store(), m_project)); }
    qint64 m_project = 0;
};

} // namespace

// The last path component is taken, with either slash as a separator, then trimmed, and the kind's
// extension is added unless the name already ends with it in upper or lower case. "report.txt" as
// a spreadsheet becomes "report.txt.xlsx", because .txt is not that kind's extension. "x/" is
// refused, as nothing is left after the slash.
TEST(ProjectFileNames, NewNamesTakeOneComponentAndTheKindsExtension)
{
    const struct {
        const char *typed;
        NewFileKind kind;
        const char *name; // "" for refused
    } cases[] = {
        {"Plan", NewFileKind::document, "Plan.docx"},
        {"Plan.DOCX", NewFileKind::document, "Plan.DOCX"},
        {"report.txt", NewFileKind::spreadsheet, "report.txt.xlsx"},
        {"  notes ", NewFileKind::text, "notes.txt"},
        {"../../x", NewFileKind::document, "x.docx"},
        {"a\\b\\c.xlsx", NewFileKind::spreadsheet, "c.xlsx"},
        {"..", NewFileKind::document, ""},
        {"dir/.", NewFileKind::text, ""},
        {"x/", NewFileKind::text, ""},
        {"   ", NewFileKind::text, ""},
    };
    for (const auto &c : cases) {
        const std::optional<QString> got = newFileName(QString::fromUtf8(c.typed), c.kind);
        // An empty expected name starts with its closing zero, so the refused cases take the else
        // branch. In the other branch value_or turns an unwanted refusal into readable text
        // instead of reading an empty optional.
        if (*c.name)
            EXPECT_EQ(got.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.name)) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed;
    }
    EXPECT_EQ(newFileMenuText(NewFileKind::spreadsheet), QStringLiteral("New spreadsheet"));
    EXPECT_EQ(newFileValue(NewFileKind::text), QStringLiteral("text"));
}

// The extension is matched without regard to case, and a name that has none, such as README, still
// gets a colour.
TEST(ProjectFileNames, ColoursAndIconsByExtension)
{
    // rgba() packs the colour as alpha, red, green, blue, so the leading FF means fully opaque.
    EXPECT_EQ(fileColorFor(QStringLiteral("Budget.XLSX")).rgba(), 0xFF4EE774u);
    EXPECT_EQ(fileColorFor(QStringLiteral("a.doc")).rgba(), 0xFF4EA7E7u);
    EXPECT_EQ(fileColorFor(QStringLiteral("a.pptx")).rgba(), 0xFFE77C4Eu);
    EXPECT_EQ(fileColorFor(QStringLiteral("scan.pdf")), Vexo::err);
    EXPECT_EQ(fileColorFor(QStringLiteral("README")), Vexo::lilac);
    EXPECT_EQ(fileIconFor(QStringLiteral("n.md")), FileIconKind::document);
    EXPECT_EQ(fileIconFor(QStringLiteral("d.CSV")), FileIconKind::grid);
    EXPECT_EQ(fileIconFor(QStringLiteral("p.jpeg")), FileIconKind::image);
    EXPECT_EQ(fileIconFor(QStringLiteral("x.zip")), FileIconKind::generic);
}

TEST(ProjectFileNames, ATakenNameGetsACounterBeforeItsExtension)
{
    QTemporaryDir dir;
    // The temporary folder's own path may run through a link, and storedFilePath answers with the
    // resolved path, so the expected strings have to be built from the resolved one too.
    const QString canon = QFileInfo(dir.path()).canonicalFilePath();
    const QString first = storedFilePath(dir.path(), 5, QStringLiteral("Plan.docx"));
    EXPECT_EQ(first, canon + QStringLiteral("/5_Plan.docx"));
    // Opening for writing creates an empty file, which is enough to make the name taken. The next
    // call then starts counting at 2.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(storedFilePath(dir.path(), 5, QStringLiteral("Plan.docx")), canon + QStringLiteral("/5_Plan (2).docx"));
    // A dangling link counts as taken: nothing is written through it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("5_README"))));
    // QFile::exists follows links and says false for a dangling one, so that check alone would
    // hand out 5_README. With no extension to stay in front of, the counter goes at the end.
    EXPECT_EQ(storedFilePath(dir.path(), 5, QStringLiteral("README")), canon + QStringLiteral("/5_README (2)"));
    // Folder parts are dropped here as well, so a name that did not pass through newFileName still
    // lands in the folder.
    EXPECT_EQ(storedFilePath(dir.path(), 5, QStringLiteral("../../x")), canon + QStringLiteral("/5_x"));
    // A name with nothing usable in it throws here, while newFileName answers with an empty
    // optional. Callers have to handle the two differently.
    EXPECT_THROW(storedFilePath(dir.path(), 5, QStringLiteral("..")), std::exception);
}

TEST_F(ProjectFiles, NewFilesAreMadeInsideTheFilesFolder)
{
    const std::optional<QString> doc =
        blockOn(createProjectFile(m_project, QStringLiteral("../../x"), NewFileKind::document));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(liesInside(*doc, filesDir()));
    // The front of the name is a stamp that differs from run to run, so just the ending is
    // compared.
    EXPECT_TRUE(QFileInfo(*doc).fileName().endsWith(QStringLiteral("_x.docx")));
    QFile f(*doc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A docx is a zip archive and cannot be an empty file. The new one must parse and contain no
    // text, unlike the new text file below, which has zero bytes.
    EXPECT_EQ(docToEditorText(parseDocx(f.readAll())), QString());
    const std::optional<QString> sheet =
        blockOn(createProjectFile(m_project, QStringLiteral("report.txt"), NewFileKind::spreadsheet));
    ASSERT_TRUE(sheet);
    const std::optional<QString> text =
        blockOn(createProjectFile(m_project, QStringLiteral("todo"), NewFileKind::text));
    ASSERT_TRUE(text);
    EXPECT_EQ(QFileInfo(*text).size(), 0);
    // A refused name gives no path, and the count of three rows after four calls shows that it
    // leaves no row either.
    EXPECT_FALSE(blockOn(createProjectFile(m_project, QStringLiteral(".."), NewFileKind::text)));

    const QList<QVariantMap> r = rows();
    ASSERT_EQ(r.size(), 3);
    QStringList names;
    for (const QVariantMap &row : r)
        names << row.value(QStringLiteral("name")).toString();
    // The rows come back by name and not by age: x.docx was made first and is listed last.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("report.txt.xlsx"), QStringLiteral("todo.txt"), QStringLiteral("x.docx")}));
}

TEST_F(ProjectFiles, AttachmentsNamedAlikeKeepTheirOwnCopies)
{
    // Two folders are needed because one folder cannot hold two files called notes.txt.
    QTemporaryDir a, b;
    const QString one = writeOutside(a, QStringLiteral("notes.txt"), "first");
    const QString two = writeOutside(b, QStringLiteral("notes.txt"), "second");
    // The clock stays fixed while this object lives, so both copies ask for the same stored name
    // and the second has to take the counter. With a running clock the stamps could differ and the
    // clash would go untested.
    auto fixed = fixClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    blockOn(attachProjectFile(m_project, one));
    blockOn(attachProjectFile(m_project, two)); // same stamp, same name
    const QList<QVariantMap> r = rows();
    ASSERT_EQ(r.size(), 2);
    QStringList contents;
    for (const QVariantMap &row : r) {
        // The counter belongs to the stored path. The name shown to the user stays the one that
        // was picked, for both rows.
        EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("notes.txt"));
        const QString path = openableFilePath(row.value(QStringLiteral("path")).toString());
        EXPECT_TRUE(liesInside(path, filesDir()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        contents << QString::fromUtf8(f.readAll());
    }
    // Both rows have the same name, so their order says nothing about which copy comes first.
    // Sorting makes the comparison independent of it.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(QFile::exists(one)); // the picked file stays where it is
}

TEST_F(ProjectFiles, DeletingReachesOnlyCopiesInTheFilesFolder)
{
    QTemporaryDir outside;
    const QString foreign = writeOutside(outside, QStringLiteral("keep.txt"), "mine");
    // Writing the row directly skips attachProjectFile, which would have made a copy and stored
    // the path of that copy instead.
    blockOn(ops::addProjectFile(store(), m_project, QStringLiteral("keep.txt"), foreign)); // as a synced row might
    const std::optional<QString> own = blockOn(createProjectFile(m_project, QStringLiteral("Plan"), NewFileKind::text));
    ASSERT_TRUE(own);
    // A link inside the files folder that points outside it.
    const QString link = QDir(filesDir()).filePath(QStringLiteral("9_link.txt"));
    // The link's own path lies in the files folder, so a check on the path text would accept it.
    // Its target has to be taken into account.
    ASSERT_TRUE(QFile::link(foreign, link));
    blockOn(ops::addProjectFile(store(), m_project, QStringLiteral("link.txt"), link));

    // Removal has two steps: removeProjectFile deals with the row and answers with the files that
    // may go, and removeKeptFiles is then given that list. The loop runs over the list read at its
    // start, so dropping rows on the way does not disturb it.
    for (const QVariantMap &row : rows())
        blockOn(ops::removeKeptFiles(store(), blockOn(removeProjectFile(row)).files));
    // Rows go whatever their path is; the limit applies to the files on disk.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_FALSE(QFile::exists(*own));
    // The outside file is never what the panel opens either.
    EXPECT_NE(openableFilePath(foreign), foreign);
}

TEST_F(ProjectFiles, ThePanelShowsChipsAndRunsItsActions)
{
    QWidget *ctx = hostWindow({900, 640}); // the calling view, as the project page would be
    ASSERT_TRUE(ctx);
    // The window is the panel's Qt parent and deletes it, so the test does not.
    auto *panel = new ProjectFilesPanel(ctx);
    panel->setProject(m_project, QColor(0xFF3B82F6));
    panel->setFiles({});
    panel->resize(600, 120);
    panel->show();
    // isVisible is true once the parents are shown too, which is why the panel is shown before
    // this check.
    EXPECT_TRUE(panel->findChild<QLabel *>(QStringLiteral("filesEmpty"))->isVisible());
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("filesEmpty"))->text(),
              QStringLiteral("No files yet \u2014 attach one or create a document/sheet."));
    EXPECT_EQ(panel->findChild<QAbstractButton *>(QStringLiteral("filesAttach"))->toolTip(),
              QStringLiteral("Attach a file"));
    QStringList menu;
    for (QAction *a : panel->findChild<QMenu *>(QStringLiteral("filesNewMenu"))->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("New Word document"), QStringLiteral("New spreadsheet"),
                                 QStringLiteral("New text file")}));

    // A new file through the dialog's stand-in, then opened.
    QString askedTitle;
    // This hook and the ones below hold references to local variables, so leaving one set after
    // the test would make a later call write to variables that are gone.
    ProjectFilesPanel::nameOverride() = [&](const QString &title) -> std::optional<QString> {
        askedTitle = title;
        return QStringLiteral("Plan");
    };
    auto saved = officeExternalOpener();
    QList<QUrl> opened;
    officeExternalOpener() = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    // The result is kept rather than blocked on, because the test itself has to close the editor
    // that this call brings up.
    auto made = panel->newFile(NewFileKind::text);
    EditorShell *shell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
    // The prompt's title is not the menu's text: the menu says "New text file" and the prompt "New
    // text".
    EXPECT_EQ(askedTitle, QStringLiteral("New text"));
    shell->reject();
    ASSERT_TRUE(waitFor([&] { return made.isReady(); }));
    ProjectFilesPanel::nameOverride() = nullptr;

    // An attachment through the picker's stand-in.
    QTemporaryDir outside;
    const QString picked = writeOutside(outside, QStringLiteral("archive.tar.gz"), "zz");
    ProjectFilesPanel::pickOverride() = [&] { return picked; };
    blockOn(panel->attachFile());
    ProjectFilesPanel::pickOverride() = nullptr;

    panel->setFiles(rows());
    ASSERT_EQ(panel->chips().size(), 2);
    EXPECT_FALSE(panel->findChild<QLabel *>(QStringLiteral("filesEmpty"))->isVisible());
    // Names are ordered by character code: capital P (0x50) comes before small a (0x61), so
    // Plan.txt is ahead of archive.tar.gz.
    EXPECT_EQ(panel->chips()[0]->name(), QStringLiteral("Plan.txt"));
    EXPECT_EQ(panel->chips()[1]->name(), QStringLiteral("archive.tar.gz"));

    // A tap on the chip opens it (this one goes to the system); a tap on its cross removes it.
    FileChip *chip = panel->chips()[1];
    // A point 12 pixels from the left edge at half height hits the chip's body and stays away from
    // the cross, which has its own action.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(12, chip->height() / 2));
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }));
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("_archive.tar.gz")));
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->crossRect().center());
    // The click does not wait for the removal, so the test polls the store until one of the two
    // rows is left.
    ASSERT_TRUE(waitFor([&] { return rows().size() == 1; }));
    officeExternalOpener() = saved;
}

TEST_F(ProjectFiles, AFailingStoreIsSaidAndLeavesNoFileBehind)
{
    QWidget *ctx = hostWindow({900, 640});
    ASSERT_TRUE(ctx);
    auto *panel = new ProjectFilesPanel(ctx);
    panel->setProject(m_project, QColor(0xFF3B82F6));
    panel->setFiles({});
    panel->resize(600, 120);
    panel->show();
    // Makes SQLite itself refuse the given statement, so the failure passes through the real write
    // path with a known message. Both places in the text take the word, so "INSERT" creates
    // refuse_INSERT, the name dropped further down.
    const auto refuse = [&](const char *what) {
        sql([what](Sql &s) {
            s.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON project_files BEGIN "
                                  "SELECT RAISE(ABORT, 'the disk is full'); END")
                       .arg(QString::fromLatin1(what)));
        });
    };
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed.
    const auto storedFiles = [] { return QDir(filesDir()).entryList(QDir::Files | QDir::Hidden); };
    refuse("INSERT");

    // Attach: said at the bottom of the window, and the copy goes again.
    QTemporaryDir outside;
    const QString picked = writeOutside(outside, QStringLiteral("archive.tar.gz"), "zz");
    ProjectFilesPanel::pickOverride() = [&] { return picked; };
    // The call ends normally although the insert is refused: the panel turns the error into a
    // message instead of passing it on to the caller.
    blockOn(panel->attachFile());
    ProjectFilesPanel::pickOverride() = nullptr;
    EXPECT_TRUE(snackText(ctx).startsWith(QStringLiteral("Could not attach archive.tar.gz: ")))
        << snackText(ctx).toStdString();
    EXPECT_TRUE(snackText(ctx).contains(QStringLiteral("the disk is full")));
    EXPECT_TRUE(storedFiles().isEmpty()) << storedFiles().join(", ").toStdString();
    EXPECT_TRUE(rows().isEmpty());

    // Create: said in the dialog, which keeps the typed name; the written file goes again.
    auto making = panel->newFile(NewFileKind::document);
    NewFileDialog *dlg = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dlg = shownDialog<NewFileDialog>()) != nullptr; }));
    QTest::keyClicks(dlg->field(), QStringLiteral("Plan"));
    dlg->primaryButton()->click();
    // The label is part of the dialog from the start, so its becoming visible, not its existence,
    // marks the failure.
    ASSERT_TRUE(waitFor([&] { return dlg->findChild<QLabel *>(QStringLiteral("editorError"))->isVisible(); }));
    EXPECT_TRUE(dlg->findChild<QLabel *>(QStringLiteral("editorError"))
                    ->text()
                    .startsWith(QStringLiteral("Could not create Plan.docx: ")))
        << dlg->findChild<QLabel *>(QStringLiteral("editorError"))->text().toStdString();
    // The message names Plan.docx while the field still says Plan: the extension is added for the
    // file and not written back into the field.
    EXPECT_EQ(dlg->field()->text(), QStringLiteral("Plan"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(storedFiles().isEmpty()) << storedFiles().join(", ").toStdString();

    // Once the store takes rows again, the same dialog makes the file and opens it.
    sql([](Sql &s) { s.exec(QStringLiteral("DROP TRIGGER refuse_INSERT")); });
    // The first newFile call is still under way, so this second click is a retry inside it and no
    // new call is needed.
    dlg->primaryButton()->click();
    EditorShell *shell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
    shell->reject();
    ASSERT_TRUE(waitFor([&] { return making.isReady(); }));
    ASSERT_EQ(rows().size(), 1);
    // One row and one file show that the refused attempt left nothing that the retry would add to.
    EXPECT_EQ(storedFiles().size(), 1);

    // Remove: said at the bottom of the window; the row and its copy stay.
    refuse("DELETE");
    // If the copy went before the row, a refused delete would leave a row pointing at nothing. The
    // checks below hold the two together.
    blockOn(panel->removeFile(rows().first()));
    // Messages show one at a time: this one follows the attach message once that has gone.
    EXPECT_TRUE(
        waitFor([&] { return snackText(ctx).startsWith(QStringLiteral("Could not remove Plan.docx: ")); }, 15000))
        << snackText(ctx).toStdString();
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(storedFiles().size(), 1);
}
