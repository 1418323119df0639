// The workbook as the reader, the writer and the accessors share it: each sheet's bytes as read,
// its rows of packed cells, and what an edit leaves for the writer.
#pragma once

#include "office/xlsx_value.h"
#include "office/xlsx_workbook.h"
#include "office/zip_archive.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace vexo {

namespace xlsx {

// What a number format shows a number as.
enum class DateKind : quint8 { None, Date, Time, DateTime, Duration };
// How a cell format takes what is typed into it: as a spreadsheet reads it, as text whatever it
// looks like (the format "@"), or a number as a percentage (42 is 42 %).
enum class EntryKind : quint8 { Plain, Text, Percent };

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

inline bool holdsOwnText(const CellRec &c)
{
    return !c.sharedText && c.kind != XlsxValue::Kind::None && c.kind != XlsxValue::Kind::Bool &&
           c.kind != XlsxValue::Kind::Decimal && c.kind != XlsxValue::Kind::Integer;
}

inline void storeValue(CellRec &c, const XlsxValue &value, QStringList &texts)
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

inline XlsxValue valueOf(const CellRec &c, const QStringList &texts, const QStringList &sharedStrings)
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

inline quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

struct RowRec {
    int index = 0;
    qint64 start = -1; // the row element in the sheet's bytes; -1 for a new row
    qint64 openEnd = -1;
    qint64 end = -1;
    bool dirty = false;
    bool numbered = true; // false: the row had no number and followed the row before it in the file
    std::vector<CellRec> cells;
};

// The workbook's parts a sheet's numbers and texts are read against.
struct ReadContext {
    const QStringList *sharedStrings;
    const QList<DateKind> *styles;
    bool date1904 = false;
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
    QList<qint64> mergedAway; // row elements whose cells joined an earlier row of the same number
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

// OOXML writes characters XML cannot hold as "_xHHHH_", and a literal "_x" pattern with its
// underscore escaped.
QString unescapeOoxml(const QString &s);

// A number under a date, time or duration format as the reader gives it (a date, a time, a
// date-time or a duration; a number outside the dates' range stays a decimal), and back: the
// serial a date, time or duration value is stored as. None for other values and for a date
// before the date system's start.
XlsxValue serialToDate(double serial, DateKind kind, bool date1904);
std::optional<double> serialOf(const XlsxValue &value, bool date1904);
// An ISO date, time or date-time text as a date value; other texts stay text.
XlsxValue isoToDate(const QString &text);

// Reads the sheet's rows and cells from its bytes. Throws OfficeError.
void readSheet(Sheet &sheet, const ReadContext &ctx);

// The cell's style (the index of its format), as its element in the file gives it or as it kept
// it when rewritten; empty for none.
QString cellStyle(const Sheet &sheet, int row, const CellRec &cell);

} // namespace xlsx

struct XlsxWorkbook::Data {
    QList<ZipEntry> entries; // every entry in stored order; a sheet's bytes move into its Sheet
    std::vector<xlsx::Sheet> sheets;
    QStringList sharedStrings;
    QList<xlsx::DateKind> styles;      // what each cell format shows a number as
    QList<xlsx::EntryKind> entryKinds; // how each cell format takes what is typed
    bool date1904 = false;
    QString contentTypesPart = QStringLiteral("[Content_Types].xml");
    QString workbookRelsPart;
    QString calcChainPart;
};

} // namespace vexo
