/*
 * Keeps the typed texts apart from the decoded workbook and joins the two when a cell is shown or
 * saved. Grid and formulas both read through valueAt(), which prefers a pending edit. A save has a
 * fixed order: encode() writes the edits into the workbook and notes them in m_written,
 * checkedSave() uses that note to tell which failing cells may be left out, the bytes go to disk,
 * and adoptSaved() takes over a rebuilt workbook if there is one.
 */
#include "office/xlsx_editor.h"

#include "office/office_error.h"
#include "office/worker_task.h"
#include "office/xls_formula.h"
#include "office/zip_archive.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vexo {

XlsxEditor::XlsxEditor(XlsxWorkbook workbook, QByteArray original)
    : m_workbook(std::move(workbook)), m_original(std::move(original))
{
    if (m_workbook.sheetCount() == 0)
        throw OfficeError(office_errors::noSheets);
    m_sheet = m_workbook.sheetNames().first();
}

XlsxEditor XlsxEditor::open(const QString &path)
{
    QByteArray bytes = readFileBytes(path);
    XlsxWorkbook book = XlsxWorkbook::decode(bytes);
    return XlsxEditor(std::move(book), std::move(bytes));
}

void XlsxEditor::setCurrentSheet(const QString &name)
{
    const int i = m_workbook.sheetIndex(name);
    if (i < 0)
        return;
    // Name and index change together: edits and added rows are looked up by the name, workbook
    // cells by the index.
    m_sheet = name;
    m_sheetIndex = i;
}

int XlsxEditor::gridRows() const
{
    // The limits bound the data alone and added rows come on top: 2 rows of data give 6, raised to
    // 8, and three added rows make 11.
    return std::clamp(m_workbook.rowCount(m_sheetIndex) + 4, 8, 300) + m_addedRows.value(m_sheet);
}

int XlsxEditor::gridColumns() const
{
    return std::clamp(m_workbook.columnCount(m_sheetIndex) + 2, 4, 30) + m_addedColumns.value(m_sheet);
}

bool XlsxEditor::isPending(int row, int column) const { return m_edits.contains({m_sheet, row, column}); }

QString XlsxEditor::valueAt(int row, int column) const
{
    // An edit to an empty text is still an edit, so a cleared cell reads as blank instead of
    // falling back to the workbook's value.
    const auto it = m_edits.constFind({m_sheet, row, column});
    if (it != m_edits.constEnd())
        return *it;
    return storedText(row, column);
}

QString XlsxEditor::storedText(int row, int column) const
{
    const XlsxValue v = m_workbook.cell(m_sheetIndex, row, column);
    const bool number = v.kind() == XlsxValue::Kind::Integer || v.kind() == XlsxValue::Kind::Decimal;
    // setPending() compares typed text with this one, so a percent cell must read as it is typed:
    // a stored 0.42 gives 42%, and entering 42% again counts as no change.
    if (number && m_workbook.entryFormat(m_sheetIndex, row, column) == XlsxWorkbook::Entry::Percent)
        return percentText(v.kind() == XlsxValue::Kind::Integer ? double(v.toInteger()) : v.toDecimal());
    return cellText(v);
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
    v.numeric = !v.shown.isEmpty() && (parseDecimalText(v.shown) || parsePercentText(v.shown));
    return v;
}

namespace {

// A number no cell can hold is refused, never stored as an error value.
void refuseOutOfRange(const XlsxValue &value, int row, int column, const QString &text)
{
    if (value.kind() == XlsxValue::Kind::Decimal && !std::isfinite(value.toDecimal()))
        throw OfficeError(QStringLiteral("%1: %2 is beyond the numbers a cell can hold; the cell was left as it was")
                              .arg(cellName(row, column), text.trimmed()));
}

} // namespace

void XlsxEditor::setPending(int row, int column, const QString &text)
{
    const Key key{m_sheet, row, column};
    // Comes before any change, so a refused text leaves an earlier edit of the cell in place.
    refuseOutOfRange(m_workbook.typedValue(m_sheetIndex, row, column, text), row, column, text);
    if (text == storedText(row, column)) {
        // Stored again, a date, a duration or a yes/no would come back as text, and a shared
        // formula as its value.
        if (m_edits.remove(key))
            m_editOrder.removeOne(key);
        return;
    }
    // m_edits and m_editOrder hold the same keys. A cell edited again keeps its first place: A1,
    // B1, A1 leaves the order A1, B1 with the later text for A1.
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
        // Pairs compare by row, then column, the order a range expects. Workbook cells A1 and A3
        // with edits in A1 and A2 leave as A1, A2, A3; without unique() a range would visit A1
        // twice.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

void XlsxEditor::writeEdits(XlsxWorkbook &book, const QList<Edit> &edits, const QList<XlsxWorkbook::CellRef> &skipped)
{
    for (const Edit &e : edits) {
        const int sheet = book.sheetIndex(e.sheet);
        if (sheet < 0 || skipped.contains(XlsxWorkbook::CellRef{sheet, e.row, e.column}))
            continue;
        const XlsxValue value = book.typedValue(sheet, e.row, e.column, e.text);
        refuseOutOfRange(value, e.row, e.column, e.text);
        book.setCell(sheet, e.row, e.column, value);
    }
}

QByteArray XlsxEditor::encode()
{
    m_written.clear();
    for (const Key &key : std::as_const(m_editOrder))
        m_written.append({key.sheet, key.row, key.column, m_edits.value(key)});
    writeEdits(m_workbook, m_written);
    return m_workbook.encode();
}

namespace {

// A sheet's name as a cell reference writes it: quoted when it holds more than letters and digits.
QString sheetReference(const QString &name)
{
    if (!name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return name;
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

XlsxSaved XlsxEditor::checkedSave(const QByteArray &bytes) const
{
    XlsxSaved out{bytes, nullptr, {}};
    QList<XlsxWorkbook::CellRef> bad = m_workbook.cellsNotReadBack(bytes);
    if (bad.isEmpty())
        return out;
    // Only edited cells can be left out; any other that reads back otherwise fails the save.
    const QStringList sheets = m_workbook.sheetNames();
    const auto edited = [&](const XlsxWorkbook::CellRef &c) {
        return std::any_of(m_written.begin(), m_written.end(), [&](const Edit &e) {
            return e.row == c.row && e.column == c.column && c.sheet < sheets.size() && e.sheet == sheets[c.sheet];
        });
    };
    if (m_original.isEmpty() || !std::all_of(bad.begin(), bad.end(), edited))
        m_workbook.checkSaved(bytes); // throws, naming the sheet
    // Another edit could fail only beside the ones left out; a few rounds settle it.
    QList<XlsxWorkbook::CellRef> skipped;
    // Each round adds the newly failing cells to `skipped` and starts over: if B2 fails first and
    // C2 only after that, round one writes all but B2 and round two all but both.
    for (int round = 0; round < 3 && !bad.isEmpty(); ++round) {
        skipped += bad;
        // Decoded afresh because m_workbook already holds the failing edits from encode().
        auto book = std::make_shared<XlsxWorkbook>(XlsxWorkbook::decode(m_original));
        writeEdits(*book, m_written, skipped);
        out.bytes = book->encode();
        out.workbook = book;
        bad = book->cellsNotReadBack(out.bytes);
        if (!std::all_of(bad.begin(), bad.end(), edited))
            book->checkSaved(out.bytes);
    }
    if (!bad.isEmpty())
        out.workbook->checkSaved(out.bytes);
    std::sort(skipped.begin(), skipped.end(), [](const auto &a, const auto &b) {
        return std::tie(a.sheet, a.row, a.column) < std::tie(b.sheet, b.row, b.column);
    });
    for (const XlsxWorkbook::CellRef &c : std::as_const(skipped))
        out.notSaved.append(sheetReference(sheets[c.sheet]) + QLatin1Char('!') + cellName(c.row, c.column));
    return out;
}

void XlsxEditor::adoptSaved(const XlsxSaved &saved)
{
    // Without a rebuilt workbook m_workbook stays, as encode() has already put the edits into it.
    // Otherwise the workbook is moved out of `saved` and must not be read there afterwards.
    if (saved.workbook)
        m_workbook = std::move(*saved.workbook);
}

QStringList XlsxEditor::save(const QString &path)
{
    const XlsxSaved saved = checkedSave(encode());
    // If the writing throws, adoptSaved() is not reached, so a rebuilt workbook is taken over only
    // once its bytes are on disk.
    saveFileBytes(path, saved.bytes);
    adoptSaved(saved);
    return saved.notSaved;
}

QString cellName(int row, int column) { return colName(column) + QString::number(row + 1); }

QCoro::Task<> writeEmptyXlsx(QString path)
{
    // `path` is taken by value and copied into the job, so neither the suspended coroutine nor the
    // worker depends on the caller's string.
    auto job = onWorker([path] { writeEmptyXlsxFile(path); });
    co_await job;
}

} // namespace vexo
