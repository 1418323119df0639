#include "office/xlsx_editor.h"

#include "office/office_error.h"
#include "office/worker_task.h"
#include "office/xls_formula.h"
#include "office/zip_archive.h"

#include <algorithm>

namespace vexo {

XlsxEditor::XlsxEditor(XlsxWorkbook workbook) : m_workbook(std::move(workbook))
{
    if (m_workbook.sheetCount() == 0)
        throw OfficeError(office_errors::noSheets);
    m_sheet = m_workbook.sheetNames().first();
}

XlsxEditor XlsxEditor::open(const QString &path) { return XlsxEditor(XlsxWorkbook::decode(readFileBytes(path))); }

void XlsxEditor::setCurrentSheet(const QString &name)
{
    const int i = m_workbook.sheetIndex(name);
    if (i < 0)
        return;
    m_sheet = name;
    m_sheetIndex = i;
}

int XlsxEditor::gridRows() const
{
    return std::clamp(m_workbook.rowCount(m_sheetIndex) + 4, 8, 300) + m_addedRows.value(m_sheet);
}

int XlsxEditor::gridColumns() const
{
    return std::clamp(m_workbook.columnCount(m_sheetIndex) + 2, 4, 30) + m_addedColumns.value(m_sheet);
}

bool XlsxEditor::isPending(int row, int column) const { return m_edits.contains({m_sheet, row, column}); }

QString XlsxEditor::valueAt(int row, int column) const
{
    const auto it = m_edits.constFind({m_sheet, row, column});
    if (it != m_edits.constEnd())
        return *it;
    return cellText(m_workbook.cell(m_sheetIndex, row, column));
}

XlsxCellView XlsxEditor::cellView(int row, int column, XlsFormula::Memo *memo) const
{
    XlsxCellView v;
    v.value = valueAt(row, column);
    v.pending = isPending(row, column);
    v.formula = false;
    for (QChar c : v.value) {
        if (c.isSpace())
            continue;
        v.formula = c == u'=';
        break;
    }
    v.shown = v.formula ? XlsFormula::display(
                              v.value, [this](int r, int c) { return valueAt(r, c); }, memo,
                              [this](int r0, int c0, int r1, int c1) { return usedCellsIn(r0, c0, r1, c1); })
                        : v.value;
    v.numeric = !v.shown.isEmpty() && parseDecimalText(v.shown).has_value();
    return v;
}

void XlsxEditor::setPending(int row, int column, const QString &text)
{
    const Key key{m_sheet, row, column};
    if (text == cellText(m_workbook.cell(m_sheetIndex, row, column))) {
        // Stored again, a date, a duration or a yes/no would come back as text, and a shared
        // formula as its value.
        if (m_edits.remove(key))
            m_editOrder.removeOne(key);
        return;
    }
    if (!m_edits.contains(key))
        m_editOrder.append(key);
    m_edits.insert(key, text);
}

std::vector<std::pair<int, int>> XlsxEditor::usedCellsIn(int row0, int column0, int row1, int column1) const
{
    std::vector<std::pair<int, int>> out;
    m_workbook.forEachCellIn(m_sheetIndex, row0, column0, row1, column1, [&](int r, int c) { out.emplace_back(r, c); });
    bool edited = false;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const Key &k = it.key();
        if (k.sheet == m_sheet && k.row >= row0 && k.row <= row1 && k.column >= column0 && k.column <= column1)
            out.emplace_back(k.row, k.column), edited = true;
    }
    if (edited) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

QByteArray XlsxEditor::encode()
{
    for (const Key &key : std::as_const(m_editOrder)) {
        const int sheet = m_workbook.sheetIndex(key.sheet);
        if (sheet >= 0)
            m_workbook.setCell(sheet, key.row, key.column, cellFor(m_edits.value(key)));
    }
    return m_workbook.encode();
}

void XlsxEditor::save(const QString &path)
{
    const QByteArray bytes = encode();
    m_workbook.checkSaved(bytes);
    saveFileBytes(path, bytes);
}

QString cellName(int row, int column) { return colName(column) + QString::number(row + 1); }

QCoro::Task<> writeEmptyXlsx(QString path)
{
    auto job = onWorker([path] { writeEmptyXlsxFile(path); });
    co_await job;
}

} // namespace vexo
