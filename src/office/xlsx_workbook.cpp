#include "office/xlsx_workbook.h"

#include "office/office_error.h"
#include "office/opc_package.h"
#include "office/xlsx_shared_formula.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace vexo {

namespace {

const QString mainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString relTypeBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString xmlDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString notWorkbook = QStringLiteral("the file is not a spreadsheet workbook");

enum class DateKind : quint8 { None, Date, Time, DateTime, Duration };

// ---- package --------------------------------------------------------------------------------

// The text with the elements that `drop` picks cut out (a start tag to its end tag).
QString withoutElements(const QString &xml, const QString &part,
                        const std::function<bool(QStringView, const QXmlStreamAttributes &)> &drop)
{
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    TextSplice splice;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement ||
            !drop(localName(reader.qualifiedName()), reader.attributes()))
            continue;
        const qsizetype start = tagStartBefore(xml, reader.characterOffset());
        reader.skipCurrentElement();
        splice.replace(start, reader.characterOffset(), QString());
    }
    throwIfXmlError(reader, part);
    return splice.apply(xml);
}

// OOXML writes characters XML cannot hold as "_xHHHH_", and a literal "_x" pattern with its
// underscore escaped.
QString unescapeOoxml(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(s).sliced(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

QString escapeOoxml(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool pattern =
            c == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_' &&
            std::all_of(s.begin() + i + 2, s.begin() + i + 6, [](QChar h) { return isxdigit(h.toLatin1()); });
        // A carriage return too: XML reads a bare one back as a line feed.
        if (pattern || c == u'\r' || (!c.isSurrogate() && !isXmlChar(c.unicode())))
            out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper().replace(u'X', u'x');
        else if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            out.append(c).append(s[++i]);
        else if (!c.isSurrogate())
            out.append(c);
    }
    return out;
}

// ---- styles and dates -----------------------------------------------------------------------

DateKind builtInDateKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if (id == 46) // [h]:mm:ss
        return DateKind::Duration;
    if ((id >= 18 && id <= 21) || id == 45 || id == 47)
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

DateKind customDateKind(const QString &code)
{
    // Only the first section counts; quoted text, escaped characters and bracketed modifiers
    // (colours, locales) are no date parts. Elapsed times ([h], [mm], [ss]) make a duration,
    // which counts past a day instead of rolling over into a date.
    bool date = false;
    bool time = false;
    bool month = false;
    bool elapsed = false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u';')
            break;
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() &&
                std::all_of(inner.begin(), inner.end(), [](QChar x) { return x == u'h' || x == u'm' || x == u's'; }))
                elapsed = true;
            i = close;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    if (elapsed && !date)
        return DateKind::Duration;
    if (month && !time && !elapsed)
        date = true;
    time = time || elapsed;
    if (date && time)
        return DateKind::DateTime;
    return date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

QList<DateKind> parseStyles(const QString &xml, const QString &part)
{
    QHash<int, QString> custom;
    QList<DateKind> out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        const QStringView name = localName(reader.qualifiedName());
        if (token == QXmlStreamReader::StartElement) {
            if (name == QLatin1String("numFmt")) {
                const auto a = reader.attributes();
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              a.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                const int id = reader.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto it = custom.constFind(id);
                out.append(it != custom.constEnd() ? customDateKind(*it) : builtInDateKind(id));
                reader.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && name == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    throwIfXmlError(reader, part);
    return out;
}

XlsxValue serialToDate(double serial, DateKind kind, bool date1904)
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

XlsxValue isoToDate(const QString &text)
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

// ---- shared strings -------------------------------------------------------------------------

QStringList parseSharedStrings(const QString &xml, const QString &part)
{
    QStringList out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    QString current;
    bool inItem = false;
    int inText = 0;     // depth inside a t element
    int inPhonetic = 0; // depth inside rPh, whose t elements are readings, not text
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = localName(reader.qualifiedName());
            if (name == QLatin1String("si"))
                inItem = true, current.clear();
            else if (name == QLatin1String("rPh"))
                ++inPhonetic;
            else if (name == QLatin1String("t") || inText)
                ++inText;
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = localName(reader.qualifiedName());
            if (inText)
                --inText;
            else if (name == QLatin1String("rPh"))
                --inPhonetic;
            else if (name == QLatin1String("si") && inItem)
                out.append(unescapeOoxml(current)), inItem = false;
        } else if (token == QXmlStreamReader::Characters && inItem && inText && !inPhonetic) {
            current += reader.text();
        }
    }
    throwIfXmlError(reader, part);
    return out;
}

// ---- sheets ---------------------------------------------------------------------------------

// One cell, packed: a sheet can hold millions. Texts (of text, formula and date values) live in
// the sheet's text list, or in the workbook's shared strings.
struct CellRec {
    int col = 0;
    quint32 start = 0; // the cell's element in the sheet's bytes
    quint32 len = 0;   // 0: written anew on encoding
    XlsxValue::Kind kind = XlsxValue::Kind::None;
    bool sharedText = false;     // `v.text` indexes the shared strings
    bool followsFormula = false; // shares another cell's formula (its group in Sheet::followers)
    union {
        bool b;
        double d;
        qint64 i;
        quint32 text;
    } v{};
};

bool holdsOwnText(const CellRec &c)
{
    return !c.sharedText && c.kind != XlsxValue::Kind::None && c.kind != XlsxValue::Kind::Bool &&
           c.kind != XlsxValue::Kind::Decimal && c.kind != XlsxValue::Kind::Integer;
}

void storeValue(CellRec &c, const XlsxValue &value, QStringList &texts)
{
    c.kind = value.kind();
    c.sharedText = false;
    switch (value.kind()) {
    case XlsxValue::Kind::None:
        break;
    case XlsxValue::Kind::Bool:
        c.v.b = value.toBool();
        break;
    case XlsxValue::Kind::Decimal:
        c.v.d = value.toDecimal();
        break;
    case XlsxValue::Kind::Integer:
        c.v.i = value.toInteger();
        break;
    default:
        c.v.text = quint32(texts.size());
        texts.append(value.string());
    }
}

XlsxValue valueOf(const CellRec &c, const QStringList &texts, const QStringList &sharedStrings)
{
    switch (c.kind) {
    case XlsxValue::Kind::None:
        return {};
    case XlsxValue::Kind::Bool:
        return XlsxValue::boolean(c.v.b);
    case XlsxValue::Kind::Decimal:
        return XlsxValue::decimal(c.v.d);
    case XlsxValue::Kind::Integer:
        return XlsxValue::integer(c.v.i);
    case XlsxValue::Kind::Text:
        return XlsxValue::text(c.sharedText ? sharedStrings.at(c.v.text) : texts.at(c.v.text));
    case XlsxValue::Kind::Formula:
        return XlsxValue::formula(texts.at(c.v.text));
    default:
        return XlsxValue::dateTime(c.kind, texts.at(c.v.text));
    }
}

quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

struct RowRec {
    int index = 0;
    qint64 start = -1; // the row element in the sheet's bytes; -1 for a new row
    qint64 openEnd = -1;
    qint64 end = -1;
    bool dirty = false;
    std::vector<CellRec> cells;
};

// What one reading of rows gives.
struct RowsOut {
    std::vector<RowRec> rows;
    QStringList texts;
    QList<std::pair<quint64, int>> followers; // cell to its shared formula group
    QList<std::pair<int, quint64>> masters;   // shared formula group to the cell that writes it
};

struct ReadContext {
    const QStringList *sharedStrings;
    const QList<DateKind> *styles;
    bool date1904 = false;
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
// Offsets: the reader's units minus `unitShift`, mapped by `cursor`, plus `byteBase`.
class RowReader {
public:
    RowReader(QXmlStreamReader &reader, Utf8Cursor &cursor, qint64 unitShift, qint64 byteBase, const char *bytes,
              const ReadContext &ctx)
        : m_r(reader), m_cursor(cursor), m_shift(unitShift), m_base(byteBase), m_bytes(bytes), m_ctx(ctx)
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
                return;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_r.name() != QLatin1String("row")) {
                m_r.skipCurrentElement();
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
                return;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_r.name() != QLatin1String("c")) {
                m_r.skipCurrentElement();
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
            if (token == QXmlStreamReader::Characters)
                into.append(m_r.text());
            else if (token == QXmlStreamReader::StartElement)
                m_r.skipCurrentElement();
            else if (token == QXmlStreamReader::EndElement)
                return;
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
            if (token == QXmlStreamReader::EndElement)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = m_r.name();
            if (name == QLatin1String("v")) {
                readText(v);
            } else if (name == QLatin1String("f")) {
                const QXmlStreamAttributes a = m_r.attributes();
                const bool shared = a.value(QLatin1String("t")) == QLatin1String("shared");
                const QStringView si = a.value(QLatin1String("si"));
                const bool master = shared && a.hasAttribute(QLatin1String("ref"));
                formula = m_r.readElementText(QXmlStreamReader::IncludeChildElements);
                hasFormula = !formula.isEmpty();
                if (hasFormula && master && !si.isEmpty())
                    m_out->masters.append({si.toInt(), cellKey(row, cell.col)});
                if (!hasFormula && shared && !si.isEmpty()) {
                    cell.followsFormula = true;
                    m_out->followers.append({cellKey(row, cell.col), si.toInt()});
                }
            } else if (name == QLatin1String("is")) {
                hasInline = true;
                inlineText = readInline();
            } else {
                m_r.skipCurrentElement();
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
                const QStringView name = m_r.name();
                if (name == QLatin1String("rPh"))
                    ++inPhonetic;
                else if (name == QLatin1String("t") && textDepth == 0)
                    textDepth = depth;
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 0)
                    break; // the end of is
                if (depth == textDepth)
                    textDepth = 0;
                else if (m_r.name() == QLatin1String("rPh"))
                    --inPhonetic;
                --depth;
            } else if (token == QXmlStreamReader::Characters && textDepth > 0 && !inPhonetic) {
                text += m_r.text();
            }
        }
        return unescapeOoxml(text);
    }

    QXmlStreamReader &m_r;
    Utf8Cursor &m_cursor;
    qint64 m_shift;
    qint64 m_base;
    const char *m_bytes;
    const ReadContext &m_ctx;
    QString m_value;
    RowsOut *m_out = nullptr;
};

struct Sheet {
    QString name;
    QString part;
    QByteArray xml;
    qint64 dataOpenStart = -1; // the sheetData start tag
    qint64 dataOpenEnd = -1;
    qint64 dataCloseStart = -1; // its end tag; equal to dataOpenEnd when it is self-closing
    bool dataSelfClosing = false;
    QString prefix; // "x:" when the sheet's elements carry one
    std::vector<RowRec> rows;
    QStringList texts;
    QHash<quint64, int> followers; // cells that share a formula, to its group
    QHash<int, quint64> masters;   // shared formula groups to the cells that write them (while reading)
    bool dirty = false;
    QSet<int> orphanedShared;             // shared formulas whose defining cell was overwritten
    QHash<quint64, QString> editedStyles; // the style each rewritten cell keeps
    mutable int rowCount = -1;
    mutable int columnCount = -1;

    void countCells() const
    {
        rowCount = 0, columnCount = 0;
        for (const RowRec &row : rows) {
            for (const CellRec &c : row.cells) {
                if (c.kind == XlsxValue::Kind::None)
                    continue;
                rowCount = std::max(rowCount, row.index + 1);
                columnCount = std::max(columnCount, c.col + 1);
            }
        }
    }
};

qsizetype bomLength(const QByteArray &bytes) { return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

// Reads the sheet from its start in one pass.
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

void readSheetSequential(Sheet &sheet, const ReadContext &ctx)
{
    std::vector<RowsOut> parts(1);
    const qsizetype bom = bomLength(sheet.xml);
    QByteArray body = QByteArray::fromRawData(sheet.xml.constData() + bom, sheet.xml.size() - bom);
    // Read from a device, the reader takes the text in small blocks instead of all at once.
    QBuffer device(&body);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    prepareReader(reader);
    Utf8Cursor cursor(body.constData(), body.size());
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("sheetData") && sheet.dataOpenEnd < 0) {
                const QString qname = reader.qualifiedName().toString();
                sheet.prefix = qname.left(qname.size() - 9);
                sheet.dataOpenEnd = bom + cursor.toByte(reader.characterOffset());
                qint64 i = sheet.dataOpenEnd - 1;
                while (i > 0 && sheet.xml[i] != '<')
                    --i;
                sheet.dataOpenStart = i;
                RowReader rows(reader, cursor, 0, bom, sheet.xml.constData(), ctx);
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
    const qsizetype bom = bomLength(xml);
    // The head, up to sheetData's start tag.
    {
        QByteArray body = QByteArray::fromRawData(xml.constData() + bom, xml.size() - bom);
        QBuffer device(&body);
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&device);
        prepareReader(reader);
        Utf8Cursor cursor(body.constData(), body.size());
        int depth = 0;
        while (!reader.atEnd() && sheet.dataOpenEnd < 0) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement)
                --depth;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (++depth == 2 && reader.name() == QLatin1String("sheetData")) {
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
        Utf8Cursor cursor(xml.constData() + a, b - a);
        try {
            RowReader rows(reader, cursor, 3, a, xml.constData(), ctx);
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

void readSheet(Sheet &sheet, const ReadContext &ctx)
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

// What a cell about to be replaced carried: its style, and whether other cells share its formula.
struct OldCell {
    QString style;
    int sharedMaster = -1;
};

OldCell inspectCell(const QByteArray &xml, const CellRec &cell)
{
    OldCell out;
    QXmlStreamReader reader(QByteArray::fromRawData(xml.constData() + cell.start, cell.len));
    prepareReader(reader);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("c")) {
            out.style = a.value(QLatin1String("s")).toString();
        } else if (reader.name() == QLatin1String("f") && a.value(QLatin1String("t")) == QLatin1String("shared") &&
                   a.hasAttribute(QLatin1String("ref"))) {
            out.sharedMaster = a.value(QLatin1String("si")).toInt();
        }
    }
    return out;
}

// A formula as an f element holds it: characters XML cannot hold dropped, a carriage return kept
// as a reference (a bare one would read back as a line feed).
QString formulaXml(const QString &formula)
{
    return escapeXmlText(dropNonXmlChars(formula)).replace(QLatin1Char('\r'), QLatin1String("&#13;"));
}

QString cellXml(const QString &prefix, int row, int col, const XlsxValue &v, const QString &style)
{
    const QString c = prefix + QLatin1Char('c');
    QString open =
        QLatin1Char('<') + c + QStringLiteral(" r=\"") + colName(col) + QString::number(row + 1) + QLatin1Char('"');
    if (!style.isEmpty() && style != QLatin1String("0"))
        open += QStringLiteral(" s=\"") + escapeXmlAttribute(style) + QLatin1Char('"');
    const auto element = [&](const QString &type, const QString &inner) {
        return open + (type.isEmpty() ? QString() : QStringLiteral(" t=\"") + type + QLatin1Char('"')) +
               QLatin1Char('>') + inner + QStringLiteral("</") + c + QLatin1Char('>');
    };
    const auto valueElement = [&](const QString &text) {
        return QLatin1Char('<') + prefix + QStringLiteral("v>") + text + QStringLiteral("</") + prefix +
               QStringLiteral("v>");
    };
    switch (v.kind()) {
    case XlsxValue::Kind::None:
        return style.isEmpty() || style == QLatin1String("0") ? QString() : open + QStringLiteral("/>");
    case XlsxValue::Kind::Bool:
        return element(QStringLiteral("b"), valueElement(v.toBool() ? QStringLiteral("1") : QStringLiteral("0")));
    case XlsxValue::Kind::Integer:
        return element(QString(), valueElement(QString::number(v.toInteger())));
    case XlsxValue::Kind::Decimal:
        if (!std::isfinite(v.toDecimal()))
            return element(QStringLiteral("e"), valueElement(QStringLiteral("#NUM!")));
        return element(QString(), valueElement(QString::number(v.toDecimal(), 'g', QLocale::FloatingPointShortest)));
    case XlsxValue::Kind::Formula:
        return element(QString(), QLatin1Char('<') + prefix + QStringLiteral("f>") + formulaXml(v.string()) +
                                      QStringLiteral("</") + prefix + QStringLiteral("f>"));
    case XlsxValue::Kind::Text:
        return element(QStringLiteral("inlineStr"),
                       QLatin1Char('<') + prefix + QStringLiteral("is><") + prefix +
                           QStringLiteral("t xml:space=\"preserve\">") + escapeXmlText(escapeOoxml(v.string())) +
                           QStringLiteral("</") + prefix + QStringLiteral("t></") + prefix + QStringLiteral("is>"));
    case XlsxValue::Kind::Duration:
        // A duration is a number of days under its elapsed-time format, which the cell keeps.
        return element(QString(), valueElement(QString::number(durationDays(v.string()).value_or(0), 'g',
                                                               QLocale::FloatingPointShortest)));
    default:
        return element(QStringLiteral("d"), valueElement(escapeXmlText(v.string())));
    }
}

// The sheet's bytes as pieces: unchanged stretches point into the sheet as read, so a large sheet
// is neither copied nor held twice on its way into the archive.
QList<QByteArray> encodeSheet(const Sheet &sheet, const QStringList &sharedStrings)
{
    const QByteArray &xml = sheet.xml;
    if (!sheet.dirty)
        return {xml};
    const QString prefix = sheet.prefix;
    QList<QByteArray> out;
    const auto raw = [&](qint64 from, qint64 to) {
        if (to > from)
            out.append(QByteArray::fromRawData(xml.constData() + from, to - from));
    };
    if (sheet.dataSelfClosing) {
        raw(0, sheet.dataOpenStart);
        out.append("<" + prefix.toUtf8() + "sheetData>");
    } else {
        raw(0, sheet.dataOpenEnd);
    }
    const auto isOrphan = [&](int row, const CellRec &c) {
        return c.followsFormula && !sheet.orphanedShared.isEmpty() &&
               sheet.orphanedShared.contains(sheet.followers.value(cellKey(row, c.col), -1));
    };
    // Untouched rows that follow each other in the file go as one stretch.
    qint64 spanStart = -1;
    qint64 spanEnd = -1;
    const auto flush = [&] {
        if (spanStart >= 0)
            raw(spanStart, spanEnd);
        spanStart = -1;
    };
    for (const RowRec &row : sheet.rows) {
        const bool orphans =
            std::any_of(row.cells.begin(), row.cells.end(), [&](const CellRec &c) { return isOrphan(row.index, c); });
        if (!row.dirty && !orphans) {
            if (spanStart >= 0 && row.start < spanEnd)
                flush();
            if (spanStart < 0)
                spanStart = row.start;
            spanEnd = row.end;
            continue;
        }
        flush();
        QByteArray cells;
        for (const CellRec &c : row.cells) {
            if (c.len > 0 && !isOrphan(row.index, c)) {
                cells.append(xml.constData() + c.start, c.len);
                continue;
            }
            // A rewritten cell, or one that shared a formula whose defining cell is gone: it keeps
            // its style, and the latter its formula written out as its own.
            const QString style =
                c.len > 0 ? inspectCell(xml, c).style : sheet.editedStyles.value(cellKey(row.index, c.col));
            cells += cellXml(prefix, row.index, c.col, valueOf(c, sheet.texts, sharedStrings), style).toUtf8();
        }
        if (row.start >= 0) {
            QByteArray open(xml.constData() + row.start, row.openEnd - row.start);
            const bool selfClosing = row.end == row.openEnd;
            if (selfClosing)
                open.remove(open.lastIndexOf('/'), 1);
            out.append(open + cells);
            if (selfClosing)
                out.append("</" + prefix.toUtf8() + "row>");
            else
                raw(xml.lastIndexOf('<', row.end - 1), row.end);
        } else if (!cells.isEmpty()) {
            out.append("<" + prefix.toUtf8() + "row r=\"" + QByteArray::number(row.index + 1) + "\">" + cells + "</" +
                       prefix.toUtf8() + "row>");
        }
    }
    flush();
    if (sheet.dataSelfClosing) {
        out.append("</" + prefix.toUtf8() + "sheetData>");
        raw(sheet.dataOpenEnd, xml.size());
    } else {
        raw(sheet.dataCloseStart, xml.size());
    }
    return out;
}

} // namespace

struct XlsxWorkbook::Data {
    QList<ZipEntry> entries; // every entry in stored order; a sheet's bytes move into its Sheet
    std::vector<Sheet> sheets;
    QStringList sharedStrings;
    QString contentTypesPart = QStringLiteral("[Content_Types].xml");
    QString workbookRelsPart;
    QString calcChainPart;
};

XlsxWorkbook::XlsxWorkbook() : d(std::make_unique<Data>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook &&) noexcept = default;
XlsxWorkbook &XlsxWorkbook::operator=(XlsxWorkbook &&) noexcept = default;

XlsxWorkbook XlsxWorkbook::decode(const QByteArray &bytes)
{
    XlsxWorkbook wb;
    Data &data = *wb.d;
    QString workbookPart;
    {
        ZipReader zip(bytes);
        workbookPart = opcMainPart(zip, QStringLiteral("xl/workbook.xml"));
        data.entries = zip.readAll();
    }
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < data.entries.size(); ++i)
        byName.insert(data.entries[i].name, i);
    const auto text = [&](const QString &part) -> std::optional<QString> {
        const auto it = byName.constFind(part);
        if (it == byName.constEnd())
            return std::nullopt;
        return decodeUtf8Part(data.entries[*it].data, part);
    };

    const auto workbookXml = text(workbookPart);
    if (!workbookXml)
        throw OfficeError(notWorkbook);

    data.workbookRelsPart = opcRelsPartOf(workbookPart);
    QHash<QString, OpcRelationship> relById;
    QString sharedStringsPart;
    QString stylesPart;
    if (const auto rels = text(data.workbookRelsPart)) {
        for (const OpcRelationship &r : parseOpcRels(*rels, data.workbookRelsPart, opcPartDir(workbookPart))) {
            relById.insert(r.id, r);
            if (r.type == QLatin1String("sharedStrings"))
                sharedStringsPart = r.target;
            else if (r.type == QLatin1String("styles"))
                stylesPart = r.target;
            else if (r.type == QLatin1String("calcChain"))
                data.calcChainPart = r.target;
        }
    }

    QStringList &sharedStrings = data.sharedStrings;
    if (const auto xml = sharedStringsPart.isEmpty() ? std::nullopt : text(sharedStringsPart))
        sharedStrings = parseSharedStrings(*xml, sharedStringsPart);
    QList<DateKind> styles;
    if (const auto xml = stylesPart.isEmpty() ? std::nullopt : text(stylesPart))
        styles = parseStyles(*xml, stylesPart);

    ReadContext ctx{&sharedStrings, &styles};
    {
        QXmlStreamReader reader(*workbookXml);
        prepareReader(reader);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = localName(reader.qualifiedName());
            const QXmlStreamAttributes a = reader.attributes();
            if (name == QLatin1String("workbookPr")) {
                const QStringView v = a.value(QLatin1String("date1904"));
                ctx.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (name == QLatin1String("sheet")) {
                const auto rel = relById.constFind(attributeByLocalName(a, QLatin1String("id")).toString());
                if (rel == relById.constEnd() || rel->type != QLatin1String("worksheet") ||
                    !byName.contains(rel->target))
                    continue; // chart sheets and dangling entries hold no cells
                Sheet sheet;
                sheet.name = a.value(QLatin1String("name")).toString();
                sheet.part = rel->target;
                data.sheets.push_back(std::move(sheet));
            }
        }
        throwIfXmlError(reader, workbookPart);
    }
    if (data.sheets.empty())
        throw OfficeError(office_errors::noSheets);
    for (Sheet &sheet : data.sheets) {
        ZipEntry &entry = data.entries[byName.value(sheet.part)];
        sheet.xml = entry.data.isEmpty() ? QByteArray() : std::exchange(entry.data, QByteArray());
        if (sheet.xml.isEmpty())
            sheet.xml = QByteArrayLiteral("<worksheet/>");
        readSheet(sheet, ctx);
        if (sheet.dataOpenEnd < 0)
            throw OfficeError(QStringLiteral("%1 has no sheet data").arg(sheet.part));
    }
    return wb;
}

XlsxWorkbook XlsxWorkbook::create()
{
    const QString typesNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
    const QString mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    const QList<ZipEntry> entries = {
        {QStringLiteral("[Content_Types].xml"),
         (xmlDeclaration +
          QStringLiteral(
              R"(<Types xmlns="%1">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/xl/workbook.xml" ContentType="%2sheet.main+xml"/>)"
              R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%2worksheet+xml"/>)"
              R"(<Override PartName="/xl/styles.xml" ContentType="%2styles+xml"/>)"
              R"(</Types>)")
              .arg(typesNs, mime))
             .toUtf8()},
        {QStringLiteral("_rels/.rels"),
         (xmlDeclaration + QStringLiteral(R"(<Relationships xmlns="%1"><Relationship Id="rId1" )"
                                          R"(Type="%2officeDocument" Target="xl/workbook.xml"/></Relationships>)")
                               .arg(relNs, relTypeBase))
             .toUtf8()},
        {QStringLiteral("xl/workbook.xml"),
         (xmlDeclaration +
          QStringLiteral(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets>)"
                         R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)")
              .arg(mainNs, QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships")))
             .toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         (xmlDeclaration +
          QStringLiteral(R"(<Relationships xmlns="%1">)"
                         R"(<Relationship Id="rId1" Type="%2worksheet" Target="worksheets/sheet1.xml"/>)"
                         R"(<Relationship Id="rId2" Type="%2styles" Target="styles.xml"/></Relationships>)")
              .arg(relNs, relTypeBase))
             .toUtf8()},
        {QStringLiteral("xl/styles.xml"),
         (xmlDeclaration +
          QStringLiteral(R"(<styleSheet xmlns="%1"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font>)"
                         R"(</fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill>)"
                         R"(<patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/>)"
                         R"(<right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1">)"
                         R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1">)"
                         R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
                         R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
                         R"(</styleSheet>)")
              .arg(mainNs))
             .toUtf8()},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         (xmlDeclaration + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData/></worksheet>)").arg(mainNs)).toUtf8()},
    };
    return decode(writeZip(entries));
}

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

void XlsxWorkbook::setCell(int sheet, int row, int column, const XlsxValue &value)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw OfficeError(QStringLiteral("the cell lies outside the sheet"));
    Sheet &s = d->sheets.at(size_t(sheet));
    auto r = std::lower_bound(s.rows.begin(), s.rows.end(), row, [](const RowRec &a, int i) { return a.index < i; });
    if (r == s.rows.end() || r->index != row) {
        RowRec fresh;
        fresh.index = row;
        r = s.rows.insert(r, std::move(fresh));
    }
    auto c =
        std::lower_bound(r->cells.begin(), r->cells.end(), column, [](const CellRec &a, int i) { return a.col < i; });
    if (c == r->cells.end() || c->col != column) {
        CellRec fresh;
        fresh.col = column;
        c = r->cells.insert(c, std::move(fresh));
    } else if (c->len > 0) {
        const OldCell old = inspectCell(s.xml, *c);
        s.editedStyles.insert(cellKey(row, column), old.style);
        if (old.sharedMaster >= 0)
            s.orphanedShared.insert(old.sharedMaster);
    }
    c->len = 0;
    if (c->followsFormula)
        s.followers.remove(cellKey(row, column));
    c->followsFormula = false;
    storeValue(*c, value, s.texts);
    r->dirty = true;
    s.dirty = true;
    if (value.isNone()) {
        s.rowCount = s.columnCount = -1;
    } else if (s.rowCount >= 0) {
        s.rowCount = std::max(s.rowCount, row + 1);
        s.columnCount = std::max(s.columnCount, column + 1);
    }
}

QByteArray XlsxWorkbook::encode() const
{
    const bool edited = std::any_of(d->sheets.begin(), d->sheets.end(), [](const Sheet &s) { return s.dirty; });
    QHash<QString, const Sheet *> sheetByPart;
    for (const Sheet &s : d->sheets)
        sheetByPart.insert(s.part, &s);
    // The calculation chain lists formula cells; after an edit it may name cells that no longer
    // hold one, which office programs report as damage. It is optional, so it goes.
    const bool dropChain = edited && !d->calcChainPart.isEmpty();
    QList<ZipEntry> out;
    out.reserve(d->entries.size());
    for (const ZipEntry &e : d->entries) {
        if (const Sheet *s = sheetByPart.value(e.name)) {
            ZipEntry sheet;
            sheet.name = e.name;
            sheet.pieces = encodeSheet(*s, d->sharedStrings);
            out.append(sheet);
        } else if (dropChain && e.name == d->calcChainPart) {
            continue;
        } else if (dropChain && e.name == d->workbookRelsPart) {
            const QString xml = withoutElements(
                decodeUtf8Part(e.data, e.name), e.name, [](QStringView name, const QXmlStreamAttributes &a) {
                    return name == QLatin1String("Relationship") &&
                           a.value(QLatin1String("Type")).endsWith(QLatin1String("/calcChain"));
                });
            out.append({e.name, xml.toUtf8()});
        } else if (dropChain && e.name == d->contentTypesPart) {
            const QString part = QLatin1Char('/') + d->calcChainPart;
            const QString xml = withoutElements(
                decodeUtf8Part(e.data, e.name), e.name, [&](QStringView name, const QXmlStreamAttributes &a) {
                    return name == QLatin1String("Override") && a.value(QLatin1String("PartName")) == part;
                });
            out.append({e.name, xml.toUtf8()});
        } else {
            out.append(e);
        }
    }
    return writeZip(out);
}

namespace {

// The rows of a sheet that hold a value, each without its empty cells at the end.
QList<std::pair<int, QList<XlsxValue>>> filledRows(const XlsxWorkbook &book, int sheet)
{
    QList<std::pair<int, QList<XlsxValue>>> out;
    book.forEachRow(sheet, [&](int row, const QList<XlsxValue> &values) {
        qsizetype n = values.size();
        while (n > 0 && values[n - 1].isNone())
            --n;
        if (n > 0)
            out.append({row, values.first(n)});
    });
    return out;
}

bool isNumber(const XlsxValue &v)
{
    return v.kind() == XlsxValue::Kind::Integer || v.kind() == XlsxValue::Kind::Decimal;
}
double numberOf(const XlsxValue &v)
{
    return v.kind() == XlsxValue::Kind::Integer ? double(v.toInteger()) : v.toDecimal();
}

// Whether a cell that held `expected` when it was written reads back as it should: a whole decimal
// reads as an integer, a number beyond a double's reach as the error #NUM!, a formula without the
// characters XML cannot hold.
bool readsBackAs(const XlsxValue &expected, const XlsxValue &got)
{
    if (isNumber(expected) && std::isfinite(numberOf(expected)))
        return isNumber(got) && numberOf(got) == numberOf(expected);
    if (expected.kind() == XlsxValue::Kind::Decimal)
        return got == XlsxValue::text(QStringLiteral("#NUM!"));
    if (expected.kind() == XlsxValue::Kind::Formula)
        return got == XlsxValue::formula(dropNonXmlChars(expected.string()));
    return got == expected;
}

} // namespace

void XlsxWorkbook::checkSaved(const QByteArray &saved) const
{
    QHash<QString, const QByteArray *> originals;
    for (const ZipEntry &e : d->entries)
        originals.insert(e.name, &e.data);
    for (const Sheet &s : d->sheets)
        originals.insert(s.part, &s.xml);
    checkRewrittenXmlParts(saved, [&](const QString &name) { return originals.value(name); });

    XlsxWorkbook back;
    try {
        back = decode(saved);
    } catch (const OfficeError &e) {
        throw OfficeError(
            office_errors::notSaved(QStringLiteral("the written workbook does not open: ") + e.message()));
    }
    if (back.sheetNames() != sheetNames())
        throw OfficeError(office_errors::notSaved(QStringLiteral("the written workbook lost a sheet")));
    for (int s = 0; s < sheetCount(); ++s) {
        const auto want = filledRows(*this, s);
        const auto got = filledRows(back, s);
        bool same = want.size() == got.size();
        for (qsizetype i = 0; same && i < want.size(); ++i) {
            same = want[i].first == got[i].first && want[i].second.size() == got[i].second.size();
            for (qsizetype c = 0; same && c < want[i].second.size(); ++c)
                same = readsBackAs(want[i].second[c], got[i].second[c]);
        }
        if (!same)
            throw OfficeError(office_errors::notSaved(
                QStringLiteral("the written sheet %1 does not read back as edited").arg(d->sheets[size_t(s)].name)));
    }
}

void writeEmptyXlsxFile(const QString &path) { saveFileBytes(path, XlsxWorkbook::create().encode()); }

} // namespace vexo
