// Spreadsheet formulas from a file or typed in: the first line is the formula shown, the next
// lines are the cells of column A, B, … of rows 1, 2, … (cells separated by tabs). Whatever the
// text, evaluation ends within its bounds and the display is "#ERR" or a finite number; and a
// range that visits only the used cells gives what reading every cell of it gives.
#include "office/xls_formula.h"
#include "fuzz_input.h"

#include <algorithm>
#include <cmath>

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = storedText(data, size);
    const QStringList lines = input.split(QLatin1Char('\n'));
    QList<QStringList> grid;
    for (qsizetype i = 1; i < lines.size() && i < 64; ++i)
        grid << lines[i].split(QLatin1Char('\t'));
    const XlsFormula::CellText cell = [&](int row, int column) {
        return row >= 0 && row < grid.size() && column >= 0 ? grid[row].value(column) : QString();
    };
    const XlsFormula::UsedCells used = [&](int row0, int column0, int row1, int column1) {
        std::vector<std::pair<int, int>> out;
        for (int r = std::max(row0, 0); r <= row1 && r < grid.size(); ++r)
            for (int c = std::max(column0, 0); c <= column1 && c < grid[r].size(); ++c)
                if (!grid[r][c].isEmpty())
                    out.emplace_back(r, c);
        return out;
    };
    XlsFormula formula(cell);
    const std::optional<double> value = formula.evaluate(lines[0]);
    const QString text = lines[0].startsWith(QLatin1Char('=')) ? lines[0] : QLatin1Char('=') + lines[0];
    const QString shown = XlsFormula::display(text, cell);
    // Reading fewer cells can only stay within a bound the full reading met.
    XlsFormula full(cell);
    (void)full.evaluate(text);
    if (!full.exhausted())
        FUZZ_CHECK(XlsFormula::display(text, cell, nullptr, used) == shown, input);
    FUZZ_CHECK(!shown.isEmpty(), input);
    if (shown != QLatin1String("#ERR")) {
        bool ok = false;
        const double n = shown.toDouble(&ok);
        FUZZ_CHECK(ok && std::isfinite(n), input);
    }
    if (value && std::isfinite(*value))
        (void)XlsFormula::formatNumber(*value);
    (void)XlsFormula::colIndex(lines[0]);
    return 0;
}
