#include "office/xlsx_shared_formula.h"

#include "office/xlsx_value.h"
#include "office/xlsx_workbook.h"

#include <optional>

namespace vexo {

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// Characters that continue a name or a function's name: a reference never starts or ends among them.
bool isNameChar(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'.' || c == u'\\'; }

// One end of a reference: a column, a row or both, each optionally fixed by "$".
struct RefPart {
    qsizetype end = 0;
    std::optional<int> column; // 0-based
    std::optional<int> row;    // 0-based
    bool fixedColumn = false;
    bool fixedRow = false;
};

// What stands at `at`: "$"? letters (a column) and/or "$"? digits (a row), as `wantColumn` and
// `wantRow` ask.
std::optional<RefPart> readPart(const QString &f, qsizetype at, bool wantColumn, bool wantRow)
{
    RefPart p;
    qsizetype i = at;
    if (wantColumn) {
        if (i < f.size() && f[i] == u'$')
            p.fixedColumn = true, ++i;
        const qsizetype from = i;
        while (i < f.size() && isAsciiLetter(f[i]) && i - from < 4)
            ++i;
        const auto col = colIndex(QStringView(f).sliced(from, i - from));
        if (i == from || i - from > 3 || !col || *col >= XlsxWorkbook::maxColumns)
            return std::nullopt;
        p.column = *col;
    }
    if (wantRow) {
        if (i < f.size() && f[i] == u'$')
            p.fixedRow = true, ++i;
        const qsizetype from = i;
        while (i < f.size() && isAsciiDigit(f[i]) && i - from < 8)
            ++i;
        bool ok = false;
        const int row = QStringView(f).sliced(from, i - from).toInt(&ok);
        if (i == from || !ok || row < 1 || row > XlsxWorkbook::maxRows)
            return std::nullopt;
        p.row = row - 1;
    }
    p.end = i;
    return p;
}

// The part moved; none when it leaves the sheet.
std::optional<QString> moved(const RefPart &p, int rows, int columns)
{
    QString out;
    if (p.column) {
        const qint64 c = *p.column + (p.fixedColumn ? 0 : columns);
        if (c < 0 || c >= XlsxWorkbook::maxColumns)
            return std::nullopt;
        out += (p.fixedColumn ? QStringLiteral("$") : QString()) + colName(int(c));
    }
    if (p.row) {
        const qint64 r = *p.row + (p.fixedRow ? 0 : rows);
        if (r < 0 || r >= XlsxWorkbook::maxRows)
            return std::nullopt;
        out += (p.fixedRow ? QStringLiteral("$") : QString()) + QString::number(r + 1);
    }
    return out;
}

// The index just past a quoted stretch that opens at `at` (a doubled quote stays inside).
qsizetype pastQuoted(const QString &f, qsizetype at)
{
    const QChar q = f[at];
    qsizetype i = at + 1;
    while (i < f.size()) {
        if (f[i] == q) {
            if (i + 1 < f.size() && f[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

qsizetype pastBrackets(const QString &f, qsizetype at)
{
    int depth = 0;
    qsizetype i = at;
    for (; i < f.size(); ++i) {
        if (f[i] == u'[')
            ++depth;
        else if (f[i] == u']' && --depth == 0)
            return i + 1;
    }
    return i;
}

} // namespace

QString shiftFormula(const QString &formula, int rows, int columns)
{
    const QString &f = formula;
    QString out;
    out.reserve(f.size() + 8);
    qsizetype i = 0;
    const auto endsToken = [&](qsizetype at) {
        return at >= f.size() || (!isNameChar(f[at]) && f[at] != u'(' && f[at] != u'!');
    };
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pastQuoted(f, i);
            out += QStringView(f).sliced(i, end - i);
            i = end;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = pastBrackets(f, i);
            out += QStringView(f).sliced(i, end - i);
            i = end;
            continue;
        }
        const bool startsToken = i == 0 || !isNameChar(f[i - 1]);
        if (startsToken && (c == u'$' || isAsciiLetter(c) || isAsciiDigit(c))) {
            // A cell (B2), a range of whole columns (A:C) or of whole rows (2:5), in that order.
            const struct {
                bool column, row;
            } shapes[] = {{true, true}, {true, false}, {false, true}};
            bool done = false;
            for (const auto &shape : shapes) {
                const std::optional<RefPart> first = readPart(f, i, shape.column, shape.row);
                if (!first)
                    continue;
                std::optional<RefPart> second;
                if (!(shape.column && shape.row)) {
                    if (first->end >= f.size() || f[first->end] != u':')
                        continue;
                    second = readPart(f, first->end + 1, shape.column, shape.row);
                    if (!second)
                        continue;
                }
                const qsizetype end = second ? second->end : first->end;
                if (!endsToken(end))
                    continue;
                const std::optional<QString> a = moved(*first, rows, columns);
                const std::optional<QString> b =
                    second ? moved(*second, rows, columns) : std::optional<QString>(QString());
                out += a && b ? (second ? *a + QLatin1Char(':') + *b : *a) : QStringLiteral("#REF!");
                i = end;
                done = true;
                break;
            }
            if (done)
                continue;
        }
        if (isNameChar(c) || c == u'$') {
            // A name, a function's name or a number: copied whole, so no reference is read inside it.
            const qsizetype from = i;
            while (i < f.size() && (isNameChar(f[i]) || f[i] == u'$'))
                ++i;
            // An exponent's sign belongs to its number (1E+5).
            while (i < f.size() && (f[i] == u'+' || f[i] == u'-') && (f[i - 1] == u'E' || f[i - 1] == u'e') &&
                   isAsciiDigit(f[from])) {
                ++i;
                while (i < f.size() && isAsciiDigit(f[i]))
                    ++i;
            }
            out += QStringView(f).sliced(from, i - from);
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace vexo
