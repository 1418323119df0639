// Texts typed into cells formatted as dates, times and durations: a number stores that number
// under the cell's format (as a spreadsheet does), a date, time or duration typed as the cell shows
// one stores its serial, and the save's read-back compares them as the file holds them. A cell
// formatted as text keeps what is typed as text; a percent cell takes a number as a percentage; a
// number beyond what a cell holds is refused. A cell whose edit does not read back is left out of
// the save, and every other edit is saved.
#include "office/office_error.h"
#include "office/xlsx_editor.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

struct TypedCase {
    const char *name;
    const char *format; // the cell's number format, as openpyxl writes it
    const char *typed;
    XlsxValue::Kind kind; // what this reader reads the saved cell as
    const char *shown;    // and its text
    const char *openpyxl; // what openpyxl reads: str() of its value
};

// One row per case, its B cell formatted and filled by openpyxl; each case types into its cell.
const TypedCase kCases[] = {
    {"NumberInADateCell", "yyyy-mm-dd", "42", XlsxValue::Kind::Date, "1900-02-11", "1900-02-11 00:00:00"},
    {"DateInADateCell", "yyyy-mm-dd", "2024-02-29", XlsxValue::Kind::Date, "2024-02-29", "2024-02-29 00:00:00"},
    {"DecimalInATimeCell", "hh:mm", "0.75", XlsxValue::Kind::Time, "18:00:00", "18:00:00"},
    {"TimeInATimeCell", "hh:mm", "07:45:00", XlsxValue::Kind::Time, "07:45:00", "07:45:00"},
    {"TimeWithoutSecondsInATimeCell", "hh:mm", "07:45", XlsxValue::Kind::Time, "07:45:00", "07:45:00"},
    {"DateTimeInADateTimeCell", "yyyy-mm-dd hh:mm:ss", "2024-01-02T03:04:05", XlsxValue::Kind::DateTime,
     "2024-01-02T03:04:05", "2024-01-02 03:04:05"},
    {"NumberInADurationCell", "[h]:mm:ss", "1.5", XlsxValue::Kind::Duration, "36:00:00", "1 day, 12:00:00"},
    {"DurationInADurationCell", "[h]:mm:ss", "26:30:00", XlsxValue::Kind::Duration, "26:30:00", "1 day, 2:30:00"},
    {"TextInADateCell", "yyyy-mm-dd", "soon", XlsxValue::Kind::Text, "soon", "soon"},
    {"NumberInAPlainCell", "General", "42", XlsxValue::Kind::Integer, "42", "42"},
    {"LeadingZerosInATextCell", "@", "00122", XlsxValue::Kind::Text, "00122", "00122"},
    {"NumberInATextCell", "@", "1e3", XlsxValue::Kind::Text, "1e3", "1e3"},
    {"NumberInAPercentCell", "0%", "42", XlsxValue::Kind::Decimal, "0.42", "0.42"},
    {"PercentageInAPercentCell", "0.00%", "12.5 %", XlsxValue::Kind::Decimal, "0.125", "0.125"},
    {"TextInAPercentCell", "0%", "n/a", XlsxValue::Kind::Text, "n/a", "n/a"},
};

TEST(XlsxTypedCells, ATypedNumberOrDateSavesUnderTheCellsFormat)
{
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.xlsx"));
    QStringList formats;
    for (const TypedCase &c : kCases)
        formats << QString::fromLatin1(c.format);
    // Each B cell holds a value of its format's kind first, as a sheet made by hand would.
    runPython(python,
              QStringLiteral(R"py(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
samples = {"yyyy-mm-dd": datetime.date(2023, 3, 15), "hh:mm": datetime.time(9, 15),
           "yyyy-mm-dd hh:mm:ss": datetime.datetime(2023, 3, 15, 8, 0), "[h]:mm:ss": datetime.timedelta(hours=3),
           "General": 7, "@": "text", "0%": 0.1, "0.00%": 0.25}
for row, fmt in enumerate("%1".split("|"), start=1):
    ws.cell(row=row, column=1, value="case %d" % row)
    cell = ws.cell(row=row, column=2, value=samples[fmt])
    cell.number_format = fmt
wb.save(sys.argv[1])
print("OK"))py")
                  .arg(formats.join(QLatin1Char('|'))),
              path);

    XlsxEditor editor = XlsxEditor::open(path);
    for (int row = 0; row < int(std::size(kCases)); ++row)
        editor.setPending(row, 1, QString::fromUtf8(kCases[row].typed));
    EXPECT_TRUE(editor.save(path).isEmpty());
    const XlsxWorkbook saved = XlsxWorkbook::decode(fileBytes(path));
    for (int row = 0; row < int(std::size(kCases)); ++row) {
        const TypedCase &c = kCases[row];
        const XlsxValue v = saved.cell(0, row, 1);
        EXPECT_EQ(v.kind(), c.kind) << c.name;
        EXPECT_EQ(cellText(v), QString::fromUtf8(c.shown)) << c.name;
    }
    // A later save of another cell goes through as well.
    editor.setPending(0, 0, QStringLiteral("again"));
    EXPECT_TRUE(editor.save(path).isEmpty());

    // openpyxl reads each cell as its format's kind, the format kept; the file stores a number
    // (no type on the cell), never text.
    runPython(python, R"py(
import sys, json, zipfile, openpyxl
from lxml import etree
ws = openpyxl.load_workbook(sys.argv[1])["Data"]
ns = {"x": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
with zipfile.ZipFile(sys.argv[1]) as z:
    sheet = etree.fromstring(z.read("xl/worksheets/sheet1.xml"))
out = {}
for row in range(1, ws.max_row + 1):
    c = ws.cell(row=row, column=2)
    stored = sheet.find(".//x:c[@r='B%d']" % row, ns)
    out[str(row)] = [str(c.value), stored.get("t", "number"), c.number_format]
open(sys.argv[1] + ".json", "w").write(json.dumps(out))
print("OK"))py",
              path);
    QFile json(path + QStringLiteral(".json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject read = QJsonDocument::fromJson(json.readAll()).object();
    for (int row = 0; row < int(std::size(kCases)); ++row) {
        const TypedCase &c = kCases[row];
        const QJsonArray got = read.value(QString::number(row + 1)).toArray();
        EXPECT_EQ(got.at(0).toString(), QString::fromUtf8(c.openpyxl)) << c.name;
        EXPECT_EQ(got.at(1).toString(),
                  c.kind == XlsxValue::Kind::Text ? QStringLiteral("inlineStr") : QStringLiteral("number"))
            << c.name;
        EXPECT_EQ(got.at(2).toString(), QString::fromLatin1(c.format)) << c.name;
    }
}

TEST(XlsxTypedCells, ACellThatDoesNotReadBackHoldsBackNoOtherEdit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    writeFile(path, writeZip(workbookEntries()));
    XlsxEditor editor = XlsxEditor::open(path);
    // A lone surrogate (from a paste, say) cannot be stored in XML.
    editor.setPending(0, 0, QStringLiteral("bad") + QChar(0xD800));
    editor.setPending(2, 3, QStringLiteral("42")); // D3 is a date cell
    editor.setPending(5, 1, QStringLiteral("kept"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(editor.save(path), QStringList{"Data!A1"}) << round;
        const XlsxWorkbook saved = XlsxWorkbook::decode(fileBytes(path));
        EXPECT_EQ(saved.cell(0, 0, 0), XlsxValue::text(QStringLiteral("Name"))) << "left as it was";
        EXPECT_EQ(saved.cell(0, 2, 3), XlsxValue::dateTime(XlsxValue::Kind::Date, QStringLiteral("1900-02-11")));
        EXPECT_EQ(saved.cell(0, 5, 1), XlsxValue::text(QStringLiteral("kept")));
        EXPECT_EQ(saved.cell(0, 1, 0), XlsxValue::text(QStringLiteral("Milk")));
        EXPECT_TRUE(editor.isPending(0, 0)) << "its edit stays, to be typed again";
    }
    // The workbook the editor holds is the one saved: a fresh encode reads back.
    editor.setPending(0, 0, QStringLiteral("good"));
    EXPECT_TRUE(editor.save(path).isEmpty());
    EXPECT_EQ(XlsxWorkbook::decode(fileBytes(path)).cell(0, 0, 0), XlsxValue::text(QStringLiteral("good")));
}

TEST(XlsxTypedCells, ANumberNoCellHoldsIsRefusedNamingTheCell)
{
    const QString python = pythonWith(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.xlsx"));
    runPython(python, R"py(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = 7
ws["B2"] = 0.5
ws["B2"].number_format = "0%"
ws["C2"] = "=B2*2"
wb.save(sys.argv[1])
print("OK"))py",
              path);
    XlsxEditor editor = XlsxEditor::open(path);
    EXPECT_EQ(editor.valueAt(1, 1), QStringLiteral("50%")) << "a percent cell shows its number as it shows it";
    EXPECT_EQ(editor.cellView(1, 2).shown, QStringLiteral("1"));
    for (const QString &typed : {QStringLiteral("1e400"), QStringLiteral("-1e400")}) {
        try {
            editor.setPending(0, 0, typed);
            ADD_FAILURE() << "no refusal for " << typed.toStdString();
        } catch (const OfficeError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("A1: ") + typed)) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(editor.isPending(0, 0));
    editor.setPending(1, 1, QStringLiteral("50%")); // as shown: no edit
    EXPECT_FALSE(editor.isPending(1, 1));
    editor.setPending(1, 1, QStringLiteral("42"));
    editor.setPending(0, 1, QStringLiteral("1e300"));
    EXPECT_TRUE(editor.save(path).isEmpty());

    runPython(python, R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
assert ws["A1"].value == 7, ws["A1"].value
assert ws["B2"].value == 0.42 and ws["B2"].number_format == "0%", (ws["B2"].value, ws["B2"].number_format)
assert ws["B1"].value == 1e300, ws["B1"].value
print("OK"))py",
              path);
}

} // namespace
