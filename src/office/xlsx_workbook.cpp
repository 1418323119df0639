/*
 * Answers questions about a decoded workbook: its sheets, their extent, the values and formats of
 * cells, and what a typed text would store. Rows are sorted by index and cells by column, so
 * lookups use binary search, and code that inserts either must keep that order. For formats,
 * styleIndexOf finds the cell's style number, which then indexes the workbook's style tables.
 * typedValue uses the cell's format to choose how a text is read.
 */
#include "office/xlsx_workbook.h"

#include "office/xlsx_sheet.h"

#include <algorithm>
#include <cmath>

namespace vexo {

using namespace xlsx;

namespace {

// The cell format index of a cell the sheet holds; -1 for none.
int styleIndexOf(const std::vector<Sheet> &sheets, int sheet, int row, int column)
{
    if (sheet < 0 || size_t(sheet) >= sheets.size())
        return -1;
    const Sheet &s = sheets[size_t(sheet)];
    const auto r =
        std::lower_bound(s.rows.begin(), s.rows.end(), row, [](const RowRec &a, int i) { return a.index < i; });
    if (r == s.rows.end() || r->index != row)
        return -1;
    const auto c =
        std::lower_bound(r->cells.begin(), r->cells.end(), column, [](const CellRec &a, int i) { return a.col < i; });
    if (c == r->cells.end() || c->col != column)
        return -1;
    // A cell without a style attribute gives an empty text, fails the conversion and so counts as
    // having no style, like a missing cell.
    bool ok = false;
    const int style = cellStyle(s, row, *c).toInt(&ok);
    return ok ? style : -1;
}

} // namespace

// These members are defined here because the header only declares Data. A moved-from workbook has
// a null d, so it must be assigned to before it is used again.
XlsxWorkbook::XlsxWorkbook() : d(std::make_unique<Data>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook &&) noexcept = default;
XlsxWorkbook &XlsxWorkbook::operator=(XlsxWorkbook &&) noexcept = default;

QStringList XlsxWorkbook::sheetNames() const
{
    QStringList out;
    for (const Sheet &s : d->sheets)
        out.append(s.name);
    return out;
}

int XlsxWorkbook::sheetCount() const { return int(d->sheets.size()); }

int XlsxWorkbook::sheetIndex(const QString &name) const
{
    for (size_t i = 0; i < d->sheets.size(); ++i)
        if (d->sheets[i].name == name)
            return int(i);
    return -1;
}

// A negative count means not counted yet; setCell goes back to that when it empties a cell, since
// the last row may then lie higher up. A bad sheet index throws std::out_of_range here, whereas
// cell() returns an empty value.
int XlsxWorkbook::rowCount(int sheet) const
{
    const Sheet &s = d->sheets.at(size_t(sheet));
    if (s.rowCount < 0)
        s.countCells();
    return s.rowCount;
}

int XlsxWorkbook::columnCount(int sheet) const
{
    const Sheet &s = d->sheets.at(size_t(sheet));
    if (s.columnCount < 0)
        s.countCells();
    return s.columnCount;
}

XlsxValue XlsxWorkbook::cell(int sheet, int row, int column) const
{
    if (sheet < 0 || size_t(sheet) >= d->sheets.size())
        return {};
    const std::vector<RowRec> &rows = d->sheets[size_t(sheet)].rows;
    const auto r = std::lower_bound(rows.begin(), rows.end(), row, [](const RowRec &a, int i) { return a.index < i; });
    if (r == rows.end() || r->index != row)
        return {};
    const auto c =
        std::lower_bound(r->cells.begin(), r->cells.end(), column, [](const CellRec &a, int i) { return a.col < i; });
    if (c == r->cells.end() || c->col != column)
        return {};
    return valueOf(*c, d->sheets[size_t(sheet)].texts, d->sharedStrings);
}

XlsxValue::Kind XlsxWorkbook::formatKind(int sheet, int row, int column) const
{
    const int style = styleIndexOf(d->sheets, sheet, row, column);
    switch (style >= 0 && style < d->styles.size() ? d->styles[style] : DateKind::None) {
    case DateKind::Date:
        return XlsxValue::Kind::Date;
    case DateKind::Time:
        return XlsxValue::Kind::Time;
    case DateKind::DateTime:
        return XlsxValue::Kind::DateTime;
    case DateKind::Duration:
        return XlsxValue::Kind::Duration;
    case DateKind::None:
        break;
    }
    return XlsxValue::Kind::None;
}

XlsxWorkbook::Entry XlsxWorkbook::entryFormat(int sheet, int row, int column) const
{
    const int style = styleIndexOf(d->sheets, sheet, row, column);
    if (style < 0 || style >= d->entryKinds.size())
        return Entry::Plain;
    switch (d->entryKinds[style]) {
    case EntryKind::Text:
        return Entry::Text;
    case EntryKind::Percent:
        return Entry::Percent;
    case EntryKind::Plain:
        break;
    }
    return Entry::Plain;
}

XlsxValue XlsxWorkbook::typedValue(int sheet, int row, int column, const QString &text) const
{
    const Entry entry = entryFormat(sheet, row, column);
    // An empty text goes on to cellFor, which returns None, so that clearing a text cell works.
    if (entry == Entry::Text && !text.isEmpty())
        return XlsxValue::text(text);
    if (entry == Entry::Percent) {
        // "42" and "42%" both store 0.42, and "200%" stores the integer 2. A text that is no
        // number goes on to the general rules.
        if (const auto n = parsePercentText(text, true)) {
            const double v = *n / 100;
            return std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 9.2e18 ? XlsxValue::integer(qint64(v))
                                                                                  : XlsxValue::decimal(v);
        }
    }
    const XlsxValue plain = cellFor(text);
    // Numbers and formulas are taken as they are in a date cell too: a typed 45000 is stored as
    // that serial number.
    if (plain.kind() != XlsxValue::Kind::Text)
        return plain;
    const XlsxValue::Kind format = formatKind(sheet, row, column);
    if (format == XlsxValue::Kind::None)
        return plain;
    std::optional<double> serial;
    if (format == XlsxValue::Kind::Duration) {
        // As the cell shows it, H:mm:ss; or without the seconds.
        const QString t = text.trimmed();
        serial = durationDays(t);
        if (!serial)
            serial = durationDays(t + QStringLiteral(":00"));
    } else {
        // The same day has a different serial number in a workbook that uses the 1904 date system.
        serial = serialOf(isoToDate(text), d->date1904);
    }
    if (!serial || !std::isfinite(*serial) || std::abs(*serial) >= 2958466)
        return plain; // no date, or one outside what the file's dates can hold: it stays text
    // Under a duration format "48:00" gives 2 days, stored as an integer, and "36:00" gives 1.5, a
    // decimal. The limit checked above keeps the cast in range.
    return *serial == std::trunc(*serial) ? XlsxValue::integer(qint64(*serial)) : XlsxValue::decimal(*serial);
}

// The list is refilled for each row, so fn must copy what it keeps. It must not call setCell on
// this sheet either, as an inserted row would invalidate the loop.
void XlsxWorkbook::forEachRow(int sheet, const std::function<void(int, const QList<XlsxValue> &)> &fn) const
{
    QList<XlsxValue> values;
    const Sheet &s = d->sheets.at(size_t(sheet));
    for (const RowRec &row : s.rows) {
        if (row.cells.empty())
            continue;
        values.clear();
        // The last cell has the highest column. Clearing first leaves None in the gaps: cells in
        // columns 0 and 3 give four values, the middle two empty.
        values.resize(row.cells.back().col + 1);
        for (const CellRec &c : row.cells)
            values[c.col] = valueOf(c, s.texts, d->sharedStrings);
        fn(row.index, values);
    }
}

// Both ends of each range are included, and a reversed range yields nothing.
void XlsxWorkbook::forEachCellIn(int sheet, int row0, int column0, int row1, int column1,
                                 const std::function<void(int, int)> &fn) const
{
    if (sheet < 0 || size_t(sheet) >= d->sheets.size())
        return;
    const std::vector<RowRec> &rows = d->sheets[size_t(sheet)].rows;
    auto r = std::lower_bound(rows.begin(), rows.end(), row0, [](const RowRec &a, int i) { return a.index < i; });
    for (; r != rows.end() && r->index <= row1; ++r) {
        auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column0,
                                  [](const CellRec &a, int i) { return a.col < i; });
        // Cells emptied by setCell stay in the list to keep their style, and are passed over here.
        for (; c != r->cells.end() && c->col <= column1; ++c)
            if (c->kind != XlsxValue::Kind::None)
                fn(r->index, c->col);
    }
}

} // namespace vexo
