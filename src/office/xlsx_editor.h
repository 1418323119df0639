// The spreadsheet editor's state without its view: the decoded workbook, the current sheet, the
// texts the user entered (pending edits, per sheet, written into the workbook only on saving) and
// the rows and columns the user added to each sheet's grid.
#pragma once

#include "office/xls_formula.h"
#include "office/xlsx_workbook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace vexo {

// What the grid shows in one cell.
struct XlsxCellView {
    QString value;        // the cell's text (a formula's text for a formula cell)
    QString shown;        // the formula's result for a formula cell, else the value
    bool formula = false; // the value begins with "=" after leading white space
    bool numeric = false; // right-aligned: the shown text reads as a number
    bool pending = false; // an unsaved edit
};

class XlsxEditor {
public:
    // Throws OfficeError when the workbook has no sheets.
    explicit XlsxEditor(XlsxWorkbook workbook);
    // Reads and decodes a file; throws OfficeError.
    static XlsxEditor open(const QString &path);

    const XlsxWorkbook &workbook() const { return m_workbook; }
    QStringList sheetNames() const { return m_workbook.sheetNames(); }
    const QString &currentSheet() const { return m_sheet; }
    // An unknown name keeps the current sheet.
    void setCurrentSheet(const QString &name);

    // The grid of the current sheet: its data plus 4 rows (8 to 300) and 2 columns (4 to 30), plus
    // the rows and columns the user added to it.
    int gridRows() const;
    int gridColumns() const;
    void addRow() { ++m_addedRows[m_sheet]; }
    void addColumn() { ++m_addedColumns[m_sheet]; }

    // The text of a cell of the current sheet: its pending edit, else the workbook's value.
    QString valueAt(int row, int column) const;
    // `memo` shares formula results between the cells of one repaint (no edit in between).
    XlsxCellView cellView(int row, int column, XlsFormula::Memo *memo = nullptr) const;
    bool isPending(int row, int column) const;
    // Stores an entered text for a cell of the current sheet. The cell's own text (an OK without
    // a change) stores nothing and drops an earlier edit: the cell keeps its type and formula.
    void setPending(int row, int column, const QString &text);
    // The cells of the current sheet within the rows and columns given that hold a text (pending
    // edits included), row by row: what a formula's range visits.
    std::vector<std::pair<int, int>> usedCellsIn(int row0, int column0, int row1, int column1) const;

    // Writes every pending edit into the workbook (in the order the edits were first made) and
    // encodes it. The edits stay pending. Throws OfficeError.
    QByteArray encode();
    // encode(), the read-back check of XlsxWorkbook::checkSaved, then the bytes over `path`
    // through a temporary file. Throws OfficeError; the file stays as it was then.
    void save(const QString &path);

private:
    struct Key {
        QString sheet;
        int row;
        int column;
        bool operator==(const Key &o) const { return row == o.row && column == o.column && sheet == o.sheet; }
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.sheet, k.row, k.column); }

    XlsxWorkbook m_workbook;
    QString m_sheet;
    int m_sheetIndex = 0;
    QList<Key> m_editOrder;
    QHash<Key, QString> m_edits;
    QHash<QString, int> m_addedRows;
    QHash<QString, int> m_addedColumns;
};

// The name of a cell, as B3 for row 2 and column 1 (both 0-based).
QString cellName(int row, int column);

// A new, empty workbook written over `path` on a worker thread. Throws OfficeError.
QCoro::Task<> writeEmptyXlsx(QString path);

} // namespace vexo
