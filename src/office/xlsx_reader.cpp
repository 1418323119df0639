/*
 * Decodes the bytes of a spreadsheet package into an XlsxWorkbook. decode() reads the zip entries,
 * finds the workbook part and follows its relationships to the shared strings, the styles and the
 * sheets. Strings and styles are parsed first because cells refer to both by position; readSheet()
 * gets them through a ReadContext together with the date system. Each number format is turned into
 * two answers: which kind of date it shows and how it takes typed text. Malformed XML ends a
 * reading loop early, so throwIfXmlError() follows each loop, lest half a list pass for a whole
 * one.
 */
#include "office/xlsx_workbook.h"

#include "office/office_error.h"
#include "office/opc_package.h"
#include "office/xlsx_sheet.h"
#include "office/xml_names.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>
#include <utility>

namespace vexo {

using namespace xlsx;

namespace {

const QString notWorkbook = QStringLiteral("the file is not a spreadsheet workbook");

// ---- styles ---------------------------------------------------------------------------------

DateKind builtInDateKind(int id)
{
    // Asked only for ids that have no format code in the file. 46 stands apart from 45 and 47
    // because it counts elapsed time; an id outside these ranges, such as 0, gives None.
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

// Scans the code once, gathering flags, and decides at the end, because an m means months or
// minutes depending on what stands around it. yyyy-mm sets date and month and gives Date, mm:ss
// sets month and time and gives Time, [h]:mm gives Duration, and 0.00 sets nothing and gives None.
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
            // The character after any of these three is literal, padding or fill, so it is jumped
            // over: the d in \d is no day.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // [h] and [ss] pass, [Red] does not. The empty [] needs its own test because all_of is
            // true for an empty range.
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
    // An m with no hours, seconds or elapsed time in the code is a month, so mmm alone is a Date.
    if (month && !time && !elapsed)
        date = true;
    // Beside a date, elapsed time counts as a time of day: d [h] gives DateTime.
    time = time || elapsed;
    if (date && time)
        return DateKind::DateTime;
    return date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

// How a format takes what is typed: text for "@" (the built-in 49), a percentage for a format
// whose numbers show a "%" (the built-ins 9 and 10).
EntryKind entryKindOf(int id, const QString *code)
{
    if (!code)
        return id == 49 ? EntryKind::Text : id == 9 || id == 10 ? EntryKind::Percent : EntryKind::Plain;
    bool quoted = false;
    // The first @ or % outside quotes, brackets and escapes decides, within the first section:
    // 0.0% is Percent, 0"%" is Plain. For an unclosed [ indexOf gives -1, so max() keeps i and the
    // scan goes on behind the bracket.
    for (qsizetype i = 0; i < code->size(); ++i) {
        const QChar c = (*code)[i];
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u';')
            break;
        if (c == u'"')
            quoted = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            i = std::max(i, code->indexOf(QLatin1Char(']'), i));
        else if (c == u'@')
            return EntryKind::Text;
        else if (c == u'%')
            return EntryKind::Percent;
    }
    return EntryKind::Plain;
}

// Answers one DateKind for each xf of cellXfs and appends one EntryKind to `entryKinds` beside it.
// Both lists must keep the file's order and grow together, since a cell names its format by its
// position in cellXfs.
QList<DateKind> parseStyles(const QString &xml, const QString &part, QList<EntryKind> *entryKinds)
{
    QHash<int, QString> custom;
    QList<DateKind> out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names(XmlNs::Spreadsheet);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        const auto token = names.next(reader);
        if (token == QXmlStreamReader::StartElement) {
            if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("numFmt"))) {
                const auto a = reader.attributes();
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              a.value(QLatin1String("formatCode")).toString());
            } else if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("cellXfs"))) {
                // xf elements also stand in cellStyleXfs; counting those would shift the positions
                // cells refer to.
                inCellXfs = true;
            } else if (inCellXfs && names.is(reader, XmlNs::Spreadsheet, QLatin1String("xf"))) {
                // A missing numFmtId reads as 0. A format code from the file goes before the
                // built-in meaning of the same id; this relies on numFmts standing ahead of
                // cellXfs.
                const int id = reader.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto it = custom.constFind(id);
                out.append(it != custom.constEnd() ? customDateKind(*it) : builtInDateKind(id));
                entryKinds->append(entryKindOf(id, it != custom.constEnd() ? &*it : nullptr));
                names.skip(reader);
            }
        } else if (token == QXmlStreamReader::EndElement &&
                   names.is(reader, XmlNs::Spreadsheet, QLatin1String("cellXfs"))) {
            inCellXfs = false;
        }
    }
    throwIfXmlError(reader, part);
    return out;
}

// ---- shared strings -------------------------------------------------------------------------

QStringList parseSharedStrings(const QString &xml, const QString &part)
{
    // A cell refers to a string by its index, so each si adds one entry, even an empty one. The
    // runs of a formatted string are joined: Hel and lo give Hello.
    QStringList out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names(XmlNs::Spreadsheet);
    QString current;
    bool inItem = false;
    int inText = 0;     // depth inside a t element
    int inPhonetic = 0; // depth inside rPh, whose t elements are readings, not text
    while (!reader.atEnd()) {
        const auto token = names.next(reader);
        if (token == QXmlStreamReader::StartElement) {
            if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("si")))
                inItem = true, current.clear();
            else if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("rPh")))
                ++inPhonetic;
            else if (inText || names.is(reader, XmlNs::Spreadsheet, QLatin1String("t")))
                ++inText;
        } else if (token == QXmlStreamReader::EndElement) {
            if (inText)
                --inText;
            else if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("rPh")))
                --inPhonetic;
            else if (inItem && names.is(reader, XmlNs::Spreadsheet, QLatin1String("si")))
                out.append(unescapeOoxml(current)), inItem = false;
        } else if (token == QXmlStreamReader::Characters && inItem && inText && !inPhonetic) {
            // Appended, since the reader may hand out one text in several pieces. Unescaping waits
            // for the end of the item, so an escape split between pieces is whole by then.
            current += reader.text();
        }
    }
    throwIfXmlError(reader, part);
    return out;
}

} // namespace

// OOXML writes characters XML cannot hold as "_xHHHH_", and a literal "_x" pattern with its
// underscore escaped.
QString xlsx::unescapeOoxml(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape takes seven characters, so s[i + 6] must exist. _x000D_ becomes a carriage
        // return. _x005F_x000D_ becomes the literal _x000D_: the first escape yields the
        // underscore, and the scan goes on at the x behind it without reading its own output
        // again.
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
    // A workbook without relationships is no error here, but then no sheet can be resolved and the
    // test for sheets below throws.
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
    QList<DateKind> &styles = data.styles;
    if (const auto xml = stylesPart.isEmpty() ? std::nullopt : text(stylesPart))
        styles = parseStyles(*xml, stylesPart, &data.entryKinds);

    ReadContext ctx{&sharedStrings, &styles};
    {
        QXmlStreamReader reader(*workbookXml);
        prepareReader(reader);
        XmlNames names(XmlNs::Spreadsheet);
        while (!reader.atEnd()) {
            if (names.next(reader) != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = reader.attributes();
            if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("workbookPr"))) {
                const QStringView v = a.value(QLatin1String("date1904"));
                ctx.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (names.is(reader, XmlNs::Spreadsheet, QLatin1String("sheet"))) {
                const auto rel =
                    relById.constFind(names.attribute(reader, XmlNs::Relationships, QLatin1String("id")).toString());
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
        data.date1904 = ctx.date1904;
    }
    if (data.sheets.empty())
        throw OfficeError(office_errors::noSheets);
    // Runs after the whole workbook part is read, so date1904 is known for each sheet wherever
    // workbookPr stood.
    for (Sheet &sheet : data.sheets) {
        // The lookup cannot miss, as sheets whose part is not in byName were passed over above.
        ZipEntry &entry = data.entries[byName.value(sheet.part)];
        // Moves the XML out of the entry, which stays in the list with its name but no data, so
        // the sheet's text is held once.
        sheet.xml = entry.data.isEmpty() ? QByteArray() : std::exchange(entry.data, QByteArray());
        if (sheet.xml.isEmpty())
            sheet.xml = QByteArrayLiteral("<worksheet/>");
        readSheet(sheet, ctx);
        if (sheet.dataOpenEnd < 0)
            throw OfficeError(QStringLiteral("%1 has no sheet data").arg(sheet.part));
    }
    return wb;
}

} // namespace vexo
