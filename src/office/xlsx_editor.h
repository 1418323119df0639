// The spreadsheet editor's state without its view: the decoded workbook, the current sheet, the
// texts the user entered (pending edits, per sheet, written into the workbook only on saving) and
// the rows and columns the user added to each sheet's grid.
#pragma once

#include "office/xls_formula.h"
#include "office/xlsx_workbook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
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

// What a save writes: the bytes, and where a cell's edit did not read back, the workbook those
// bytes hold (every other edit written into the file as opened) and the cells left out.
struct XlsxSaved {
    QByteArray bytes;
    std::shared_ptr<XlsxWorkbook> workbook; // null when every edit is in the bytes
    QStringList notSaved;                   // the cells left out, as Data!B2
};

class XlsxEditor {
public:
    // Throws OfficeError when the workbook has no sheets. `original`: the file's bytes, from which
    // a save that has to leave an edit out decodes the workbook again.
    explicit XlsxEditor(XlsxWorkbook workbook, QByteArray original = {});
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
    // Throws OfficeError naming the cell, and stores nothing, for a number beyond what a cell can
    // hold (1e400).
    void setPending(int row, int column, const QString &text);
    // The cells of the current sheet within the rows and columns given that hold a text (pending
    // edits included), row by row: what a formula's range visits.
    std::vector<std::pair<int, int>> usedCellsIn(int row0, int column0, int row1, int column1) const;

    // Writes every pending edit into the workbook (in the order the edits were first made, each
    // text as XlsxWorkbook::typedValue stores it in its cell) and encodes it. The edits stay
    // pending. Throws OfficeError.
    QByteArray encode();
    // The read-back check of `bytes` (what encode() gave). A cell whose edit does not read back
    // holds back no other: the file as opened is decoded again, every other edit written into it,
    // and those bytes are checked and given instead, naming the cells left out (their edits stay
    // pending). Only reads the editor, so it may run beside the grid. Throws OfficeError when the
    // package itself does not read back, or no bytes of the file as opened are at hand.
    XlsxSaved checkedSave(const QByteArray &bytes) const;
    // After the bytes of a save were written: the workbook they hold becomes the editor's.
    void adoptSaved(const XlsxSaved &saved);
    // encode(), checkedSave(), the bytes over `path` through a temporary file, adoptSaved(). Throws
    // OfficeError; the file stays as it was then. Answers the cells left out.
    QStringList save(const QString &path);

private:
    // The text of the workbook's own value: a number in a percent cell as the cell shows it (42%).
    QString storedText(int row, int column) const;

    struct Edit {
        QString sheet;
        int row;
        int column;
        QString text;
    };
    // Writes `edits`, but those of `skipped`, into `book`.
    static void writeEdits(XlsxWorkbook &book, const QList<Edit> &edits,
                           const QList<XlsxWorkbook::CellRef> &skipped = {});

    struct Key {
        QString sheet;
        int row;
        int column;
        bool operator==(const Key &o) const { return row == o.row && column == o.column && sheet == o.sheet; }
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.sheet, k.row, k.column); }

    XlsxWorkbook m_workbook;
    QByteArray m_original;
    QString m_sheet;
    int m_sheetIndex = 0;
    QList<Key> m_editOrder;
    QHash<Key, QString> m_edits;
    QHash<QString, int> m_addedRows;
    QHash<QString, int> m_addedColumns;
    // The edits the last encode() wrote, in order: what its check reads, while the user may go on
    // editing beside a save.
    QList<Edit> m_written;
};

// The name of a cell, as B3 for row 2 and column 1 (both 0-based).
QString cellName(int row, int column);

// A new, empty workbook written over `path` on a worker thread. Throws OfficeError.
QCoro::Task<> writeEmptyXlsx(QString path);

} // namespace vexo
