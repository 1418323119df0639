// The spreadsheet's own small formula language: + - * /, unary minus, parentheses, decimal
// numbers, cell references (B2), ranges (A1:B3) inside calls, and SUM, AVG (AVERAGE, MEAN), MIN,
// MAX, COUNT. Other cells are read through a callback, so a formula sees unsaved edits; referenced
// formulas are evaluated again for every reference, with a guard against cycles.
//
// A result is a number or none (the formula cannot be read); NaN marks a cycle or a division by
// zero. Both show as "#ERR". Nesting deeper than 1,000 levels (references, parentheses, unary
// minus, function calls), more than 1,000,000 cell reads, or more formula text than a budget for
// one display count like a cycle, so no formula can exhaust the stack or hang the program. Given
// the sheet's used cells, a range visits only those, so SUM(A1:A1048576) costs what column A
// holds.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vexo {

class XlsFormula {
public:
    // The text of the cell at a 0-based row and column; "" for a blank cell.
    using CellText = std::function<QString(int row, int column)>;
    // The cells within rows row0..row1 and columns column0..column1 that may hold a text, row by
    // row, each row from left to right; cells left out read as blank.
    using UsedCells = std::function<std::vector<std::pair<int, int>>(int row0, int column0, int row1, int column1)>;

    static constexpr int maxDepth = 1000;
    static constexpr qint64 maxCellReads = 1'000'000;
    static constexpr qint64 maxFormulaChars = 50'000'000;

    // Results of formula cells worked out without meeting a cycle or a bound: such a result depends
    // only on the cells' texts, so the formulas of one repaint (where no text changes) may share it.
    using Memo = QHash<quint64, std::optional<double>>;

    explicit XlsFormula(CellText valueAt, Memo *memo = nullptr, UsedCells usedCells = {});

    // The number of a formula text ("=" optional), or none.
    std::optional<double> evaluate(const QString &text);
    // The number of a cell for use inside a formula, or none; NaN for a cycle.
    std::optional<double> cellNum(int row, int column);
    // True once a bound was hit; the formula then shows "#ERR" whatever its arithmetic gave.
    bool exhausted() const { return m_exhausted; }

    // The 0-based index of column letters (A 0, Z 25, AA 26).
    static std::optional<int> colIndex(QStringView letters);
    // The grid's text for a formula cell: "#ERR", a whole number without decimals, else two
    // decimals (halves away from zero) without trailing zeros.
    static QString display(const QString &text, const CellText &valueAt, Memo *memo = nullptr,
                           const UsedCells &usedCells = {});
    // The same layout for a number.
    static QString formatNumber(double value);

private:
    friend class FormulaParser;
    bool enter();
    void leave() { --m_depth; }
    bool countRead();

    CellText m_valueAt;
    Memo *m_memo = nullptr;
    UsedCells m_usedCells;
    qint64 m_cycles = 0; // cycle guards met so far
    QSet<quint64> m_underEvaluation;
    int m_depth = 0;
    qint64 m_reads = 0;
    qint64 m_chars = 0;
    bool m_exhausted = false;
};

} // namespace vexo
