#include "office/xlsx_workbook.h"

#include "office/xlsx_sheet.h"

#include <algorithm>

namespace vexo {

using namespace xlsx;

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

void XlsxWorkbook::forEachRow(int sheet, const std::function<void(int, const QList<XlsxValue> &)> &fn) const
{
    QList<XlsxValue> values;
    const Sheet &s = d->sheets.at(size_t(sheet));
    for (const RowRec &row : s.rows) {
        if (row.cells.empty())
            continue;
        values.clear();
        values.resize(row.cells.back().col + 1);
        for (const CellRec &c : row.cells)
            values[c.col] = valueOf(c, s.texts, d->sharedStrings);
        fn(row.index, values);
    }
}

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
        for (; c != r->cells.end() && c->col <= column1; ++c)
            if (c->kind != XlsxValue::Kind::None)
                fn(r->index, c->col);
    }
}

} // namespace vexo
