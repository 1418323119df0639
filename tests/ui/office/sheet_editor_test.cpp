// The spreadsheet editor: grid size per sheet, the sheet picker, cells as the grid draws them,
// the edit dialog, pending edits across sheets and saves, and results shared within one repaint.
#include "office/office_fixtures.h"
#include "office/xls_formula.h"
#include "office/xlsx_editor.h"
#include "support/case_name.h"
#include "support/test_env.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_glyphs.h"
#include "ui/office/office_opener.h"
#include "ui/office/office_test_util.h"
#include "ui/office/sheet_editor.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives the spreadsheet editor the way a user would, through its grid, sheet picker, cell dialog
// and save button, then decodes the saved file to see what was stored. open() writes a workbook
// and openPath() shows the one at m_path; type() runs a cell's dialog to the end, and close()
// leaves the editor, declining to save if it is asked. Edits are pending in the editor behind the
// view, and the grid's model shows them before a save. The last test leaves the window out and
// compares formula results from the editor alone. Rows and columns count from zero throughout, so
// (3, 1) is B4.
class SheetEditor : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_ctx = hostWindow({900, 640});
        ASSERT_TRUE(m_ctx);
    }
    SheetEditorView *open(const QByteArray &bytes)
    {
        m_path = m_dir.filePath(QStringLiteral("book.xlsx"));
        QFile f(m_path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed by hand because the editor reads the file before this function returns; bytes
        // still in the buffer of an open QFile would be missing from it.
        f.close();
        return openPath();
    }
    // Separate from open() so that a test can show a file it made in another way, by setting
    // m_path first.
    SheetEditorView *openPath()
    {
        m_task.emplace(openOfficeFile(m_ctx, m_path));
        EXPECT_TRUE(waitFor([&] { return (m_shell = shownDialog<EditorShell>()) != nullptr; }));
        return m_shell ? m_shell->findChild<SheetEditorView *>() : nullptr;
    }
    // `edited`: the edits are left unsaved, as the question before closing allows.
    void close(bool edited = false)
    {
        m_shell->findChild<QToolButton *>(QStringLiteral("shellClose"))->click();
        // The flag is a check as well as a choice. With true, the question has to appear or the
        // expectation fails; with false, an unexpected question would keep the task from
        // finishing.
        if (edited)
            EXPECT_TRUE(answerSaveChanges(QStringLiteral("Don't save")));
        EXPECT_TRUE(waitFor([&] { return m_task->isReady(); }));
    }
    // Runs the edit dialog of a cell and types `text` with OK.
    void type(SheetEditorView *v, int row, int column, const QString &text, QString *title = nullptr)
    {
        // The task is pending while the dialog is open, so the dialog is looked for before the
        // task is waited on. Waiting first would never end by itself, as nobody would have
        // answered.
        auto task = v->editCell(row, column);
        VexoModal *dlg = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("cellDialog"))) != nullptr; }));
        // Read now, because the dialog is closed by the Return key below.
        if (title)
            *title = dlg->findChild<QLabel *>(QStringLiteral("cellDialogTitle"))->text();
        auto *field = dlg->findChild<QLineEdit *>(QStringLiteral("cellField"));
        // Replaces what the dialog started with, so `text` is the complete new content and not an
        // addition to it.
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
    }
    QByteArray bookBytes() { return writeZip(workbookEntries()); }

    QTemporaryDir m_dir;
    QWidget *m_ctx = nullptr; // the calling view, as the project page would be
    QString m_path;
    std::optional<QCoro::Task<>> m_task;
    EditorShell *m_shell = nullptr;
};

} // namespace

TEST_F(SheetEditor, ANewWorkbookShowsEightByFourWithoutAPicker)
{
    m_path = m_dir.filePath(QStringLiteral("new.xlsx"));
    // Writing an empty workbook is asynchronous; it has to be finished before the path is opened.
    blockOn(writeEmptyXlsx(m_path));
    SheetEditorView *v = openPath();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->model()->rowCount(), 8);
    EXPECT_EQ(v->model()->columnCount(), 4);
    // isVisibleTo asks whether the widget would show if the view did, so the answer does not
    // depend on the windows around it.
    EXPECT_FALSE(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->isVisibleTo(v));
    EXPECT_FALSE(v->findChild<QLabel *>(QStringLiteral("sheetLabel"))->isVisibleTo(v));
    EXPECT_EQ(v->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("D"));
    EXPECT_EQ(m_shell->titleLabel()->toolTip(), QStringLiteral("new.xlsx"));
    close();
}

TEST_F(SheetEditor, AddedRowsBelongToTheirSheet)
{
    SheetEditorView *v = open(bookBytes());
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->isVisibleTo(v));
    EXPECT_EQ(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->count(), 2);
    EXPECT_EQ(v->model()->rowCount(), 8); // 4 rows of data + 4
    v->findChild<QPushButton *>(QStringLiteral("sheetAddRow"))->click();
    v->findChild<QPushButton *>(QStringLiteral("sheetAddRow"))->click();
    // The fixture's first sheet has 4 columns of data and the grid adds 2 spare ones, so one more
    // makes 7. Added rows and columns count per sheet: the second sheet still shows 8 by 4 and the
    // first has its 10 rows again on return.
    v->findChild<QPushButton *>(QStringLiteral("sheetAddColumn"))->click();
    EXPECT_EQ(v->model()->rowCount(), 10);
    EXPECT_EQ(v->model()->columnCount(), 7); // 4 + 2 + 1
    v->chooseSheet(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->itemText(1));
    EXPECT_EQ(v->model()->rowCount(), 8);
    EXPECT_EQ(v->model()->columnCount(), 4);
    v->chooseSheet(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->itemText(0));
    EXPECT_EQ(v->model()->rowCount(), 10);
    // Nothing was typed, yet the added rows and column alone make the document count as edited, so
    // the question is expected.
    close(true);
}

TEST_F(SheetEditor, CellsShowResultsAndSaveWhatWasTyped)
{
    SheetEditorView *v = open(bookBytes());
    ASSERT_TRUE(v);
    SheetGridModel *m = v->model();
    const QModelIndex b4 = m->index(3, 1); // =SUM(B2:B3)
    EXPECT_EQ(m->data(b4, Qt::DisplayRole).toString(), QStringLiteral("6.5"));
    // The tooltip gives the formula behind a result; a cell holding plain text has no tooltip at
    // all, as the check on A2 shows.
    EXPECT_EQ(m->data(b4, Qt::ToolTipRole).toString(), QStringLiteral("=SUM(B2:B3)"));
    EXPECT_EQ(m->data(b4, Qt::ForegroundRole).value<QColor>(), QColor::fromRgba(officecolor::sheet));
    // The role holds a combination of flags, so the horizontal one is tested by mask instead of by
    // equality.
    EXPECT_TRUE(m->data(b4, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    const QModelIndex a2 = m->index(1, 0);
    EXPECT_TRUE(m->data(a2, Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    EXPECT_FALSE(m->data(a2, Qt::ToolTipRole).isValid());
    EXPECT_EQ(m->data(m->index(0, 0), Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);

    QString title;
    // A comma is accepted as the decimal sign. B2 holds 2.5 and B3 held 4, which gave 6.5; with
    // 12.5 in B3 the sum becomes 15.
    type(v, 2, 1, QStringLiteral("12,5"), &title);
    EXPECT_EQ(title, QStringLiteral("B3"));
    EXPECT_EQ(m->data(b4, Qt::DisplayRole).toString(), QStringLiteral("15")); // sees the unsaved edit
    EXPECT_TRUE(m->data(m->index(2, 1), Qt::BackgroundRole).isValid());
    // The space in front matters. The grid shows the result 1, but what is stored is the text "
    // =1" as typed and not a formula, which the decoded file confirms below.
    type(v, 5, 0, QStringLiteral(" =1"));
    EXPECT_EQ(m->data(m->index(5, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));
    // On the other sheet, then back: both edits are still pending.
    v->chooseSheet(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->itemText(1));
    // B2 means the cell on the sheet being edited. It holds 7 on the second sheet, hence 14; the
    // first sheet's 2.5 would have given 5.
    type(v, 0, 0, QStringLiteral("=B2*2"));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("14"));
    v->chooseSheet(v->findChild<QComboBox *>(QStringLiteral("sheetPicker"))->itemText(0));
    // isPending asks about the current sheet, so the first sheet has to be chosen again before its
    // edit can be seen.
    EXPECT_TRUE(v->editor().isPending(2, 1));

    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return m_shell->lastMessage() == QStringLiteral("Saved."); }));
    EXPECT_TRUE(v->editor().isPending(2, 1)); // still tinted after saving
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Decoded from the bytes on disk, so these checks do not lean on what the open editor
    // remembers.
    const XlsxWorkbook book = XlsxWorkbook::decode(f.readAll());
    EXPECT_EQ(book.cell(0, 2, 1), XlsxValue::decimal(12.5));
    EXPECT_EQ(book.cell(0, 5, 0), XlsxValue::text(QStringLiteral(" =1")));
    EXPECT_EQ(book.cell(1, 0, 0), XlsxValue::formula(QStringLiteral("B2*2")));
    EXPECT_EQ(book.cell(0, 3, 1), XlsxValue::formula(QStringLiteral("SUM(B2:B3)")));
    // No question is expected: a saved cell is still reported as pending, but it no longer counts
    // as unsaved.
    close();
}

TEST_F(SheetEditor, ACellThatDoesNotReadBackIsNamedAndTheOtherEditsSave)
{
    SheetEditorView *v = open(bookBytes());
    ASSERT_TRUE(v);
    type(v, 0, 0, QStringLiteral("bad") + QChar(0xD800)); // a lone surrogate cannot be stored
    // The cell keeps its date format, so the number is taken as a day count: day 1 is 1 January
    // 1900, day 31 is 31 January, and day 42 is therefore 11 February.
    type(v, 2, 3, QStringLiteral("42"));                  // a number in a date cell
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return !m_shell->lastMessage().isEmpty(); }));
    EXPECT_EQ(m_shell->lastMessage(), QStringLiteral("Saved, except Data!A1, which does not read back as typed."));
    EXPECT_TRUE(v->editor().isPending(0, 0));
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const XlsxWorkbook book = XlsxWorkbook::decode(f.readAll());
    // The refused cell keeps its old value in the file while the other edit is written, so one bad
    // cell does not hold back the rest.
    EXPECT_EQ(book.cell(0, 0, 0), XlsxValue::text(QStringLiteral("Name")));
    EXPECT_EQ(book.cell(0, 2, 3), XlsxValue::dateTime(XlsxValue::Kind::Date, QStringLiteral("1900-02-11")));
    close(true); // the cell that did not read back is still an unsaved edit
}

TEST_F(SheetEditor, CancelChangesNothing)
{
    SheetEditorView *v = open(bookBytes());
    ASSERT_TRUE(v);
    // The dialog is driven by hand here because type() confirms with Return, and this test has to
    // leave by the other way.
    auto task = v->editCell(0, 0);
    VexoModal *dlg = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dlg = shownNamed<VexoModal>(QStringLiteral("cellDialog"))) != nullptr; }));
    dlg->findChild<QLineEdit *>(QStringLiteral("cellField"))->setText(QStringLiteral("changed"));
    dlg->reject();
    ASSERT_TRUE(waitFor([&] { return task.isReady(); }));
    EXPECT_FALSE(v->editor().isPending(0, 0));
    // Closing without a question confirms that the cancelled text left no edit behind.
    close();
}

// The fixture workbook with a duration and a clock time too: E2 holds a day and a half under
// "[h]:mm", E3 six in the evening under the built-in "h:mm".
QByteArray bookWithDuration()
{
    QList<ZipEntry> entries = workbookEntries();
    for (ZipEntry &e : entries) {
        if (e.name == "xl/styles.xml") {
            // The replacements match the fixture's text exactly and do nothing when it is not
            // found, so a change to the fixture's styles or cells has to be repeated here.
            e.data.replace(R"(<numFmts count="1">)",
                           R"(<numFmts count="2"><numFmt numFmtId="165" formatCode="[h]:mm"/>)");
            e.data.replace(R"(<cellXfs count="3">)", R"(<cellXfs count="5">)");
            // Cell styles are numbered by position from 0. After the three that exist, the new
            // ones are 3 and 4, which the s attributes of E2 and E3 point to. Format 20 is built
            // in, so just 165 needs an entry of its own above.
            e.data.replace("</cellXfs>",
                           R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
                           R"(<xf numFmtId="20" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)");
        }
        if (e.name == "xl/worksheets/sheet1.xml") {
            // Cells within a row stand in column order, so E2 goes right after D2. Its value
            // counts days: 1.5 * 24 is 36 hours, and the 0.75 in E3 is 18:00.
            e.data.replace(R"(<c r="D2" t="b"><v>1</v></c>)",
                           R"(<c r="D2" t="b"><v>1</v></c><c r="E2" s="3"><v>1.5</v></c>)");
            e.data.replace(R"(<c r="D3" s="2"><v>45000</v></c>)",
                           R"(<c r="D3" s="2"><v>45000</v></c><c r="E3" s="4"><v>0.75</v></c>)");
        }
    }
    return writeZip(entries);
}

struct UnchangedCase {
    const char *name;
    int row;
    int column;
    const char *shown;   // what the dialog starts with
    const char *element; // the cell as the file holds it
};

// Takes the helpers of SheetEditor and adds a table of cells as the parameter.
class UnchangedOk : public SheetEditor, public ::testing::WithParamInterface<UnchangedCase> {};

// Confirms the cell's dialog with the very text it started with. That must not count as an edit,
// since reading "2023-03-15" or "36:00:00" back in could store the value in another form.
TEST_P(UnchangedOk, LeavesTheSavedCellIdentical)
{
    const UnchangedCase &c = GetParam();
    SheetEditorView *v = open(bookWithDuration());
    ASSERT_TRUE(v);
    // Taken before the dialog runs, to be compared with the cell decoded from the saved file.
    const XlsxValue before = v->editor().workbook().cell(0, c.row, c.column);
    EXPECT_EQ(v->editor().valueAt(c.row, c.column).toStdString(), c.shown);
    type(v, c.row, c.column, v->editor().valueAt(c.row, c.column)); // OK without a change
    EXPECT_FALSE(v->editor().isPending(c.row, c.column));
    // Column 6 is G, beyond the data. Without an edit in this row the row might simply be copied,
    // and the check on its other cell would prove little.
    type(v, c.row, 6, QStringLiteral("other")); // an edit in the same row, which is written anew
    m_shell->findChild<QPushButton *>(QStringLiteral("shellSave"))->click();
    ASSERT_TRUE(waitFor([&] { return m_shell->lastMessage() == QStringLiteral("Saved."); }));
    const QByteArray saved = fileBytes(m_path);
    ZipReader zip(saved);
    // Compares the markup itself, so a cell with an equal value but another style number, type or
    // formula form fails as well.
    EXPECT_TRUE(zip.read("xl/worksheets/sheet1.xml").contains(c.element)) << c.element;
    const XlsxWorkbook back = XlsxWorkbook::decode(saved);
    EXPECT_EQ(back.cell(0, c.row, c.column), before);
    EXPECT_EQ(back.cell(0, c.row, 6), XlsxValue::text(QStringLiteral("other")));
    close();
}

// Day 45000 is 15 March 2023. The shared formula case holds just a reference to group 0 in the
// file, while the dialog shows it written out for its own row as =B3*2; the reference has to
// survive the save.
INSTANTIATE_TEST_SUITE_P(
    Table, UnchangedOk,
    ::testing::Values(UnchangedCase{"Date", 2, 3, "2023-03-15", R"(<c r="D3" s="2"><v>45000</v></c>)"},
                      UnchangedCase{"Boolean", 1, 3, "true", R"(<c r="D2" t="b"><v>1</v></c>)"},
                      UnchangedCase{"Time", 2, 4, "18:00:00", R"(<c r="E3" s="4"><v>0.75</v></c>)"},
                      UnchangedCase{"Duration", 1, 4, "36:00:00", R"(<c r="E2" s="3"><v>1.5</v></c>)"},
                      UnchangedCase{"SharedFormula", 2, 2, "=B3*2", R"(<c r="C3"><f t="shared" si="0"/><v>8</v></c>)"}),
    vexo::test::caseName);

// Results worked out with one repaint's shared memo are those of each cell on its own, cycles and
// unknown functions included.
TEST(SheetMemo, SharedResultsEqualSeparateOnes)
{
    XlsxEditor editor(XlsxWorkbook::create());
    // Entry i goes to row i + 1 of column A. Without the cycles the values are easy to follow: A1
    // is 1, A2 is 2, A3 is 4 and A6 is their sum, 7. A8 reads a cell of a cycle from outside it,
    // and A11 reads the division by zero in A10.
    const QStringList cells = {
        QStringLiteral("1"),     QStringLiteral("=A1+1"),   QStringLiteral("=A2*2"),
        QStringLiteral("=B1"),   QStringLiteral("=A4+1"),   QStringLiteral("=SUM(A1:A3)"),
        QStringLiteral("=C1+1"), QStringLiteral("=B2"),     QStringLiteral("=FOO(1)"),
        QStringLiteral("=1/0"),  QStringLiteral("=A1+A10"), QStringLiteral("=SUM(A1:B3)+A6"),
    };
    // Column A rows 1-12, and B1 = A5 (A4 -> B1 -> A5 -> A4 is a cycle), B2 = A7 (-> C1 -> B2 ...).
    for (int i = 0; i < cells.size(); ++i)
        editor.setPending(i, 0, cells[i]);
    editor.setPending(0, 1, QStringLiteral("=A5"));
    editor.setPending(1, 1, QStringLiteral("=A7"));
    // C1 closes the second cycle: A7 needs C1, C1 needs B2, and B2 needs A7.
    editor.setPending(0, 2, QStringLiteral("=B2"));
    editor.setPending(2, 1, QStringLiteral("=A2+A3"));
    // Forwards, then backwards, each with a fresh memo. A cycle is entered at a different cell
    // depending on the order, so a result kept from halfway round it would show up in one of the
    // two.
    for (int order = 0; order < 2; ++order) {
        XlsFormula::Memo memo;
        for (int k = 0; k < 36; ++k) {
            const int idx = order == 0 ? k : 35 - k;
            // 12 rows by 3 columns make the 36 cells, taken column by column: 13 is row 1, column
            // 1, which is B2. Empty cells are included.
            const int r = idx % 12, c = idx / 12;
            // The call without a memo works the cell out on its own and serves as the reference
            // for the shared result.
            EXPECT_EQ(editor.cellView(r, c, &memo).shown, editor.cellView(r, c).shown)
                << "row " << r << " column " << c << " order " << order;
        }
    }
}
