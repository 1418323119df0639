// Formulas that cells share: an office program writes a formula once, on the first cell of a
// range, and the other cells of the range name it. Each of them holds that formula with its
// relative references moved by its distance from the first cell.
#pragma once

#include <QString>

namespace vexo {

// `formula` (without "=") as the cell `rows` below and `columns` right of its own cell holds it:
// references without "$" move, those with "$" stay, and a reference moved off the sheet becomes
// #REF!. Texts in quotes, quoted sheet names, bracketed parts and names are left as written.
QString shiftFormula(const QString &formula, int rows, int columns);

} // namespace vexo
