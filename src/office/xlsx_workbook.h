// The XLSX workbook reader and writer. A workbook decodes into its sheets (in workbook order) and
// their typed cells; writing a cell marks its row for rewriting. Encoding writes back every part
// of the package unchanged except the rows that were written to: styles, merged ranges, untouched
// formulas and every part this reader does not understand survive a save byte for byte.
//
// Cells read as: booleans; shared and inline text (formatted runs joined); integers (numbers
// written without fraction or exponent) and decimals; formulas (their text without "="; a cell
// that shares another cell's formula reads as that formula moved to its place); dates and times
// (numbers under a date or time format, and ISO dates) in their ISO-8601 form; durations (numbers
// under an elapsed-time format such as [h]:mm) as H:mm:ss.
#pragma once

#include "office/xlsx_value.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace vexo {

class XlsxWorkbook {
public:
    static constexpr int maxRows = 1'048'576;
    static constexpr int maxColumns = 16'384;

    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(XlsxWorkbook &&) noexcept;
    XlsxWorkbook &operator=(XlsxWorkbook &&) noexcept;

    // Throws OfficeError for an archive or part that cannot be read, and for a workbook without
    // sheets.
    static XlsxWorkbook decode(const QByteArray &bytes);
    // A new workbook with one empty sheet, "Sheet1".
    static XlsxWorkbook create();

    QStringList sheetNames() const;
    int sheetCount() const;
    // -1 when there is no sheet of that name.
    int sheetIndex(const QString &name) const;

    // One past the last row, and column, that holds a value (0 for an empty sheet).
    int rowCount(int sheet) const;
    int columnCount(int sheet) const;
    XlsxValue cell(int sheet, int row, int column) const;
    // Every row that holds a cell, in order, with its values from column 0 to its last cell.
    void forEachRow(int sheet, const std::function<void(int row, const QList<XlsxValue> &values)> &fn) const;
    // The cells that hold a value within rows row0..row1 and columns column0..column1, row by
    // row: a range over whole columns costs what the sheet holds, not what it spans.
    void forEachCellIn(int sheet, int row0, int column0, int row1, int column1,
                       const std::function<void(int row, int column)> &fn) const;

    // Writes `value` (none empties the cell) at a 0-based row and column. The cell keeps its
    // style. Throws OfficeError outside the sheet's bounds.
    void setCell(int sheet, int row, int column, const XlsxValue &value);

    // What a number in the cell shows as by the cell's format: Date, Time, DateTime or Duration;
    // None for any other format and for a cell the sheet does not hold.
    XlsxValue::Kind formatKind(int sheet, int row, int column) const;
    // How the cell's format takes a typed text: Text under the format "@", Percent under a format
    // that shows a percentage, else Plain (also for a cell the sheet does not hold).
    enum class Entry { Plain, Text, Percent };
    Entry entryFormat(int sheet, int row, int column) const;
    // The value a text typed into the cell stores, as a spreadsheet stores it: cellFor(text),
    // except that in a cell formatted as text any text stays text ("00122"); in a percent cell a
    // number, with or without "%", is a percentage (42 stores 0.42); and in a cell formatted as a
    // date, a time or a duration, a date, time or duration typed as the cell shows one stores its
    // serial number: the cell keeps its kind and its format. A number beyond a double's reach
    // comes back as a decimal that is not finite, which no cell should store.
    XlsxValue typedValue(int sheet, int row, int column, const QString &text) const;

    // The package's bytes. Throws OfficeError when the archive cannot be built.
    QByteArray encode() const;
    // Throws OfficeError unless `saved` (what encode() gave) reads back with this reader into the
    // same sheets and cells, and every XML part it rewrote is well-formed: a save that the program
    // itself would refuse to open never replaces a file.
    void checkSaved(const QByteArray &saved) const;
    struct CellRef {
        int sheet;
        int row;
        int column;
        bool operator==(const CellRef &) const = default;
    };
    // The cells `saved` does not read back as: values are compared as the file holds them, so a
    // number written into a date cell reads back as the date it is. Throws OfficeError when
    // `saved` does not open, lost a sheet or holds an XML part rewritten badly.
    QList<CellRef> cellsNotReadBack(const QByteArray &saved) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Creates a new workbook with one empty sheet and writes it over `path` through a temporary file.
// Throws OfficeError.
void writeEmptyXlsxFile(const QString &path);

} // namespace vexo
