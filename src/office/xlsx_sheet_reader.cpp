#include "office/xlsx_sheet.h"

#include "office/office_error.h"
#include "office/xlsx_shared_formula.h"
#include "office/xml_names.h"
#include "office/xml_text.h"

#include <QBuffer>
#include <QDateTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace vexo {

using namespace xlsx;

// ---- dates ----------------------------------------------------------------------------------

XlsxValue xlsx::serialToDate(double serial, DateKind kind, bool date1904)
{
    if (kind == DateKind::Duration)
        return std::isfinite(serial) && std::abs(serial) < 1e9 ? XlsxValue::duration(serial)
                                                               : XlsxValue::decimal(serial);
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return XlsxValue::decimal(serial);
    const qint64 ms = std::llround(serial * 86'400'000.0);
    const qint64 days = ms / 86'400'000;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % 86'400'000));
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate base = date1904 ? QDate(1904, 1, 1) : days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(days);
    const QString timeText = time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    if (kind == DateKind::Time && days == 0)
        return XlsxValue::dateTime(XlsxValue::Kind::Time, timeText);
    if (kind == DateKind::Date && ms % 86'400'000 == 0)
        return XlsxValue::dateTime(XlsxValue::Kind::Date, date.toString(Qt::ISODate));
    return XlsxValue::dateTime(XlsxValue::Kind::DateTime, date.toString(Qt::ISODate) + QLatin1Char('T') + timeText);
}

std::optional<double> xlsx::serialOf(const XlsxValue &value, bool date1904)
{
    const QString &text = value.string();
    const auto timeOf = [](const QString &t) -> std::optional<double> {
        const QTime time = QTime::fromString(t, Qt::ISODateWithMs);
        if (!time.isValid())
            return std::nullopt;
        return time.msecsSinceStartOfDay() / 86'400'000.0;
    };
    const auto dateOf = [&](const QString &d) -> std::optional<double> {
        const QDate date = QDate::fromString(d, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        // The 1900 system counts a 29 February 1900 that never was, so days from 1 March 1900 on
        // count one more.
        const QDate base = date1904                   ? QDate(1904, 1, 1)
                           : date < QDate(1900, 3, 1) ? QDate(1899, 12, 31)
                                                      : QDate(1899, 12, 30);
        const qint64 days = base.daysTo(date);
        if (days < 0)
            return std::nullopt;
        return double(days);
    };
    switch (value.kind()) {
    case XlsxValue::Kind::Date:
        return dateOf(text);
    case XlsxValue::Kind::Time:
        return timeOf(text);
    case XlsxValue::Kind::DateTime: {
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        const auto day = dateOf(text.left(t));
        const auto time = t < 0 ? std::nullopt : timeOf(text.mid(t + 1));
        if (!day || !time)
            return std::nullopt;
        return *day + *time;
    }
    case XlsxValue::Kind::Duration:
        return durationDays(text);
    default:
        return std::nullopt;
    }
}

XlsxValue xlsx::isoToDate(const QString &text)
{
    const QString t = text.trimmed();
    if (const QDate d = QDate::fromString(t, Qt::ISODate); d.isValid() && t.size() == 10)
        return XlsxValue::dateTime(XlsxValue::Kind::Date, d.toString(Qt::ISODate));
    if (const QTime tm = QTime::fromString(t, Qt::ISODateWithMs); tm.isValid() && !t.contains(QLatin1Char('-')))
        return XlsxValue::dateTime(XlsxValue::Kind::Time, tm.toString(tm.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                                                : QStringLiteral("HH:mm:ss")));
    if (const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs); dt.isValid()) {
        const QTime tm = dt.time();
        return XlsxValue::dateTime(XlsxValue::Kind::DateTime, dt.date().toString(Qt::ISODate) + QLatin1Char('T') +
                                                                  tm.toString(tm.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                                                        : QStringLiteral("HH:mm:ss")));
    }
    return XlsxValue::text(text);
}

namespace {

// ---- rows -----------------------------------------------------------------------------------

// What one reading of rows gives.
struct RowsOut {
    std::vector<RowRec> rows;
    QStringList texts;
    QList<std::pair<quint64, int>> followers; // cell to its shared formula group
    QList<std::pair<int, quint64>> masters;   // shared formula group to the cell that writes it
};

// Maps the reader's offsets (UTF-16 units) to byte offsets; offsets only ever grow.
class Utf8Cursor {
public:
    Utf8Cursor(const char *data, qsizetype size) : m_data(data), m_size(size)
    {
        m_ascii = std::all_of(data, data + size, [](char c) { return uchar(c) < 0x80; });
    }
    qint64 toByte(qint64 units)
    {
        if (m_ascii)
            return units;
        while (m_units < units && m_byte < m_size) {
            const uchar c = uchar(m_data[m_byte]);
            const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            m_byte += len;
            m_units += len == 4 ? 2 : 1;
        }
        return m_byte;
    }

private:
    const char *m_data;
    qsizetype m_size;
    qint64 m_byte = 0;
    qint64 m_units = 0;
    bool m_ascii = false;
};

struct SheetError {
    QString message;
};

// Reads the rows of one container element (sheetData, or a wrapper around a run of rows).
// Offsets: the reader's units minus `unitShift`, mapped by `cursor`, plus `byteBase`. `names`
// follows the reader from the container on: rows, cells and their parts are known by their
// namespace.
class RowReader {
public:
    RowReader(QXmlStreamReader &reader, XmlNames &names, Utf8Cursor &cursor, qint64 unitShift, qint64 byteBase,
              const char *bytes, const ReadContext &ctx)
        : m_r(reader), m_names(names), m_cursor(cursor), m_shift(unitShift), m_base(byteBase), m_bytes(bytes),
          m_ctx(ctx)
    {
    }

    // From just after the container's start tag to just after its end tag. `firstRow`: the index
    // of a row without a number at the start, -1 when unknown.
    void read(RowsOut &out, int firstRow = 0)
    {
        m_out = &out;
        std::vector<RowRec> &rows = out.rows;
        int nextRow = firstRow;
        while (!m_r.atEnd()) {
            const auto token = m_r.readNext();
            if (token == QXmlStreamReader::EndElement)
                return m_names.leave();
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!enter("row")) {
                m_names.skip(m_r);
                continue;
            }
            RowRec row;
            row.openEnd = here();
            row.start = tagStart(row.openEnd);
            const QStringView r = m_r.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                if (nextRow < 0)
                    throw SheetError{QStringLiteral("a row without its number")}; // only one pass knows it
                row.index = nextRow;
                row.numbered = false;
            } else {
                bool ok = false;
                const qint64 n = r.toLongLong(&ok);
                if (!ok || n < 1 || n > XlsxWorkbook::maxRows)
                    throw SheetError{QStringLiteral("a row number is out of range")};
                row.index = int(n - 1);
            }
            nextRow = row.index + 1;
            readCells(row);
            row.cells.shrink_to_fit();
            rows.push_back(std::move(row));
        }
    }

private:
    qint64 here() { return m_base + m_cursor.toByte(m_r.characterOffset() - m_shift); }
    // Follows the start tag the reader stands on; whether it is the sheet's element `local`.
    bool enter(const char *local)
    {
        m_names.enter(m_r);
        return m_names.is(m_r, XmlNs::Spreadsheet, QLatin1String(local));
    }
    qint64 tagStart(qint64 end) const
    {
        qint64 i = end - 1;
        while (i > 0 && m_bytes[i] != '<')
            --i;
        return i;
    }

    void readCells(RowRec &row)
    {
        int nextCol = 0;
        while (!m_r.atEnd()) {
            const auto token = m_r.readNext();
            if (token == QXmlStreamReader::EndElement) {
                row.end = here();
                return m_names.leave();
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!enter("c")) {
                m_names.skip(m_r);
                continue;
            }
            const qint64 openEnd = here();
            CellRec cell;
            cell.start = quint32(tagStart(openEnd));
            const QXmlStreamAttributes attrs = m_r.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            cell.col = nextCol;
            if (!ref.isEmpty()) {
                qsizetype letters = 0;
                while (letters < ref.size() && ref[letters].isLetter())
                    ++letters;
                const auto col = colIndex(ref.first(letters));
                if (!col || *col >= XlsxWorkbook::maxColumns)
                    throw SheetError{QStringLiteral("a cell reference is out of range")};
                cell.col = *col;
            }
            nextCol = cell.col + 1;
            const QStringView type = attrs.value(QLatin1String("t"));
            const int style = attrs.value(QLatin1String("s")).toInt();
            readCellBody(cell, type, style, row.index);
            cell.len = quint32(here() - cell.start);
            row.cells.push_back(std::move(cell));
        }
    }

    // The text of the element the reader stands on, into `into` (its capacity is kept from cell to
    // cell, so plain numbers cost no allocation).
    void readText(QString &into)
    {
        into.clear();
        while (!m_r.atEnd()) {
            const auto token = m_r.readNext();
            if (token == QXmlStreamReader::Characters) {
                into.append(m_r.text());
            } else if (token == QXmlStreamReader::StartElement) {
                m_names.enter(m_r);
                m_names.skip(m_r);
            } else if (token == QXmlStreamReader::EndElement) {
                return m_names.leave();
            }
        }
    }

    void readCellBody(CellRec &cell, QStringView type, int style, int row)
    {
        QString &v = m_value;
        v.clear();
        QString formula;
        QString inlineText;
        bool hasFormula = false;
        bool hasInline = false;
        while (!m_r.atEnd()) {
            const auto token = m_r.readNext();
            if (token == QXmlStreamReader::EndElement) {
                m_names.leave();
                break;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            m_names.enter(m_r);
            const QStringView name = m_r.name();
            const bool ours = m_names.element(m_r) == XmlNs::Spreadsheet;
            if (ours && name == QLatin1String("v")) {
                readText(v);
            } else if (ours && name == QLatin1String("f")) {
                const QXmlStreamAttributes a = m_r.attributes();
                const bool shared = a.value(QLatin1String("t")) == QLatin1String("shared");
                const QStringView si = a.value(QLatin1String("si"));
                const bool master = shared && a.hasAttribute(QLatin1String("ref"));
                formula = m_names.readElementText(m_r, QXmlStreamReader::IncludeChildElements);
                hasFormula = !formula.isEmpty();
                if (hasFormula && master && !si.isEmpty())
                    m_out->masters.append({si.toInt(), cellKey(row, cell.col)});
                if (!hasFormula && shared && !si.isEmpty()) {
                    cell.followsFormula = true;
                    m_out->followers.append({cellKey(row, cell.col), si.toInt()});
                }
            } else if (ours && name == QLatin1String("is")) {
                hasInline = true;
                inlineText = readInline();
            } else {
                m_names.skip(m_r);
            }
        }
        QStringList &texts = m_out->texts;
        if (hasFormula) {
            storeValue(cell, XlsxValue::formula(formula), texts);
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (ok && i >= 0 && i < m_ctx.sharedStrings->size()) {
                cell.kind = XlsxValue::Kind::Text;
                cell.sharedText = true;
                cell.v.text = quint32(i);
            }
        } else if (type == QLatin1String("inlineStr")) {
            storeValue(cell, XlsxValue::text(hasInline ? inlineText : v), texts);
        } else if (type == QLatin1String("b")) {
            const QStringView t = QStringView(v).trimmed();
            if (!t.isEmpty())
                storeValue(cell,
                           XlsxValue::boolean(t != QLatin1String("0") &&
                                              t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0),
                           texts);
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            if (!v.isEmpty())
                storeValue(cell, XlsxValue::text(unescapeOoxml(v)), texts);
        } else if (type == QLatin1String("d")) {
            if (!v.isEmpty())
                storeValue(cell, isoToDate(v), texts);
        } else if (!v.isEmpty()) {
            storeValue(cell, number(v, style), texts);
        }
    }

    XlsxValue number(QStringView v, int style) const
    {
        const DateKind date = style >= 0 && style < m_ctx.styles->size() ? m_ctx.styles->at(style) : DateKind::None;
        bool ok = false;
        if (date == DateKind::None && !v.contains(QLatin1Char('.')) && !v.contains(QLatin1Char('e')) &&
            !v.contains(QLatin1Char('E'))) {
            const qint64 i = v.toLongLong(&ok);
            if (ok)
                return XlsxValue::integer(i);
        }
        const double d = v.toDouble(&ok);
        if (!ok)
            return XlsxValue::text(v.toString());
        return date == DateKind::None ? XlsxValue::decimal(d) : serialToDate(d, date, m_ctx.date1904);
    }

    // The text of an is element: its t elements, directly or in formatted runs (r), joined;
    // phonetic readings (rPh) left out. Reads through the end of is, whatever lies inside.
    QString readInline()
    {
        QString text;
        int depth = 0;      // elements open inside is
        int textDepth = 0;  // the depth of the open t element, 0 outside one
        int inPhonetic = 0; // rPh elements open
        while (!m_r.atEnd()) {
            const auto token = m_r.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (enter("rPh"))
                    ++inPhonetic;
                else if (textDepth == 0 && m_names.is(m_r, XmlNs::Spreadsheet, QLatin1String("t")))
                    textDepth = depth;
            } else if (token == QXmlStreamReader::EndElement) {
                const bool phonetic = m_names.is(m_r, XmlNs::Spreadsheet, QLatin1String("rPh"));
                m_names.leave();
                if (depth == 0)
                    break; // the end of is
                if (depth == textDepth)
                    textDepth = 0;
                else if (phonetic)
                    --inPhonetic;
                --depth;
            } else if (token == QXmlStreamReader::Characters && textDepth > 0 && !inPhonetic) {
                text += m_r.text();
            }
        }
        return unescapeOoxml(text);
    }

    QXmlStreamReader &m_r;
    XmlNames &m_names;
    Utf8Cursor &m_cursor;
    qint64 m_shift;
    qint64 m_base;
    const char *m_bytes;
    const ReadContext &m_ctx;
    QString m_value;
    RowsOut *m_out = nullptr;
};

// Takes the rows, texts and formula followers of one or more readings, in order.
void adopt(Sheet &sheet, std::vector<RowsOut> &parts)
{
    sheet.rows.clear();
    sheet.texts.clear();
    sheet.followers.clear();
    sheet.masters.clear();
    size_t count = 0;
    for (const RowsOut &part : parts)
        count += part.rows.size();
    sheet.rows.reserve(count);
    for (RowsOut &part : parts) {
        const auto base = quint32(sheet.texts.size());
        sheet.texts += part.texts;
        for (RowRec &row : part.rows) {
            if (base > 0)
                for (CellRec &c : row.cells)
                    if (holdsOwnText(c))
                        c.v.text += base;
            sheet.rows.push_back(std::move(row));
        }
        for (const auto &[key, group] : part.followers)
            sheet.followers.insert(key, group);
        for (const auto &[group, key] : part.masters)
            sheet.masters.insert(group, key);
        part = {};
    }
}

// Reads the sheet from its start in one pass.
void readSheetSequential(Sheet &sheet, const ReadContext &ctx)
{
    std::vector<RowsOut> parts(1);
    const qsizetype bom = byteOrderMarksLength(sheet.xml);
    QByteArray body = utf8ReaderBytes(sheet.xml);
    // Read from a device, the reader takes the text in small blocks instead of all at once.
    QBuffer device(&body);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    prepareReader(reader);
    Utf8Cursor cursor(body.constData(), body.size());
    XmlNames names(XmlNs::Spreadsheet);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            names.enter(reader);
            if (depth == 2 && sheet.dataOpenEnd < 0 &&
                names.is(reader, XmlNs::Spreadsheet, QLatin1String("sheetData"))) {
                const QString qname = reader.qualifiedName().toString();
                sheet.prefix = qname.left(qname.size() - 9);
                sheet.dataOpenEnd = bom + cursor.toByte(reader.characterOffset());
                qint64 i = sheet.dataOpenEnd - 1;
                while (i > 0 && sheet.xml[i] != '<')
                    --i;
                sheet.dataOpenStart = i;
                RowReader rows(reader, names, cursor, 0, bom, sheet.xml.constData(), ctx);
                rows.read(parts[0]);
                --depth;
                const qint64 end = bom + cursor.toByte(reader.characterOffset());
                sheet.dataSelfClosing = end == sheet.dataOpenEnd;
                sheet.dataCloseStart = sheet.dataSelfClosing ? end : [&] {
                    qint64 j = end - 1;
                    while (j > 0 && sheet.xml[j] != '<')
                        --j;
                    return j;
                }();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            names.leave();
        }
    }
    throwIfXmlError(reader, sheet.part);
    adopt(sheet, parts);
}

// Large sheets: the rows between sheetData's tags are cut at row ends into runs that separate
// threads read; the rest of the document is checked on its own. Anything unexpected (a comment or
// character data that mimics a row end) makes the caller fall back to one pass.
bool readSheetParallel(Sheet &sheet, const ReadContext &ctx, int threads)
{
    const QByteArray &xml = sheet.xml;
    const qsizetype bom = byteOrderMarksLength(xml);
    // The namespaces declared where sheetData opens, which every run of rows reads in.
    XmlNames names(XmlNs::Spreadsheet);
    // The head, up to sheetData's start tag.
    {
        QByteArray body = utf8ReaderBytes(xml);
        QBuffer device(&body);
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&device);
        prepareReader(reader);
        Utf8Cursor cursor(body.constData(), body.size());
        int depth = 0;
        while (!reader.atEnd() && sheet.dataOpenEnd < 0) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                names.leave();
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            names.enter(reader);
            if (++depth == 2 && names.is(reader, XmlNs::Spreadsheet, QLatin1String("sheetData"))) {
                const QString qname = reader.qualifiedName().toString();
                sheet.prefix = qname.left(qname.size() - 9);
                sheet.dataOpenEnd = bom + cursor.toByte(reader.characterOffset());
            }
        }
        if (sheet.dataOpenEnd < 0 || reader.hasError())
            return false;
    }
    if (xml[sheet.dataOpenEnd - 2] == '/')
        return false; // self-closing: nothing to share out
    sheet.dataOpenStart = xml.lastIndexOf('<', sheet.dataOpenEnd - 1);
    const QByteArray closeTag = "</" + sheet.prefix.toUtf8() + "sheetData>";
    sheet.dataCloseStart = xml.lastIndexOf(closeTag);
    if (sheet.dataCloseStart < sheet.dataOpenEnd)
        return false;

    // The document with an empty sheetData must be well-formed on its own.
    {
        QByteArray rest = xml.left(sheet.dataOpenEnd);
        rest.append(xml.constData() + sheet.dataCloseStart, xml.size() - sheet.dataCloseStart);
        QXmlStreamReader reader(rest);
        prepareReader(reader);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            return false;
    }

    // Runs of about 2 MiB taken from a shared queue: the threads stay busy to the end and only
    // the runs in hand are held twice in memory.
    const QByteArray rowEnd = "</" + sheet.prefix.toUtf8() + "row>";
    QList<std::pair<qint64, qint64>> runs;
    const qint64 target = 2 << 20;
    qint64 from = sheet.dataOpenEnd;
    while (from < sheet.dataCloseStart) {
        qint64 cut = sheet.dataCloseStart;
        if (sheet.dataCloseStart - from > target * 3 / 2) {
            const qint64 at = xml.indexOf(rowEnd, from + target);
            if (at >= 0 && at < sheet.dataCloseStart)
                cut = at + rowEnd.size();
        }
        runs.append({from, cut});
        from = cut;
    }

    std::vector<RowsOut> parts(size_t(runs.size()));
    std::vector<char> ok(size_t(runs.size()), 0);
    const auto work = [&](qsizetype i) {
        const auto [a, b] = runs[i];
        QXmlStreamReader reader;
        prepareReader(reader);
        reader.addData(QByteArrayLiteral("<w>"));
        reader.addData(QByteArray::fromRawData(xml.constData() + a, b - a));
        reader.addData(QByteArrayLiteral("</w>"));
        reader.readNext(); // the document start
        reader.readNext(); // <w>
        XmlNames runNames = names;
        runNames.enter(reader);
        Utf8Cursor cursor(xml.constData() + a, b - a);
        try {
            RowReader rows(reader, runNames, cursor, 3, a, xml.constData(), ctx);
            rows.read(parts[size_t(i)], i == 0 ? 0 : -1);
            while (!reader.atEnd())
                reader.readNext();
            ok[size_t(i)] = !reader.hasError();
        } catch (const SheetError &) {
            ok[size_t(i)] = 0;
        }
    };
    std::atomic<qsizetype> next{0};
    const auto worker = [&] {
        for (qsizetype i = next++; i < runs.size(); i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < std::min<qsizetype>(threads, runs.size()); ++i)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end())
        return false;

    adopt(sheet, parts);
    return true;
}

CellRec *findCell(std::vector<RowRec> &rows, int row, int column)
{
    const auto r = std::lower_bound(rows.begin(), rows.end(), row, [](const RowRec &a, int i) { return a.index < i; });
    if (r == rows.end() || r->index != row)
        return nullptr;
    const auto c =
        std::lower_bound(r->cells.begin(), r->cells.end(), column, [](const CellRec &a, int i) { return a.col < i; });
    return c == r->cells.end() || c->col != column ? nullptr : &*c;
}

// Cells that share a formula read as that formula moved to their place, so they stay formulas
// when shown, edited around or left alone; a follower whose group has no formula keeps its value.
void resolveSharedFormulas(Sheet &sheet)
{
    for (auto it = sheet.followers.cbegin(); it != sheet.followers.cend(); ++it) {
        const auto master = sheet.masters.constFind(it.value());
        if (master == sheet.masters.constEnd())
            continue;
        const int masterRow = int(*master >> 32), masterCol = int(quint32(*master));
        const int row = int(it.key() >> 32), col = int(quint32(it.key()));
        const CellRec *source = findCell(sheet.rows, masterRow, masterCol);
        CellRec *cell = findCell(sheet.rows, row, col);
        if (!source || !cell || !cell->followsFormula || source->kind != XlsxValue::Kind::Formula)
            continue;
        const QString formula = shiftFormula(sheet.texts.at(source->v.text), row - masterRow, col - masterCol);
        storeValue(*cell, XlsxValue::formula(formula), sheet.texts);
    }
    sheet.masters.clear();
}

} // namespace

void xlsx::readSheet(Sheet &sheet, const ReadContext &ctx)
{
    constexpr qsizetype parallelFrom = 8 * 1024 * 1024;
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    bool done = false;
    if (sheet.xml.size() >= parallelFrom && threads > 1) {
        if (!isValidUtf8(sheet.xml.constData(), sheet.xml.size()))
            throw OfficeError(QStringLiteral("%1 is not valid UTF-8").arg(sheet.part));
        done = readSheetParallel(sheet, ctx, threads);
    }
    if (!done) {
        sheet.dataOpenStart = sheet.dataOpenEnd = sheet.dataCloseStart = -1;
        if (!isValidUtf8(sheet.xml.constData(), sheet.xml.size()))
            throw OfficeError(QStringLiteral("%1 is not valid UTF-8").arg(sheet.part));
        try {
            readSheetSequential(sheet, ctx);
        } catch (const SheetError &e) {
            throw OfficeError(QStringLiteral("%1: %2").arg(sheet.part, e.message));
        }
    }
    const auto byIndex = [](const RowRec &a, const RowRec &b) { return a.index < b.index; };
    if (!std::is_sorted(sheet.rows.begin(), sheet.rows.end(), byIndex))
        std::stable_sort(sheet.rows.begin(), sheet.rows.end(), byIndex);
    // Two rows of one number (a damaged file): one row of both elements' cells, where both have a
    // cell the later one counting. Kept apart, lookups found the first and the row walk both, and a
    // row without its number written after the other took the next number.
    sheet.mergedAway.clear();
    const auto sameIndex = [](const RowRec &a, const RowRec &b) { return a.index == b.index; };
    if (std::adjacent_find(sheet.rows.begin(), sheet.rows.end(), sameIndex) != sheet.rows.end()) {
        std::vector<RowRec> merged;
        merged.reserve(sheet.rows.size());
        for (RowRec &row : sheet.rows) {
            if (merged.empty() || merged.back().index != row.index) {
                merged.push_back(std::move(row));
                continue;
            }
            RowRec &into = merged.back();
            into.cells.insert(into.cells.end(), std::make_move_iterator(row.cells.begin()),
                              std::make_move_iterator(row.cells.end()));
            into.dirty = true; // written from its cells, the later element left out
            sheet.mergedAway.append(row.start);
        }
        sheet.rows = std::move(merged);
    }
    const auto sameCol = [](const CellRec &a, const CellRec &b) { return a.col == b.col; };
    for (RowRec &row : sheet.rows) {
        const auto byCol = [](const CellRec &a, const CellRec &b) { return a.col < b.col; };
        if (!std::is_sorted(row.cells.begin(), row.cells.end(), byCol))
            std::stable_sort(row.cells.begin(), row.cells.end(), byCol);
        // Two cells in one place (a damaged file): the later one counts, as if written over the
        // first, and the other goes. Kept, it made lookups and the row walk disagree, and a
        // rewritten row moved the cells that take their column from their position.
        if (std::adjacent_find(row.cells.begin(), row.cells.end(), sameCol) != row.cells.end()) {
            std::vector<CellRec> kept;
            kept.reserve(row.cells.size());
            for (size_t i = 0; i < row.cells.size(); ++i)
                if (i + 1 == row.cells.size() || row.cells[i + 1].col != row.cells[i].col)
                    kept.push_back(std::move(row.cells[i]));
            row.cells = std::move(kept);
        }
    }
    resolveSharedFormulas(sheet);
}

} // namespace vexo
