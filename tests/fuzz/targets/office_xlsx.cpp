// An XLSX package opened in the spreadsheet editor: it is read or refused with OfficeError, every
// cell can be read, and a save (with one cell written) passes the save's own read-back check and
// reads back with the same cells.
#include "fuzz_input.h"
#include "fuzz_office.h"
#include "office/office_error.h"
#include "office/xlsx_workbook.h"

#include <cmath>

using namespace vexo;
using namespace vexo::fuzz;

namespace {

// These three parts form one chain with the sheet path given below: the root relationships lead to
// xl/workbook.xml, its only sheet carries r:id rId1, and the workbook relationships resolve rId1
// to worksheets/sheet1.xml, the path under which the input is passed. A changed id or path has to
// change at both ends.
const char kWorkbook[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char kWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// Rows are placed by the index forEachRow reports, not by the order of visits, so a skipped row
// still holds its place: visits to rows 0 and 3 give four entries, with 1 and 2 empty. Two books
// then compare equal only when the same values sit in the same rows.
QList<QList<XlsxValue>> cells(const XlsxWorkbook &book, int sheet)
{
    QList<QList<XlsxValue>> out;
    book.forEachRow(sheet, [&](int row, const QList<XlsxValue> &values) {
        while (out.size() <= row)
            out.append(QList<XlsxValue>());
        out[row] = values;
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // The input is raw bytes, so a failed check shows it as Base64, which stays printable and can
    // be turned back into the exact bytes.
    const QString shown = QString::fromUtf8(input.toBase64());
    std::optional<XlsxWorkbook> book;
    try {
        book =
            XlsxWorkbook::decode(officePackage(input, QStringLiteral("xl/worksheets/sheet1.xml"),
                                               {ZipEntry(QStringLiteral("xl/workbook.xml"), kWorkbook),
                                                ZipEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels),
                                                ZipEntry(QStringLiteral("_rels/.rels"), kRootRels)}));
    } catch (const OfficeError &) {
        // Only OfficeError counts as a refusal; an exception of another type leaves the target and
        // fails the run.
        return 0;
    }
    FUZZ_CHECK(book->sheetCount() > 0, shown);
    for (int s = 0; s < book->sheetCount(); ++s) {
        FUZZ_CHECK(book->rowCount(s) >= 0 && book->columnCount(s) >= 0, shown);
        (void)book->cell(s, 0, 0);
        (void)book->cell(s, book->rowCount(s), book->columnCount(s));
    }
    // A number typed into a cell, whatever its format (a percent one divides it), stays finite.
    const XlsxValue typed = book->typedValue(0, 0, 0, QStringLiteral("42"));
    FUZZ_CHECK(typed.kind() != XlsxValue::Kind::Decimal || std::isfinite(typed.toDecimal()), shown);
    // The text holds characters XML reserves, so it comes back intact only if saving escapes them.
    // The cell is set before encode, and the comparisons below are therefore against the edited
    // book, not the file as opened.
    book->setCell(0, 1, 1, XlsxValue::text(QStringLiteral("a < b & \"c\"")));
    const QByteArray saved = book->encode();
    const QString refused = refusalOf([&] { book->checkSaved(saved); });
    FUZZ_CHECK(refused.isEmpty(), shown + QLatin1Char(' ') + refused);
    // This decode stands outside the try: a package the editor itself wrote has no right to be
    // refused.
    const XlsxWorkbook back = XlsxWorkbook::decode(saved);
    FUZZ_CHECK(back.sheetNames() == book->sheetNames(), shown);
    // The names were compared first, so both books have the same number of sheets and index s
    // means the same sheet in each.
    for (int s = 0; s < book->sheetCount(); ++s)
        FUZZ_CHECK(cells(back, s) == cells(*book, s), shown);
    return 0;
}
