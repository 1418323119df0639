// The workbook reader and writer, the spreadsheet editor's conversions and its state: typed cells,
// edits that keep everything else of the file, and new workbooks that other programs open.
#include "core/async.h"
#include "office/office_error.h"
#include "office/xlsx_editor.h"
#include "office/xlsx_shared_formula.h"
#include "office/xlsx_workbook.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"
#include "support/case_name.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

using Kind = XlsxValue::Kind;

// Checks the spreadsheet code from typed text to file bytes. Typed text becomes a typed value
// through cellFor and is shown again through cellText; a package goes through decode, setCell,
// encode and checkSaved; the editor lays pending texts over a workbook and writes them on encode
// or save. Tests alter a part of the shared fixture package, then compare both the cells read back
// and the raw bytes of the parts. Sheets, rows and columns count from zero in calls but rows count
// from one in the file, so cell(0, 2, 3) is D3 of the first sheet. openpyxl gives a second opinion
// where it is installed.
struct CellForCase {
    const char *name;
    const char *typed;
    Kind kind;
    const char *text; // cellText of the stored value
};

class CellFor : public ::testing::TestWithParam<CellForCase> {};

TEST_P(CellFor, StoresTheTypedText)
{
    const XlsxValue v = cellFor(QString::fromUtf8(GetParam().typed));
    // The kind is checked beside the text because the text alone cannot tell them apart: "12"
    // could come from an integer, a whole decimal or a plain text.
    EXPECT_EQ(v.kind(), GetParam().kind) << GetParam().typed;
    EXPECT_EQ(cellText(v).toStdString(), GetParam().text);
}

// A single comma is taken as the decimal point, but a comma together with a point makes the input
// a text, so "1,234.5" is not turned into a number. Blanks around a number are dropped, yet a
// formula needs "=" as its very first character. An exponent does not make a number decimal: "1e3"
// is the integer 1000, while "1e400" exceeds the range of a double and is kept as an infinite
// decimal.
INSTANTIATE_TEST_SUITE_P(Table, CellFor,
                         ::testing::Values(CellForCase{"empty", "", Kind::None, ""},
                                           CellForCase{"comma_decimal", "12,5", Kind::Decimal, "12.5"},
                                           CellForCase{"integer", "12", Kind::Integer, "12"},
                                           CellForCase{"exponent_is_integer", "1e3", Kind::Integer, "1000"},
                                           CellForCase{"comma_groups_are_text", "1,234.5", Kind::Text, "1,234.5"},
                                           CellForCase{"blanks_and_minus", " -3.25 ", Kind::Decimal, "-3.25"},
                                           CellForCase{"formula", "=SUM(A1:A3)", Kind::Formula, "=SUM(A1:A3)"},
                                           CellForCase{"blank_before_equals_is_text", " =1+2", Kind::Text, " =1+2"},
                                           CellForCase{"small_exponent", "1e-7", Kind::Decimal, "1e-7"},
                                           CellForCase{"small_decimal", "0.000001", Kind::Decimal, "0.000001"},
                                           CellForCase{"overflow_is_infinity", "1e400", Kind::Decimal, "Infinity"},
                                           CellForCase{"letters", "abc", Kind::Text, "abc"},
                                           CellForCase{"trailing_point_is_integer", "1.", Kind::Integer, "1"},
                                           CellForCase{"exponent_without_digits_is_text", "e5", Kind::Text, "e5"}),
                         vexo::test::caseName);

TEST(XlsxValues, ColumnNamesAndCellTexts)
{
    EXPECT_EQ(colName(0), "A");
    EXPECT_EQ(colName(25), "Z");
    // Column names have no zero digit, so plain base 26 does not fit: after Z (25) comes AA (26),
    // and 52 is BA because 52 / 26 - 1 = 1 gives B and 52 % 26 = 0 gives A.
    EXPECT_EQ(colName(26), "AA");
    EXPECT_EQ(colName(52), "BA");
    // XFD is the last column an xlsx sheet can have, 16384 columns counted from zero.
    EXPECT_EQ(colName(16383), "XFD");
    // The row comes first in the call but last in the name: row 2, column 1 is B3.
    EXPECT_EQ(cellName(2, 1), "B3");
    EXPECT_EQ(cellText(XlsxValue::decimal(2.50)), "2.5");
    EXPECT_EQ(cellText(XlsxValue::decimal(3.0)), "3");
    // The sum is not exactly 0.3 in binary, and the text keeps as many digits as are needed to
    // read the same double back.
    EXPECT_EQ(cellText(XlsxValue::decimal(0.1 + 0.2)), "0.30000000000000004");
    EXPECT_EQ(cellText(XlsxValue::decimal(1e21)), "1e+21");
    EXPECT_EQ(cellText(XlsxValue::boolean(true)), "true");
    EXPECT_EQ(cellText(XlsxValue::boolean(false)), "false");
}

// Each call builds the package anew, so a test can edit one copy and compare the result with
// another.
QByteArray fixtureWorkbook() { return writeZip(workbookEntries()); }

// The entries with the named part's text replaced.
QList<ZipEntry> withPart(QList<ZipEntry> entries, const QString &name, const QString &xml)
{
    // The list is taken by value, so the caller's entries stay as they were. A name that matches
    // no entry leaves the list unchanged and reports nothing, so it must be spelled exactly as in
    // the package.
    for (ZipEntry &e : entries)
        if (e.name == name)
            e.data = xml.toUtf8();
    return entries;
}

TEST(XlsxWorkbook, ReadsSheetsInOrderWithTypedCells)
{
    const XlsxWorkbook wb = XlsxWorkbook::decode(fixtureWorkbook());
    EXPECT_EQ(wb.sheetNames(), QStringList({"Data", "Other"}));
    EXPECT_EQ(wb.rowCount(0), 4);
    // The columns in use are A to D. The merged range E1:F2 further right holds no cells and does
    // not widen the sheet.
    EXPECT_EQ(wb.columnCount(0), 4);
    EXPECT_EQ(wb.rowCount(1), 2);
    EXPECT_EQ(wb.columnCount(1), 2);
    EXPECT_EQ(wb.cell(0, 0, 0), XlsxValue::text("Name"));
    EXPECT_EQ(wb.cell(0, 1, 0), XlsxValue::text("Milk")) << "rich runs join; phonetic readings do not count";
    EXPECT_EQ(wb.cell(0, 2, 0), XlsxValue::text("Bread"));
    EXPECT_EQ(wb.cell(0, 1, 1), XlsxValue::decimal(2.5));
    EXPECT_EQ(wb.cell(0, 2, 1), XlsxValue::integer(4));
    // A formula value is held without its "=", which cellText puts in front when the cell is
    // shown.
    EXPECT_EQ(wb.cell(0, 1, 2), XlsxValue::formula("B2*2"));
    // C2 is the source with B2*2. C3 lies one row below it, so its reference moves from B2 to B3.
    EXPECT_EQ(wb.cell(0, 2, 2), XlsxValue::formula("B3*2")) << "a cell sharing a formula reads as it at its place";
    EXPECT_EQ(wb.cell(0, 1, 3), XlsxValue::boolean(true));
    // The file holds the day number 45000, and only the cell's number format makes it a date.
    EXPECT_EQ(cellText(wb.cell(0, 2, 3)), "2023-03-15");
    EXPECT_EQ(wb.cell(0, 3, 1), XlsxValue::formula("SUM(B2:B3)"));
    // A place outside the used rows and columns reads as an empty cell, not as an error.
    EXPECT_TRUE(wb.cell(0, 9, 9).isNone());
    EXPECT_EQ(wb.cell(1, 1, 1), XlsxValue::integer(7));
}

TEST(XlsxWorkbook, AnUntouchedWorkbookKeepsEveryPart)
{
    const QByteArray original = fixtureWorkbook();
    ZipReader before(original);
    const QList<ZipEntry> old = before.readAll();
    // Nothing is set between decode and encode, so even the calculation chain, which an edit
    // removes, has to come through here.
    ZipReader after(XlsxWorkbook::decode(original).encode());
    const QList<ZipEntry> now = after.readAll();
    // The sizes must agree before the loop, which uses one index for both lists. It also requires
    // the stored order of the entries to be kept.
    ASSERT_EQ(now.size(), old.size());
    for (qsizetype i = 0; i < old.size(); ++i) {
        EXPECT_EQ(now[i].name, old[i].name);
        EXPECT_EQ(now[i].data, old[i].data) << old[i].name.toStdString();
    }
}

TEST(XlsxWorkbook, AnEditRewritesOnlyItsRowAndKeepsTheRest)
{
    XlsxWorkbook wb = XlsxWorkbook::decode(fixtureWorkbook());
    // The three edits cover different places: A4 is put before the existing B4, G6 needs a new row
    // and new columns, and B3 is emptied. The text holds characters that have to be escaped in
    // XML.
    wb.setCell(0, 3, 0, XlsxValue::text("Sum <all> & more"));
    wb.setCell(0, 5, 6, XlsxValue::decimal(0.1));
    wb.setCell(0, 2, 1, XlsxValue());
    const QByteArray saved = wb.encode();

    const XlsxWorkbook again = XlsxWorkbook::decode(saved);
    EXPECT_EQ(again.cell(0, 3, 0), XlsxValue::text("Sum <all> & more"));
    EXPECT_EQ(again.cell(0, 5, 6), XlsxValue::decimal(0.1));
    EXPECT_TRUE(again.cell(0, 2, 1).isNone());
    EXPECT_EQ(again.cell(0, 3, 1), XlsxValue::formula("SUM(B2:B3)"));
    // The edit at row index 5 and column index 6 stretches the sheet to 6 rows and 7 columns.
    EXPECT_EQ(again.rowCount(0), 6);
    EXPECT_EQ(again.columnCount(0), 7);

    ZipReader zip(saved);
    const QString sheet = QString::fromUtf8(zip.read("xl/worksheets/sheet1.xml"));
    // A1 still refers to shared string 0. New texts are written inline in their cells, which is
    // why sharedStrings.xml can stay the same below.
    EXPECT_TRUE(sheet.contains(R"(<row r="1" spans="1:4"><c r="A1" s="1" t="s"><v>0</v></c>)"))
        << "untouched rows keep their bytes";
    EXPECT_TRUE(sheet.contains(R"(<mergeCell ref="E1:F2"/>)"));
    EXPECT_FALSE(zip.contains("xl/calcChain.xml")) << "the calculation chain may name cells that lost their formula";
    // The content type and the relationship have to go along with the part, since either one left
    // behind would point to a part that is no longer in the package.
    EXPECT_FALSE(QString::fromUtf8(zip.read("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(QString::fromUtf8(zip.read("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    ZipReader old(fixtureWorkbook());
    for (const char *kept :
         {"xl/styles.xml", "xl/sharedStrings.xml", "customXml/item1.xml", "xl/worksheets/sheet2.xml"})
        EXPECT_EQ(zip.read(kept), old.read(kept)) << kept;
}

TEST(XlsxWorkbook, OverwritingASharedFormulasSourceKeepsItsFollowersFormulas)
{
    XlsxWorkbook wb = XlsxWorkbook::decode(fixtureWorkbook());
    // C2 carries the shared formula's text, and C3 refers to it only by its index. Once C2 is a
    // number, C3 has nothing to take its formula from unless it is given its own.
    wb.setCell(0, 1, 2, XlsxValue::integer(1));
    const QByteArray saved = wb.encode();
    wb.checkSaved(saved);
    ZipReader zip(saved);
    const QString sheet = QString::fromUtf8(zip.read("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(sheet.contains(R"(si="0")")) << "a follower without its source breaks the file";
    // C3 now carries the formula already moved to its row, with no shared index and no stored
    // result.
    EXPECT_TRUE(sheet.contains(R"(<c r="C3"><f>B3*2</f></c>)")) << sheet.toStdString();
    EXPECT_EQ(XlsxWorkbook::decode(saved).cell(0, 2, 2), XlsxValue::formula("B3*2"));
}

TEST(XlsxWorkbook, StylesStayWithRewrittenCells)
{
    XlsxWorkbook wb = XlsxWorkbook::decode(fixtureWorkbook());
    // A1 changes from a shared string to an inline one, so its t attribute changes while s="1"
    // must stay. xml:space keeps blanks at the ends of the text from being dropped by readers.
    wb.setCell(0, 0, 0, XlsxValue::text("Label"));
    // Emptying a cell that has a style leaves a cell element without a value. Dropping the element
    // would lose the date format of D3.
    wb.setCell(0, 2, 3, XlsxValue());
    ZipReader zip(wb.encode());
    const QString sheet = QString::fromUtf8(zip.read("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(R"(<c r="A1" s="1" t="inlineStr"><is><t xml:space="preserve">Label</t></is></c>)"));
    EXPECT_TRUE(sheet.contains(R"(<c r="D3" s="2"/>)"));
}

TEST(XlsxWorkbook, TextsThatXmlCannotHoldRoundTrip)
{
    XlsxWorkbook wb = XlsxWorkbook::create();
    // The hex escape takes the following b as a digit, so the second character is U+001B, which
    // XML 1.0 does not allow even as a character reference. The format writes such characters as
    // _xHHHH_, so the literal "_x0041_" has to be escaped itself or it would come back as "A". The
    // tab, the č and the emoji are legal in XML and must pass unchanged.
    const QString odd = QStringLiteral("a\x01b _x0041_ c\tč😀");
    wb.setCell(0, 0, 0, XlsxValue::text(odd));
    EXPECT_EQ(XlsxWorkbook::decode(wb.encode()).cell(0, 0, 0), XlsxValue::text(odd));
}

TEST(XlsxWorkbook, ANewWorkbookHasOneEmptySheet)
{
    const XlsxWorkbook wb = XlsxWorkbook::decode(XlsxWorkbook::create().encode());
    EXPECT_EQ(wb.sheetNames(), QStringList{"Sheet1"});
    // A new sheet holds no cells, so both counts are zero. The larger grid that an editor shows
    // for it is the editor's own doing.
    EXPECT_EQ(wb.rowCount(0), 0);
    EXPECT_EQ(wb.columnCount(0), 0);
}

TEST(XlsxWorkbook, PrefixedElementsAndRowsWithoutNumbersRead)
{
    // Neither row has a number and the cells of the first have no references, so places come from
    // order: the cells become A1 and B1, and the second row is row 2. Its one cell names C2 and
    // leaves A2 and B2 empty.
    XlsxWorkbook wb = XlsxWorkbook::decode(writeZip(
        withPart(workbookEntries(), QStringLiteral("xl/worksheets/sheet2.xml"),
                 (kXmlHead + QStringLiteral(R"(<x:worksheet xmlns:x="%1"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c>)"
                                            R"(<x:c t="inlineStr"><x:is><x:t>b</x:t></x:is></x:c></x:row><x:row>)"
                                            R"(<x:c r="C2"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>)")
                                 .arg(kMainNs)))));
    EXPECT_EQ(wb.cell(1, 0, 0), XlsxValue::integer(1));
    EXPECT_EQ(wb.cell(1, 0, 1), XlsxValue::text("b"));
    EXPECT_EQ(wb.cell(1, 1, 2), XlsxValue::integer(3));
    // A2 goes in front of C2, in a row that is itself found by counting. C2 must not move when a
    // cell is added before it.
    wb.setCell(1, 1, 0, XlsxValue::integer(9));
    // Row 5 does not exist yet and rows 3 and 4 stay absent, so the new row cannot rely on its
    // position and needs its number.
    wb.setCell(1, 4, 0, XlsxValue::boolean(false));
    const XlsxWorkbook again = XlsxWorkbook::decode(wb.encode());
    EXPECT_EQ(again.cell(1, 1, 0), XlsxValue::integer(9));
    EXPECT_EQ(again.cell(1, 1, 2), XlsxValue::integer(3));
    EXPECT_EQ(again.cell(1, 4, 0), XlsxValue::boolean(false));
}

TEST(XlsxWorkbook, TwoCellsInOnePlaceKeepTheLaterThroughAnEdit)
{
    // B1 twice, and cells without a reference after each: the second B1 counts, the lone cell
    // after it is C1, and rewriting the row for an edit keeps them where they were.
    XlsxWorkbook wb = XlsxWorkbook::decode(writeZip(
        withPart(workbookEntries(), QStringLiteral("xl/worksheets/sheet2.xml"),
                 (kXmlHead + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData><row r="1">)"
                                            R"(<c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c><v>3</v></c>)"
                                            R"(<c r="B1"><v>4</v></c><c><v>5</v></c></row></sheetData></worksheet>)")
                                 .arg(kMainNs)))));
    // Collects the values of a whole row as forEachRow hands them over. A later row would replace
    // an earlier one in out, which does no harm here because the sheet has a single row.
    const auto row = [](const XlsxWorkbook &book) {
        QList<XlsxValue> out;
        book.forEachRow(1, [&](int, const QList<XlsxValue> &values) { out = values; });
        return out;
    };
    // The 3 stood at C1 after the first B1, and the 5 lands on C1 again after the second B1, so
    // the later value wins in both columns.
    const QList<XlsxValue> expected{XlsxValue::integer(1), XlsxValue::integer(4), XlsxValue::integer(5)};
    EXPECT_EQ(row(wb), expected);
    EXPECT_EQ(wb.cell(1, 0, 1), XlsxValue::integer(4));
    // The edit is to A1, not to a doubled cell, yet it makes the whole row be written again. Both
    // duplicates have to be settled the same way as on reading.
    wb.setCell(1, 0, 0, XlsxValue::integer(9));
    const XlsxWorkbook again = XlsxWorkbook::decode(wb.encode());
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(row(again), (QList<XlsxValue>{XlsxValue::integer(9), XlsxValue::integer(4), XlsxValue::integer(5)}));
}

TEST(XlsxWorkbook, BadFilesGiveTheirErrors)
{
    QList<ZipEntry> noSheets = workbookEntries();
    for (ZipEntry &e : noSheets)
        if (e.name == "xl/workbook.xml")
            e.data = QStringLiteral(R"(<workbook xmlns="%1"><sheets/></workbook>)").arg(kMainNs).toUtf8();
    // Cutting 20 bytes off the end takes away the closing tag of the root, so the sheet stops in
    // the middle of its XML.
    QList<ZipEntry> broken = workbookEntries();
    for (ZipEntry &e : broken)
        if (e.name == "xl/worksheets/sheet1.xml")
            e.data.chop(20);
    // An xlsx sheet has at most 1048576 rows, and 9999999 lies beyond that.
    QList<ZipEntry> badRow = workbookEntries();
    for (ZipEntry &e : badRow)
        if (e.name == "xl/worksheets/sheet2.xml")
            e.data.replace("<row r=\"2\">", "<row r=\"9999999\">");
    const QList<std::pair<QByteArray, QString>> cases = {
        {"not a zip at all", "the file is not a ZIP archive"},
        {writeZip({entry("a.txt", "x")}), "the file is not a spreadsheet workbook"},
        {writeZip(noSheets), "the workbook has no sheets"},
        {writeZip(broken), "the XML of xl/worksheets/sheet1.xml is not well-formed"},
        {writeZip(badRow), "xl/worksheets/sheet2.xml: a row number is out of range"},
    };
    for (const auto &[bytes, message] : cases) {
        try {
            // The sheets are checked while the file is opened, so a damaged one is reported here
            // and not later when a cell is asked for.
            XlsxWorkbook::decode(bytes);
            ADD_FAILURE() << "no error for " << message.toStdString();
        } catch (const OfficeError &e) {
            EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString();
        }
    }
}

TEST(XlsxEditor, GridPendingEditsAndSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    // The write is asynchronous and has to be finished before open reads the file.
    blockOn(writeEmptyXlsx(path));
    XlsxEditor editor = XlsxEditor::open(path);
    EXPECT_EQ(editor.sheetNames(), QStringList{"Sheet1"});
    // The sheet has no rows or columns, but the editor offers at least 8 by 4 cells to type into.
    EXPECT_EQ(editor.gridRows(), 8);
    EXPECT_EQ(editor.gridColumns(), 4);

    editor.setPending(0, 0, "2");
    editor.setPending(1, 0, "3");
    editor.setPending(2, 0, "=SUM(A1:A2)");
    editor.setPending(3, 0, " =A1");
    // The formula is worked out over pending texts that no file holds yet: A1 and A2 give 2 + 3 =
    // 5. shown carries that result, while value keeps the text to be edited.
    const XlsxCellView sum = editor.cellView(2, 0);
    EXPECT_TRUE(sum.formula);
    EXPECT_TRUE(sum.pending);
    EXPECT_TRUE(sum.numeric);
    EXPECT_EQ(sum.shown, "5");
    EXPECT_EQ(sum.value, "=SUM(A1:A2)");
    // The view's formula flag is set in spite of the blank before "=", but the saved cell is a
    // plain text, as checked below.
    EXPECT_TRUE(editor.cellView(3, 0).formula);
    EXPECT_FALSE(editor.cellView(5, 3).pending);
    editor.save(path);
    EXPECT_TRUE(editor.isPending(0, 0)) << "edits stay pending after a save";

    const XlsxWorkbook saved = XlsxWorkbook::decode(fileBytes(path));
    EXPECT_EQ(saved.cell(0, 0, 0), XlsxValue::integer(2));
    EXPECT_EQ(saved.cell(0, 2, 0), XlsxValue::formula("SUM(A1:A2)"));
    EXPECT_EQ(saved.cell(0, 3, 0), XlsxValue::text(" =A1"));

    // The first save put 3 into A2. Emptying the cell afterwards must reach the file too, so the
    // second save may not leave that number behind.
    editor.setPending(1, 0, "");
    editor.save(path);
    EXPECT_TRUE(XlsxWorkbook::decode(fileBytes(path)).cell(0, 1, 0).isNone());
}

TEST(XlsxEditor, AWholeColumnRangeSumsWhatTheColumnHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    blockOn(writeEmptyXlsx(path));
    XlsxEditor editor = XlsxEditor::open(path);
    editor.setPending(0, 0, "1");
    editor.setPending(1, 0, "2");
    editor.setPending(2, 0, "3");
    // The range ends at the last row a sheet can have, though three cells are filled. The sum is 1
    // + 2 + 3 = 6, with the rest of the range counting as nothing.
    editor.setPending(0, 1, "=SUM(A1:A1048576)");
    editor.setPending(1, 1, "=COUNT(A:A)");
    EXPECT_EQ(editor.cellView(0, 1).shown, "6") << "pending edits count";
    EXPECT_EQ(editor.cellView(1, 1).shown, "#ERR") << "whole columns are written with row numbers";
    editor.save(path);
    XlsxEditor again = XlsxEditor::open(path);
    // A1 to A3 now come from the file and A4 is pending, so one range has to draw on both: 1 + 2 +
    // 3 + 4 = 10.
    again.setPending(3, 0, "4");
    EXPECT_EQ(again.cellView(0, 1).shown, "10") << "saved cells and a pending one";
}

TEST(XlsxEditor, AnUnchangedTextStoresNothing)
{
    XlsxEditor editor(XlsxWorkbook::decode(fixtureWorkbook()));
    // A text equal to what the cell already shows is not stored as an edit. Otherwise just
    // entering and leaving this cell would write it again, and the date must not turn into a plain
    // text on the way.
    editor.setPending(2, 3, "2023-03-15"); // the date, as shown
    editor.setPending(1, 3, "true");
    editor.setPending(2, 2, "=B3*2"); // shares C2's formula
    EXPECT_FALSE(editor.isPending(2, 3));
    EXPECT_FALSE(editor.isPending(1, 3));
    EXPECT_FALSE(editor.isPending(2, 2));
    editor.setPending(1, 1, "9");
    EXPECT_TRUE(editor.isPending(1, 1));
    // Going back to the original text removes the pending edit already there, so the cell counts
    // as untouched again.
    editor.setPending(1, 1, "2.5"); // typed back to what the file holds
    EXPECT_FALSE(editor.isPending(1, 1));
    // With no edits left the sheet comes out byte for byte, and the calculation chain stays, which
    // a real edit would have removed.
    ZipReader saved(editor.encode());
    ZipReader old(fixtureWorkbook());
    EXPECT_EQ(saved.read("xl/worksheets/sheet1.xml"), old.read("xl/worksheets/sheet1.xml")) << "nothing to write";
    EXPECT_TRUE(saved.contains("xl/calcChain.xml"));
}

TEST(XlsxEditor, AddedRowsBelongToTheirSheet)
{
    QList<ZipEntry> entries = workbookEntries();
    XlsxEditor editor(XlsxWorkbook::decode(writeZip(entries)));
    editor.setCurrentSheet("Other");
    EXPECT_EQ(editor.gridRows(), 8);
    // Other starts from the least grid of 8 by 4, so two more rows and one more column give 10 by
    // 5. Data must still have 8 rows when it is selected afterwards.
    editor.addRow();
    editor.addRow();
    editor.addColumn();
    EXPECT_EQ(editor.gridRows(), 10);
    EXPECT_EQ(editor.gridColumns(), 5);
    editor.setCurrentSheet("Data");
    EXPECT_EQ(editor.gridRows(), 8);
    EXPECT_EQ(editor.valueAt(3, 1), "=SUM(B2:B3)");
    // B2 holds 2.5 and B3 holds 4, which makes 6.5, while valueAt gives the formula itself.
    EXPECT_EQ(editor.cellView(3, 1).shown, "6.5");
    // A name that no sheet has is ignored, and the sheet selected before stays current.
    editor.setCurrentSheet("Nope");
    EXPECT_EQ(editor.currentSheet(), "Data");
}

TEST(XlsxEditor, UnknownFunctionsShowAnErrorButSaveUnchanged)
{
    QList<ZipEntry> entries = workbookEntries();
    for (ZipEntry &e : entries)
        if (e.name == "xl/worksheets/sheet1.xml")
            e.data.replace("<f>SUM(B2:B3)</f>", "<f>VLOOKUP(A1,A1:B4,2,FALSE)</f>");
    XlsxEditor editor(XlsxWorkbook::decode(writeZip(entries)));
    EXPECT_EQ(editor.cellView(3, 1).shown, "#ERR");
    // An edit elsewhere on the same sheet makes the sheet be written again, so the formula that
    // could not be worked out has to pass through the writer as its own text, not as "#ERR".
    editor.setPending(0, 5, "x");
    EXPECT_EQ(XlsxWorkbook::decode(editor.encode()).cell(0, 3, 1), XlsxValue::formula("VLOOKUP(A1,A1:B4,2,FALSE)"));
}

TEST(XlsxPython, NewAndEditedWorkbooksOpenInOpenpyxl)
{
    const QString python = pythonWith("openpyxl");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.xlsx");
    writeEmptyXlsxFile(empty);
    // openpyxl reports a max_row of 1 even for a sheet without cells, so the script also looks at
    // A1 to be sure that the sheet is empty.
    runPython(python, R"py(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames == ["Sheet1"], wb.sheetnames
assert wb.active.max_row == 1 and wb.active["A1"].value is None
print("OK"))py",
              empty);

    const QString edited = dir.filePath("edited.xlsx");
    XlsxWorkbook wb = XlsxWorkbook::decode(fixtureWorkbook());
    wb.setCell(0, 1, 1, XlsxValue::decimal(12.5));
    wb.setCell(0, 4, 0, XlsxValue::text("New & <odd>"));
    wb.setCell(0, 4, 1, XlsxValue::formula("SUM(B2:B3)*2"));
    // C2 is the source of the formula that C3 shares, so the script can check that another reader
    // still finds =B3*2 in C3.
    wb.setCell(0, 1, 2, XlsxValue::integer(3));
    saveFileBytes(edited, wb.encode());
    // Beyond the cell values, the script looks at what a rewrite could lose without this program's
    // own reader noticing: the bold headers, the date format, the merged range, the column width
    // and the untouched second sheet.
    runPython(python, R"py(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Data"]
assert ws["B2"].value == 12.5, ws["B2"].value
assert ws["A5"].value == "New & <odd>", ws["A5"].value
assert ws["B5"].value == "=SUM(B2:B3)*2", ws["B5"].value
assert ws["B4"].value == "=SUM(B2:B3)", ws["B4"].value
assert ws["C2"].value == 3 and ws["C3"].value == "=B3*2", (ws["C2"].value, ws["C3"].value)
assert ws["A1"].font.b and ws["B1"].font.b, "bold headers"
assert ws["D3"].number_format == "yyyy\\-mm\\-dd", ws["D3"].number_format
assert [str(r) for r in ws.merged_cells.ranges] == ["E1:F2"], ws.merged_cells.ranges
assert ws.column_dimensions["A"].width == 20
assert wb["Other"]["B2"].value == 7
print("OK"))py",
              edited);
}

} // namespace

namespace {

// A workbook whose one sheet is large enough to be read in parallel runs: `rows` rows of an
// inline text with non-ASCII characters, a number and a shared string.
QByteArray largeWorkbook(int rows, bool numbered, const QByteArray &between = {})
{
    // The parameter numbered decides whether rows carry their r attribute; the cells carry
    // references either way. The bytes in between are put in after every 1000th row, so the 60000
    // rows of one test get them 60 times.
    QList<ZipEntry> entries = workbookEntries();
    QByteArray sheet = (kXmlHead + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData>)").arg(kMainNs)).toUtf8();
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += numbered ? "<row r=\"" + n + "\">" : QByteArray("<row>");
        // In UTF-8 the ü takes two bytes and the emoji four, but in a QString they take one and
        // two units. A place counted in the wrong unit drifts further with each row.
        sheet += "<c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Zürich 😀 " + n + "</t></is></c>";
        // Shared string 2 is "Milk", which expectLargeSheet looks for in column C.
        sheet += "<c r=\"B" + n + "\"><v>" + n + "</v></c><c r=\"C" + n + "\" t=\"s\"><v>2</v></c>";
        sheet += "<c r=\"D" + n + "\" s=\"1\"><v>" + n + ".5</v></c></row>";
        if (r % 1000 == 0)
            sheet += between;
    }
    sheet += "</sheetData></worksheet>";
    for (ZipEntry &e : entries)
        if (e.name == "xl/worksheets/sheet2.xml")
            e.data = sheet;
    return writeZip(entries);
}

void expectLargeSheet(const XlsxWorkbook &wb, int rows)
{
    EXPECT_EQ(wb.rowCount(1), rows);
    EXPECT_EQ(wb.columnCount(1), 4);
    // Samples the start, two places inside and the last row instead of all of them. If a later run
    // began at a wrong row, the values inside or at the end would show it, since each row holds
    // its own number.
    for (int r : {0, 1, rows / 3, rows / 2, rows - 1}) {
        EXPECT_EQ(wb.cell(1, r, 0), XlsxValue::text(QStringLiteral("Zürich 😀 %1").arg(r + 1))) << r;
        EXPECT_EQ(wb.cell(1, r, 1), XlsxValue::integer(r + 1));
        EXPECT_EQ(wb.cell(1, r, 2), XlsxValue::text("Milk"));
        // Row index r is row r + 1 in the file, and the file adds .5 to that number: row index 0
        // holds 1.5.
        EXPECT_EQ(wb.cell(1, r, 3), XlsxValue::decimal(r + 1.5));
    }
}

TEST(XlsxLargeSheet, ReadsInRunsAndRewritesOneRow)
{
    constexpr int rows = 70000; // about 11 MB of sheet
    const QByteArray bytes = largeWorkbook(rows, true);
    XlsxWorkbook wb = XlsxWorkbook::decode(bytes);
    expectLargeSheet(wb, rows);

    // Row index 40000 is row 40001 in the file, so this replaces 40001.5 in D40001. The row after
    // it must still read 40002.5.
    wb.setCell(1, 40000, 3, XlsxValue::text("édité"));
    const QByteArray saved = wb.encode();
    const XlsxWorkbook again = XlsxWorkbook::decode(saved);
    EXPECT_EQ(again.cell(1, 40000, 3), XlsxValue::text("édité"));
    EXPECT_EQ(again.cell(1, 40001, 3), XlsxValue::decimal(40002.5));
    ZipReader before(bytes);
    ZipReader after(saved);
    const QByteArray old = before.read("xl/worksheets/sheet2.xml");
    const QByteArray now = after.read("xl/worksheets/sheet2.xml");
    const QByteArray edited = R"(<c r="D40001" s="1" t="inlineStr"><is><t xml:space="preserve">édité</t></is></c>)";
    QByteArray expected = old;
    // The expected sheet is the old one with this one cell exchanged, so a change to any other row
    // or to the cell's style would fail the comparison.
    expected.replace("<c r=\"D40001\" s=\"1\"><v>40001.5</v></c>", edited);
    EXPECT_EQ(now, expected) << "every other byte of the sheet stays";
}

TEST(XlsxLargeSheet, UnusualLayoutsFallBackToOnePass)
{
    // Both layouts must give the same cells as the numbered sheet, so the same check serves all
    // three. Losing the parallel reading may cost time but no values.
    constexpr int rows = 60000;
    // Rows without numbers: a run cannot know where it starts.
    expectLargeSheet(XlsxWorkbook::decode(largeWorkbook(rows, false)), rows);
    // Comments that look like row ends mislead the cutting into runs.
    expectLargeSheet(XlsxWorkbook::decode(largeWorkbook(rows, true, "<!-- </row> <row r=\"1\"> -->")), rows);
}

} // namespace

namespace {

// Sheet "Data" as programs that write rich inline text lay it out: A1 an inline string of two
// formatted runs (and a phonetic reading), B1 a number; rows 2 and 3 numbers.
const QString kRichInlineSheet =
    kXmlHead +
    QStringLiteral(
        R"(<worksheet xmlns="%1" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<dimension ref="A1:B3"/><sheetData>)"
        R"(<row r="1" spans="1:2"><c r="A1" t="inlineStr"><is><r><rPr><b/><sz val="11"/><color rgb="FFFF0000"/>)"
        R"(<rFont val="Calibri"/><family val="2"/></rPr><t xml:space="preserve">Total </t></r><r><rPr><i/>)"
        R"(<sz val="11"/></rPr><t>due</t></r><rPh sb="0" eb="5"><t>x</t></rPh></is></c><c r="B1"><v>10</v></c></row>)"
        R"(<row r="2" spans="1:2"><c r="A2"><v>1</v></c><c r="B2"><v>2.5</v></c></row>)"
        R"(<row r="3" spans="1:2"><c r="A3"><v>3</v></c><c r="B3"><v>4</v></c></row>)"
        R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
        R"(</worksheet>)")
        .arg(kMainNs);

TEST(XlsxInlineRuns, EveryCellAfterRichInlineTextReadsAndAnEditSavesSoundXml)
{
    const QByteArray original =
        writeZip(withPart(workbookEntries(), QStringLiteral("xl/worksheets/sheet1.xml"), kRichInlineSheet));
    const XlsxWorkbook wb = XlsxWorkbook::decode(original);
    // The blank at the end of the first run belongs to the text; without it the two runs would
    // join as "Totaldue". The x inside rPh is the reading that is left out.
    EXPECT_EQ(wb.cell(0, 0, 0), XlsxValue::text("Total due")) << "the runs join; the reading does not count";
    EXPECT_EQ(wb.cell(0, 0, 1), XlsxValue::integer(10));
    EXPECT_EQ(wb.cell(0, 1, 0), XlsxValue::integer(1));
    EXPECT_EQ(wb.cell(0, 1, 1), XlsxValue::decimal(2.5));
    EXPECT_EQ(wb.cell(0, 2, 0), XlsxValue::integer(3));
    EXPECT_EQ(wb.cell(0, 2, 1), XlsxValue::integer(4));
    EXPECT_EQ(wb.rowCount(0), 3);
    EXPECT_EQ(wb.cell(1, 1, 1), XlsxValue::integer(7)) << "the next sheet too";

    QTemporaryDir dir;
    const QString path = dir.filePath("rich.xlsx");
    writeFile(path, original);
    XlsxEditor editor = XlsxEditor::open(path);
    // A1 is replaced as a whole, so both runs, their formatting and the reading have to go. A
    // remnant of them would break the XML or move B1, which stands right after it in the same row.
    editor.setPending(0, 0, "Grand total");
    // This edit falls in a row without inline runs, so the save has to find its place correctly
    // after the long A1.
    editor.setPending(1, 0, "7");
    editor.save(path);

    const QByteArray saved = fileBytes(path);
    const XlsxWorkbook back = XlsxWorkbook::decode(saved);
    EXPECT_EQ(back.cell(0, 0, 0), XlsxValue::text("Grand total"));
    EXPECT_EQ(back.cell(0, 1, 0), XlsxValue::integer(7));
    EXPECT_EQ(back.cell(0, 0, 1), XlsxValue::integer(10));
    EXPECT_EQ(back.cell(0, 1, 1), XlsxValue::decimal(2.5));
    EXPECT_EQ(back.cell(0, 2, 0), XlsxValue::integer(3));
    EXPECT_EQ(back.cell(0, 2, 1), XlsxValue::integer(4));
    ZipReader zip(saved);
    // Looks at all the XML and relationship parts of the saved package, not just the edited sheet,
    // as the save also touches the parts that list the others.
    for (const ZipEntry &e : zip.readAll()) {
        if (e.name.endsWith(".xml") || e.name.endsWith(".rels"))
            EXPECT_TRUE(isWellFormedXml(e.data, true)) << e.name.toStdString();
    }

    const QString python = pythonWith("openpyxl");
    // The skip comes after the checks above, so those have run even where Python is missing.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    runPython(python, R"py(
import sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        if name.endswith(".xml") or name.endswith(".rels"):
            ET.fromstring(z.read(name))  # a strict, namespace-aware parser
ws = openpyxl.load_workbook(sys.argv[1])["Data"]
got = [[c.value for c in row] for row in ws.iter_rows(min_row=1, max_row=3, max_col=2)]
assert got == [["Grand total", 10], [7, 2.5], [3, 4]], got
print("OK"))py",
              path);
}

// Finds a part by name and returns a reference into the given list, so a change to the result
// changes the package. The list must outlive the reference and must not be resized while it is in
// use.
QByteArray &partData(QList<ZipEntry> &entries, const char *name)
{
    for (ZipEntry &e : entries)
        if (e.name == QLatin1String(name))
            return e.data;
    // A missing name records a test failure and still has to return something to refer to. The
    // empty array is static so that the reference stays valid after the return.
    static QByteArray none;
    ADD_FAILURE() << "no part " << name;
    return none;
}

TEST(XlsxSaveCheck, ABrokenOrChangedPackageIsRefused)
{
    XlsxWorkbook wb = XlsxWorkbook::decode(fixtureWorkbook());
    wb.setCell(0, 0, 0, XlsxValue::text("Label"));
    const QByteArray good = wb.encode();
    EXPECT_NO_THROW(wb.checkSaved(good));
    const char *sheet1 = "xl/worksheets/sheet1.xml";
    // Each case damages a good package in its own way and gives the start of the message expected
    // for it. The changed cell is B2, which was never edited, so checkSaved has to compare the
    // untouched cells as well as the edited one.
    const struct {
        const char *name;
        std::function<void(QList<ZipEntry> &)> tamper;
        const char *message;
    } cases[] = {
        {"broken sheet", [&](QList<ZipEntry> &e) { partData(e, sheet1).chop(30); },
         "the written xl/worksheets/sheet1.xml is not well-formed XML; the file was left as it was"},
        {"undeclared prefix",
         [](QList<ZipEntry> &e) {
             // The start and end tags still match each other, so the prefix ct, which has no
             // declaration, is the sole mistake.
             partData(e, "[Content_Types].xml").replace("<Types ", "<ct:Types ").replace("</Types>", "</ct:Types>");
         },
         "the written [Content_Types].xml is not well-formed XML"},
        {"changed cell", [&](QList<ZipEntry> &e) { partData(e, sheet1).replace("<v>2.5</v>", "<v>3.5</v>"); },
         "the written sheet Data does not read back as edited"},
        {"lost sheet",
         [](QList<ZipEntry> &e) {
             // The workbook part still lists the sheet, but the part that the entry leads to is
             // gone.
             e.removeIf([](const ZipEntry &x) { return x.name == QLatin1String("xl/worksheets/sheet2.xml"); });
         },
         "the written workbook lost a sheet"},
        {"no workbook",
         [](QList<ZipEntry> &e) {
             e.removeIf([](const ZipEntry &x) { return x.name == QLatin1String("xl/workbook.xml"); });
         },
         "the written workbook does not open: the file is not a spreadsheet workbook"},
    };
    ZipReader zip(good);
    const QList<ZipEntry> entries = zip.readAll();
    for (const auto &c : cases) {
        // Each case starts from its own copy of the good entries, so the damage of one case does
        // not carry over to the next.
        QList<ZipEntry> damaged = entries;
        c.tamper(damaged);
        try {
            wb.checkSaved(writeZip(damaged));
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const OfficeError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
        }
    }
}

// Number formats: elapsed times read as durations that count past a day, the others as times,
// dates and moments; each reads back the same once its cell is written again.
struct FormatCase {
    const char *name;
    const char *format;
    // The number as the file stores it, counted in days: 0.75 is 18 hours, and 45000.5 is noon on
    // day 45000.
    const char *serial;
    Kind kind;
    const char *text;
};

class XlsxNumberFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(XlsxNumberFormats, ReadAsTheirKindAndWriteBackAlike)
{
    const FormatCase &c = GetParam();
    QList<ZipEntry> entries = workbookEntries();
    for (ZipEntry &e : entries) {
        // The new format takes the place of the fixture's date format, which D3 uses through its
        // style. It goes into an attribute, so it is escaped first.
        if (e.name == "xl/styles.xml")
            e.data.replace(R"(formatCode="yyyy\-mm\-dd")",
                           "formatCode=\"" + escapeXmlAttribute(QString::fromUtf8(c.format)).toUtf8() + "\"");
        if (e.name == "xl/worksheets/sheet1.xml")
            e.data.replace("<v>45000</v>", "<v>" + QByteArray(c.serial) + "</v>");
    }
    XlsxWorkbook wb = XlsxWorkbook::decode(writeZip(entries));
    const XlsxValue v = wb.cell(0, 2, 3);
    EXPECT_EQ(v.kind(), c.kind);
    EXPECT_EQ(cellText(v).toStdString(), c.text);
    // Sets the value just read, so the save has to turn the kind back into a day number that fits
    // the cell's format. A duration or time that was rounded or lost its kind on the way would not
    // equal v below.
    wb.setCell(0, 2, 3, v);
    const QByteArray saved = wb.encode();
    EXPECT_NO_THROW(wb.checkSaved(saved));
    EXPECT_EQ(XlsxWorkbook::decode(saved).cell(0, 2, 3), v);
}

// An hour or minute in square brackets counts elapsed time and is not wrapped at a day: 1.5 days
// are 36 hours, where a clock format would show noon. 0.0041666... days are 6 minutes. For the
// milliseconds, 0.0000116 of a day is 1.00224 seconds, so with the full day before it the text is
// 24:00:01.002. A negative value keeps its sign in front, and -0.25 gives -6:00:00.
INSTANTIATE_TEST_SUITE_P(
    Table, XlsxNumberFormats,
    ::testing::Values(FormatCase{"Hours", "[h]:mm", "1.5", Kind::Duration, "36:00:00"},
                      FormatCase{"Minutes", "[mm]:ss", "0.004166666666666667", Kind::Duration, "0:06:00"},
                      FormatCase{"Negative", "[h]:mm:ss", "-0.25", Kind::Duration, "-6:00:00"},
                      FormatCase{"Milliseconds", "[h]:mm:ss.000", "1.0000116", Kind::Duration, "24:00:01.002"},
                      FormatCase{"ClockTime", "h:mm", "0.75", Kind::Time, "18:00:00"},
                      FormatCase{"Date", R"(yyyy\-mm\-dd)", "45000", Kind::Date, "2023-03-15"},
                      FormatCase{"Moment", "yyyy-mm-dd h:mm", "45000.5", Kind::DateTime, "2023-03-15T12:00:00"}),
    vexo::test::caseName);

TEST(XlsxNumberFormats, TheBuiltInElapsedFormatIsADuration)
{
    QList<ZipEntry> entries = workbookEntries();
    for (ZipEntry &e : entries) {
        // 46 is the built-in number for [h]:mm:ss. Built-in formats need no format code in
        // styles.xml, so the kind has to follow from the number alone.
        if (e.name == "xl/styles.xml")
            e.data.replace(R"(<xf numFmtId="164")", R"(<xf numFmtId="46")");
        if (e.name == "xl/worksheets/sheet1.xml")
            e.data.replace("<v>45000</v>", "<v>2.25</v>");
    }
    EXPECT_EQ(XlsxWorkbook::decode(writeZip(entries)).cell(0, 2, 3), XlsxValue::duration(2.25));
    // 2.25 days are 2.25 * 24 = 54 hours. durationDays is the way back from that text to days, and
    // it refuses a text that is a date.
    EXPECT_EQ(cellText(XlsxValue::duration(2.25)), "54:00:00");
    EXPECT_EQ(durationDays(QStringLiteral("54:00:00")), 2.25);
    EXPECT_FALSE(durationDays(QStringLiteral("2023-03-15")));
}

struct ShiftCase {
    const char *name;
    const char *formula;
    // How far the formula moves from its source cell, down and to the right; negative numbers move
    // it up or left.
    int rows;
    int columns;
    const char *shifted;
};

class SharedFormulas : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(SharedFormulas, MoveTheirRelativeReferences)
{
    const ShiftCase &c = GetParam();
    EXPECT_EQ(shiftFormula(QString::fromUtf8(c.formula), c.rows, c.columns).toStdString(), c.shifted);
}

// A part of a reference marked with $ stays and the rest moves: two rows down and one column
// right, B2 becomes C4, B$2 becomes C$2 and $B2 becomes $B4. Much that looks like a cell is none
// and must stay: "A1" in quotes, the function LOG10, the sheet name Q1, the exponent in 1E+5 and
// the name Rate2024, whose letters go past column XFD. A reference pushed above row 1 or beyond
// XFD becomes #REF! and does not wrap around.
INSTANTIATE_TEST_SUITE_P(
    Table, SharedFormulas,
    ::testing::Values(ShiftCase{"Cell", "B2*2", 1, 0, "B3*2"},
                      ShiftCase{"Fixed", "$B$2*B2+B$2+$B2", 2, 1, "$B$2*C4+C$2+$B4"},
                      ShiftCase{"Range", "SUM(A1:A3)", 1, 0, "SUM(A2:A4)"},
                      ShiftCase{"Sheets", "Sheet2!A1+'My Sheet'!B2+Q1!C3", 1, 0, "Sheet2!A2+'My Sheet'!B3+Q1!C4"},
                      ShiftCase{"TextsAndFunctions", R"(IF(A1>0,"A1",LOG10(A1)))", 1, 0, R"(IF(A2>0,"A1",LOG10(A2)))"},
                      ShiftCase{"WholeColumnsAndRows", "SUM(A:A)+SUM($1:1)", 1, 1, "SUM(B:B)+SUM($1:2)"},
                      ShiftCase{"Exponent", "A1-1E+5*2", 1, 0, "A2-1E+5*2"},
                      ShiftCase{"OffTheSheet", "A1+XFD1", -1, 0, "#REF!+#REF!"},
                      ShiftCase{"PastTheLastColumn", "TRUE+XFD1", 0, 1, "TRUE+#REF!"},
                      ShiftCase{"Names", "Table1[Col]+Rate2024+_xlfn.XLOOKUP(A1,B:B,C:C)", 1, 0,
                                "Table1[Col]+Rate2024+_xlfn.XLOOKUP(A2,B:B,C:C)"}),
    vexo::test::caseName);

} // namespace

TEST(XlsxWorkbook, ASheetDeclaringAnotherEncodingIsReadAsTheUtf8ItIs)
{
    // The bytes are UTF-8 whatever the declaration says: read as Latin-1, "é" became two letters
    // and every offset after it moved, so an edit cut a tag in two and could not be saved.
    XlsxWorkbook wb = XlsxWorkbook::decode(writeZip(withPart(
        workbookEntries(), QStringLiteral("xl/worksheets/sheet2.xml"),
        QStringLiteral(R"(<?xml version="1.0" encoding="ISO-8859-1"?><worksheet xmlns="%1"><sheetData>)"
                       R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Café</t></is></c><c r="B1"><v>2</v></c></row>)"
                       R"(</sheetData></worksheet>)")
            .arg(kMainNs))));
    EXPECT_EQ(wb.cell(1, 0, 0), XlsxValue::text(QStringLiteral("Café")));
    // B1 stands after the é, which is two bytes in UTF-8, so the edit lands right only if places
    // are counted in the bytes that are really there.
    wb.setCell(1, 0, 1, XlsxValue::integer(3));
    const QByteArray saved = wb.encode();
    EXPECT_NO_THROW(wb.checkSaved(saved));
    const XlsxWorkbook again = XlsxWorkbook::decode(saved);
    EXPECT_EQ(again.cell(1, 0, 0), XlsxValue::text(QStringLiteral("Café")));
    EXPECT_EQ(again.cell(1, 0, 1), XlsxValue::integer(3));
}

TEST(XlsxWorkbook, RowsWithoutANumberKeepTheirPlaceThroughAnEdit)
{
    // A row without its number follows the row before it in the file. Here two of them follow two
    // rows 3 (a damaged file): both are row 4, and written in row order the second may not follow
    // the first and become row 5.
    XlsxWorkbook wb =
        XlsxWorkbook::decode(writeZip(withPart(workbookEntries(), QStringLiteral("xl/worksheets/sheet2.xml"),
                                               (kXmlHead + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData>)"
                                                                          R"(<row r="3"><c><v>1</v></c></row>)"
                                                                          R"(<row><c><v>2</v></c></row>)"
                                                                          R"(<row r="3"/>)"
                                                                          R"(<row><c r="B4"><v>3</v></c></row>)"
                                                                          R"(</sheetData></worksheet>)")
                                                               .arg(kMainNs)))));
    // The cells of both unnumbered rows must be seen in row 4 before the edit, or the rest of the
    // test would show nothing; hence ASSERT, which stops here.
    ASSERT_EQ(wb.cell(1, 3, 0), XlsxValue::integer(2));
    ASSERT_EQ(wb.cell(1, 3, 1), XlsxValue::integer(3));
    // Row 2 is not in the file and belongs before all the rows there, so the save has to put the
    // rows in order again.
    wb.setCell(1, 1, 1, XlsxValue::text(QStringLiteral("edited")));
    const QByteArray saved = wb.encode();
    EXPECT_NO_THROW(wb.checkSaved(saved));
    const XlsxWorkbook again = XlsxWorkbook::decode(saved);
    // If the second unnumbered row were written after the first without a number, it would read as
    // row 5 and this count would be 5.
    EXPECT_EQ(again.rowCount(1), 4);
    EXPECT_EQ(again.cell(1, 1, 1), XlsxValue::text(QStringLiteral("edited")));
    EXPECT_EQ(again.cell(1, 2, 0), XlsxValue::integer(1));
    EXPECT_EQ(again.cell(1, 3, 1), XlsxValue::integer(3));
}

TEST(XlsxWorkbook, RowsOutOfOrderInTheFileKeepTheirPlaceThroughAnEdit)
{
    // Row 3 stands between rows 1 and 2 in the file. Untouched rows are copied from the file in
    // stretches, in row order: the one of rows 1 and 2 may not run on over row 3, which the
    // edit rewrites.
    XlsxWorkbook wb = XlsxWorkbook::decode(
        writeZip(withPart(workbookEntries(), QStringLiteral("xl/worksheets/sheet2.xml"),
                          (kXmlHead + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData>)"
                                                     R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                                     R"(<row r="3"><c r="A3"><f>A1*3</f><v>3</v></c></row>)"
                                                     R"(<row r="2"><c r="A2"><v>2</v></c></row>)"
                                                     R"(</sheetData></worksheet>)")
                                          .arg(kMainNs)))));
    // Replaces a formula and its stored result by a text, in the row that stands between the other
    // two in the file.
    wb.setCell(1, 2, 0, XlsxValue::text(QStringLiteral("edited")));
    const QByteArray saved = wb.encode();
    EXPECT_NO_THROW(wb.checkSaved(saved));
    const XlsxWorkbook again = XlsxWorkbook::decode(saved);
    // Collects the row numbers as they come. A row copied twice or written out of place would show
    // up here, even where the single cells below still read correctly.
    QList<int> rows;
    again.forEachRow(1, [&](int row, const QList<XlsxValue> &) { rows << row; });
    EXPECT_EQ(rows, (QList<int>{0, 1, 2}));
    EXPECT_EQ(again.cell(1, 0, 0), XlsxValue::integer(1));
    EXPECT_EQ(again.cell(1, 1, 0), XlsxValue::integer(2));
    EXPECT_EQ(again.cell(1, 2, 0), XlsxValue::text(QStringLiteral("edited")));
}
