#include "office/xlsx_workbook.h"

#include "office/office_error.h"
#include "office/opc_package.h"
#include "office/xlsx_sheet.h"
#include "office/xml_names.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>

namespace vexo {

using namespace xlsx;

namespace {

const QString mainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString relTypeBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString xmlDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

// ---- package --------------------------------------------------------------------------------

// The text with the elements that `drop` picks cut out (a start tag to its end tag). Names are
// known by their namespace; one without a prefix is in `unprefixed` where the part declares none.
QString withoutElements(const QString &xml, const QString &part, XmlNs unprefixed,
                        const std::function<bool(XmlNs, QStringView, const QXmlStreamAttributes &)> &drop)
{
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names(unprefixed);
    TextSplice splice;
    while (!reader.atEnd()) {
        if (names.next(reader) != QXmlStreamReader::StartElement ||
            !drop(names.element(reader), reader.name(), reader.attributes()))
            continue;
        const qsizetype start = tagStartBefore(xml, reader.characterOffset());
        names.skip(reader);
        splice.replace(start, reader.characterOffset(), QString());
    }
    throwIfXmlError(reader, part);
    return splice.apply(xml);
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

// ---- cells ----------------------------------------------------------------------------------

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
        // Its own tag without the slash: the namespace declarations it may carry stay.
        raw(0, sheet.dataOpenStart);
        QByteArray open(xml.constData() + sheet.dataOpenStart, sheet.dataOpenEnd - sheet.dataOpenStart);
        open.remove(open.lastIndexOf('/'), 1);
        out.append(open);
    } else {
        raw(0, sheet.dataOpenEnd);
    }
    const auto isOrphan = [&](int row, const CellRec &c) {
        return c.followsFormula && !sheet.orphanedShared.isEmpty() &&
               sheet.orphanedShared.contains(sheet.followers.value(cellKey(row, c.col), -1));
    };
    // Untouched rows that follow each other in the file go as one stretch. The rows are in
    // index order, which need not be the file's: a stretch never runs on over another row.
    QList<qint64> starts;
    starts.reserve(sheet.rows.size());
    for (const RowRec &row : sheet.rows)
        if (row.start >= 0)
            starts.append(row.start);
    starts += sheet.mergedAway; // never copied: their cells are written with the earlier row
    std::sort(starts.begin(), starts.end());
    const auto rowBetween = [&](qint64 from, qint64 to) {
        const auto it = std::lower_bound(starts.begin(), starts.end(), from);
        return it != starts.end() && *it < to;
    };
    qint64 spanStart = -1;
    qint64 spanEnd = -1;
    const auto flush = [&] {
        if (spanStart >= 0)
            raw(spanStart, spanEnd);
        spanStart = -1;
    };
    // A row without its number took it from the row before it in the file. Written in index order
    // or beside a new row, it could follow another one: it is written with its number.
    const auto openTag = [&](const RowRec &row) {
        QByteArray open(xml.constData() + row.start, row.openEnd - row.start);
        if (!row.numbered) {
            const QByteArray number = " r=\"" + QByteArray::number(row.index + 1) + '"';
            // An empty number takes the place of its attribute: a second one would not be XML.
            static const QRegularExpression emptyNumber(QStringLiteral(R"(\sr\s*=\s*(""|''))"));
            QString tag = QString::fromUtf8(open);
            const QRegularExpressionMatch m = emptyNumber.match(tag);
            if (m.hasMatch())
                return tag.replace(m.capturedStart(), m.capturedLength(), QString::fromUtf8(number)).toUtf8();
            qsizetype nameEnd = 1;
            while (nameEnd < open.size() && !QByteArrayView(" \t\r\n/>").contains(open.at(nameEnd)))
                ++nameEnd;
            open.insert(nameEnd, number);
        }
        return open;
    };
    for (const RowRec &row : sheet.rows) {
        const bool orphans =
            std::any_of(row.cells.begin(), row.cells.end(), [&](const CellRec &c) { return isOrphan(row.index, c); });
        if (!row.dirty && !orphans && !row.numbered) {
            flush();
            out.append(openTag(row));
            raw(row.openEnd, row.end);
            continue;
        }
        if (!row.dirty && !orphans) {
            if (spanStart >= 0 && (row.start < spanEnd || rowBetween(spanEnd, row.start)))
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
            const QString style = cellStyle(sheet, row.index, c);
            cells += cellXml(prefix, row.index, c.col, valueOf(c, sheet.texts, sharedStrings), style).toUtf8();
        }
        if (row.start >= 0) {
            QByteArray open = openTag(row);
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

QString xlsx::cellStyle(const Sheet &sheet, int row, const CellRec &cell)
{
    return cell.len > 0 ? inspectCell(sheet.xml, cell).style : sheet.editedStyles.value(cellKey(row, cell.col));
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
            const QString xml =
                withoutElements(decodeUtf8Part(e.data, e.name), e.name, XmlNs::PackageRels,
                                [](XmlNs ns, QStringView name, const QXmlStreamAttributes &a) {
                                    return ns == XmlNs::PackageRels && name == QLatin1String("Relationship") &&
                                           a.value(QLatin1String("Type")).endsWith(QLatin1String("/calcChain"));
                                });
            out.append({e.name, rewrittenPart(e.data, xml)});
        } else if (dropChain && e.name == d->contentTypesPart) {
            const QString part = QLatin1Char('/') + d->calcChainPart;
            const QString xml = withoutElements(decodeUtf8Part(e.data, e.name), e.name, XmlNs::ContentTypes,
                                                [&](XmlNs ns, QStringView name, const QXmlStreamAttributes &a) {
                                                    return ns == XmlNs::ContentTypes &&
                                                           name == QLatin1String("Override") &&
                                                           a.value(QLatin1String("PartName")) == part;
                                                });
            out.append({e.name, rewrittenPart(e.data, xml)});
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

// Whether a cell that held `expected` when it was written reads back as it should, compared as the
// file holds them: a whole decimal reads as an integer, a number under a date, time or duration
// format as that date (its serial, to the millisecond the reader keeps), a number beyond a
// double's reach as the error #NUM!, a formula without the characters XML cannot hold.
bool readsBackAs(const XlsxValue &expected, const XlsxValue &got, bool date1904)
{
    if (isNumber(expected) && std::isfinite(numberOf(expected))) {
        if (isNumber(got))
            return numberOf(got) == numberOf(expected);
        const auto serial = serialOf(got, date1904);
        return serial && std::abs(*serial * 86'400'000.0 - numberOf(expected) * 86'400'000.0) <= 0.5 + 1e-3;
    }
    if (expected.kind() == XlsxValue::Kind::Decimal)
        return got == XlsxValue::text(QStringLiteral("#NUM!"));
    if (expected.kind() == XlsxValue::Kind::Formula)
        return got == XlsxValue::formula(dropNonXmlChars(expected.string()));
    return got == expected;
}

} // namespace

void XlsxWorkbook::checkSaved(const QByteArray &saved) const
{
    const QList<CellRef> bad = cellsNotReadBack(saved);
    if (!bad.isEmpty())
        throw OfficeError(office_errors::notSaved(QStringLiteral("the written sheet %1 does not read back as edited")
                                                      .arg(d->sheets[size_t(bad.first().sheet)].name)));
}

QList<XlsxWorkbook::CellRef> XlsxWorkbook::cellsNotReadBack(const QByteArray &saved) const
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
    QList<CellRef> out;
    for (int s = 0; s < sheetCount(); ++s) {
        // Both lists hold their rows in order: walked side by side, a row only one of them holds
        // compares with an empty one.
        const auto want = filledRows(*this, s);
        const auto got = filledRows(back, s);
        const QList<XlsxValue> none;
        qsizetype i = 0, j = 0;
        while (i < want.size() || j < got.size()) {
            const int row =
                j == got.size() || (i < want.size() && want[i].first < got[j].first) ? want[i].first : got[j].first;
            const QList<XlsxValue> &a = i < want.size() && want[i].first == row ? want[i++].second : none;
            const QList<XlsxValue> &b = j < got.size() && got[j].first == row ? got[j++].second : none;
            for (qsizetype c = 0; c < std::max(a.size(), b.size()); ++c)
                if (!readsBackAs(a.value(c), b.value(c), d->date1904))
                    out.append({s, row, int(c)});
        }
    }
    return out;
}

void writeEmptyXlsxFile(const QString &path) { saveFileBytes(path, XlsxWorkbook::create().encode()); }

} // namespace vexo
