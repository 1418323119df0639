// Pictures of the document editors and the project files panel in both palettes, for a person to
// look at. Written only when VEXO_SHOTS_DIR names a folder.
#include "office/docx_writer.h"
#include "office/office_error.h"
#include "office/office_fixtures.h"
#include "office/xlsx_editor.h"
#include "support/test_env.h"
#include "ui/kit/theme.h"
#include "ui/office/docx_editor.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/sheet_editor.h"
#include "ui/projects/new_file_dialog.h"
#include "ui/projects/project_files_panel.h"
#include "ui/shots.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vexo;
using namespace vexo::test;

namespace {

// Opens documents, a workbook, a slide deck, a text file, the new file dialog and the project
// files panel over a host window, and hands each to the picture helper in the dark and the light
// palette. For the editors, put() writes a file into the fixture's temporary folder and returns
// its path; shoot() then opens it, lets a callback prepare the editor, takes the picture and
// closes the window. The other two tests build their window themselves in the same order: palette,
// host window, content, picture. Dialogs are found by type among the visible windows, so one has
// to be gone before the next round opens another.
class OfficeShots : public ShotsTest {
protected:
    // Writing the same name again replaces the file. The checks here are EXPECT ones because an
    // ASSERT can only return from a void function, and this one returns the path.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Opens the file over a window of `size`, prepares it, grabs the editor, closes it.
    void shoot(const QString &path, const QString &shot, QSize size,
               const std::function<void(EditorShell *)> &prepare = {})
    {
        // The whole cycle of opening and closing runs once per palette, so `prepare` runs twice,
        // on a freshly opened editor both times, and must not count on what an earlier call left
        // behind.
        for (const bool light : {false, true}) {
            switchPalette(light);
            QWidget *ctx = hostWindow(size);
            ASSERT_TRUE(ctx);
            // The task stays pending while the window is open. Waiting for it after the click on
            // close keeps the search in the next round from finding the old shell.
            auto task = openOfficeFile(ctx, path);
            EditorShell *shell = nullptr;
            ASSERT_TRUE(waitFor([&] { return (shell = shownDialog<EditorShell>()) != nullptr; }));
            if (prepare)
                prepare(shell);
            // The namespace has to be spelled out: inside the class, plain shoot() finds the
            // member above, which hides the free function of that name.
            test::shoot(shell, QStringLiteral("%1_%2").arg(shot, light ? "light" : "dark"), 120);
            shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
            ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
        }
    }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(OfficeShots, Editors)
{
    // One picture is passed along, so [img:1] has something to stand for while [img:9] does not
    // and remains plain text in the paragraph.
    const QList<QByteArray> pics{pngBytes(520, 240)};
    const QString docx = put(QStringLiteral("Quarterly report with a rather long file name for the header.docx"),
                             buildDocx({QStringLiteral("# Quarterly report"), QStringLiteral("## Highlights"),
                                        QStringLiteral("- Revenue up 12 %"), QStringLiteral("- Two new hires"),
                                        QStringLiteral("[img:1]"), QStringLiteral("### Next steps"),
                                        QStringLiteral("Ship the beta before the holidays. [img:9] stays text.")},
                                       pics));
    // Bullets as typed in the editor (a saved file keeps them as a typed bullet sign).
    shoot(docx, QStringLiteral("docx_view"), {1000, 700}, [](EditorShell *s) {
        auto *v = s->findChild<DocxEditorView *>();
        v->field()->setPlainText(QStringLiteral("# Quarterly report\n## Highlights\n- Revenue up 12 %\n- Two new "
                                                "hires\n[img:1]\n### Next steps\nShip the beta before the holidays. "
                                                "[img:9] stays text."));
        // The text is replaced first and the mode switched last, so the view is drawn from the
        // text set here rather than from the one read from the file.
        v->setMode(DocxEditorView::Mode::View);
    });
    shoot(docx, QStringLiteral("docx_edit"), {1000, 700},
          [](EditorShell *s) { s->findChild<DocxEditorView *>()->setMode(DocxEditorView::Mode::Edit); });
    // A document of one empty paragraph, in a narrow window: the smallest content the editor can
    // be asked to show.
    shoot(put(QStringLiteral("empty.docx"), buildDocx({QString()}, {})), QStringLiteral("docx_empty"), {520, 600});
    // As Word writes them: a text box (shown once, after its paragraph), a tab and a line break.
    const QString boxed = put(
        QStringLiteral("Boxed.docx"),
        wordPackage(para(QStringLiteral("Invoice")) +
                    QStringLiteral("<w:p><w:r><w:t>Name</w:t><w:tab/><w:t>Amount</w:t><w:br/><w:t>Milk</w:t><w:tab/>"
                                   "<w:t>2.50</w:t></w:r>%1</w:p>")
                        .arg(wordTextBox(QStringLiteral("Paid in full"))) +
                    para(QStringLiteral("Thank you."))));
    shoot(boxed, QStringLiteral("docx_textbox_view"), {800, 500});
    shoot(boxed, QStringLiteral("docx_textbox_edit"), {800, 500},
          [](EditorShell *s) { s->findChild<DocxEditorView *>()->setMode(DocxEditorView::Mode::Edit); });

    const QString sheet = put(QStringLiteral("Budget.xlsx"), writeZip(workbookEntries()));
    // Rows and columns count from zero, so (5, 1) is B6 and (6, 0) is A7. B4 sums to 6.5 in this
    // workbook, so the new formula gives 6.5 * 1.21 = 7.865. The edits go straight to the editor
    // behind the grid, which is why the model is rebuilt before the picture.
    shoot(sheet, QStringLiteral("sheet"), {1000, 600}, [](EditorShell *s) {
        auto *v = s->findChild<SheetEditorView *>();
        v->editor().setPending(5, 1, QStringLiteral("=B4*1.21"));
        v->editor().setPending(6, 0, QStringLiteral("A long label that does not fit its cell"));
        v->model()->rebuild();
    });
    shoot(sheet, QStringLiteral("sheet_narrow"), {420, 640});

    // Three slides for three layouts: two short runs, no text at all, and one run long enough to
    // wrap.
    const QString deck =
        put(QStringLiteral("Pitch.pptx"),
            writeZip({entry(QStringLiteral("ppt/slides/slide1.xml"),
                            slideXml({QStringLiteral("VeXo"), QStringLiteral("Everything in one place")})),
                      entry(QStringLiteral("ppt/slides/slide2.xml"), slideXml({})),
                      entry(QStringLiteral("ppt/slides/slide3.xml"),
                            slideXml({QStringLiteral("A much longer paragraph of speaker text that wraps over more "
                                                     "than one line in its field so the field grows with it.")}))}));
    shoot(deck, QStringLiteral("slides"), {900, 640});
    shoot(put(QStringLiteral("notes.md"), "# Notes\n\nPlain text, edited as it is.\n"), QStringLiteral("text"),
          {800, 500});
}

TEST_F(OfficeShots, NewFileDialogThatFailed)
{
    for (const bool light : {false, true}) {
        switchPalette(light);
        QWidget *ctx = hostWindow({700, 500});
        ASSERT_TRUE(ctx);
        // The body has no co_await or co_return, so this is an ordinary function and not a
        // coroutine: the exception leaves the call itself, before a task exists to be awaited.
        const NewFileDialog::Create refuse = [](QString) -> QCoro::Task<std::optional<QString>> {
            throw OfficeError(QStringLiteral("Could not create Plan.docx: the disk is full"));
        };
        auto asked = askNewFile(ctx, QStringLiteral("New document"), refuse);
        NewFileDialog *dlg = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dlg = shownDialog<NewFileDialog>()) != nullptr; }));
        QTest::keyClicks(dlg->field(), QStringLiteral("Plan"));
        dlg->primaryButton()->click();
        // Creation has failed once the error label shows. The label is looked up by name and used
        // at once, so it has to exist in the dialog before the failure too, just hidden.
        ASSERT_TRUE(waitFor([&] { return dlg->findChild<QLabel *>(QStringLiteral("editorError"))->isVisible(); }));
        test::shoot(dlg, QStringLiteral("new_file_failed_%1").arg(light ? "light" : "dark"), 80);
        // The dialog is still open after the failure, so it is dismissed by hand; otherwise the
        // task from askNewFile would not finish.
        dlg->reject();
        ASSERT_TRUE(waitFor([&] { return asked.isReady(); }));
    }
}

TEST_F(OfficeShots, FilesPanel)
{
    for (const bool light : {false, true}) {
        switchPalette(light);
        // Four pictures come out of the two loops: filled and empty, in either palette.
        for (const bool empty : {false, true}) {
            QWidget *ctx = hostWindow({900, 640});
            ASSERT_TRUE(ctx);
            auto *panel = new ProjectFilesPanel(ctx);
            panel->setProject(1, QColor(0xFFE4572E));
            QList<QVariantMap> rows;
            // The names mix upper and lower case endings, a name with no ending and one too long
            // for the panel. The rows share one id and path, as just the names matter for the
            // picture.
            if (!empty)
                for (const char *n : {"Budget.XLSX", "Design notes.docx", "Pitch.pptx", "scan.pdf", "logo.png",
                                      "README", "A very long file name that has to be cut somewhere sensible.txt"})
                    rows << QVariantMap{{QStringLiteral("id"), 1},
                                        {QStringLiteral("name"), QString::fromUtf8(n)},
                                        {QStringLiteral("path"), QStringLiteral("/x")}};
            panel->setFiles(rows);
            const int w = 520;
            // Measured after setFiles, because the height depends on the rows. heightForWidth
            // gives -1 for a widget whose layout has no such rule, and then the minimum size hint
            // wins.
            panel->resize(w, std::max(panel->heightForWidth(w), panel->minimumSizeHint().height()));
            panel->show();
            // The empty state adds its own part to the name, as in files_panel_dark and
            // files_panel_empty_dark, so the pictures don't overwrite one another.
            test::shoot(panel,
                        QStringLiteral("files_panel%1_%2")
                            .arg(empty ? QStringLiteral("_empty") : QString(), light ? "light" : "dark"),
                        80);
        }
    }
}
