#include "services/importers.h"

#include <QStringDecoder>

// The text side of the importers, apart from the store so that it can be fuzzed on its own.
namespace vexo {

namespace {

// The lines of a CSV text (a line break inside quotes stays in its line), and where a quote
// that is never closed opened (line and column from 1; line 0 when every quote closes).
struct CsvLines {
    QStringList lines;
    qsizetype openLine = 0;
    qsizetype openColumn = 0;
};

// As RFC 4180 reads it: a quote opens a quoted cell only as the cell's first character; anywhere
// else in an unquoted cell it is a character of the cell (an inch mark: 12" wide). Inside quotes
// two quotes stand for one and a single one closes the quotes.
CsvLines csvLines(const QString &input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    CsvLines out;
    QString current;
    bool quoted = false;
    bool cellStart = true;
    qsizetype line = 1, lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i; // the second of the pair follows below
                } else {
                    quoted = false;
                }
            } else if (c == QLatin1Char('\n')) {
                ++line;
                lineStart = i + 1;
            }
            current += text.at(i);
            continue;
        }
        if (c == QLatin1Char('\n')) {
            out.lines << current;
            current.clear();
            ++line;
            lineStart = i + 1;
            cellStart = true;
            continue;
        }
        if (c == QLatin1Char('"') && cellStart) {
            quoted = true;
            out.openLine = line;
            out.openColumn = i - lineStart + 1;
        }
        cellStart = c == QLatin1Char(',');
        current += c;
    }
    if (!current.isEmpty())
        out.lines << current;
    if (!quoted)
        out.openLine = out.openColumn = 0;
    return out;
}

QList<CsvRow> rowsOf(const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    QStringList headers = Importers::splitCsvLine(lines.first());
    for (QString &h : headers)
        h = h.trimmed();
    QList<CsvRow> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const QStringList fields = Importers::splitCsvLine(lines.at(i));
        CsvRow row;
        row.headers = headers;
        for (qsizetype h = 0; h < headers.size(); ++h)
            row.cells.insert(headers.at(h), h < fields.size() ? fields.at(h).trimmed() : QString());
        rows << row;
    }
    return rows;
}

QString firstLine(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

} // namespace

// ---- CSV ----

QStringList Importers::splitCsvLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool cellStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                field += line.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            cellStart = true;
        } else if (c == QLatin1Char('"') && cellStart) {
            quoted = true;
            cellStart = false;
        } else {
            field += c; // a quote inside an unquoted cell, or after a closed one, is kept
            cellStart = false;
        }
    }
    fields << field;
    return fields;
}

QList<CsvRow> Importers::parseCsv(const QString &text) { return rowsOf(csvLines(text).lines); }

QList<CsvRow> Importers::readCsv(const QString &text)
{
    const CsvLines read = csvLines(text);
    if (read.openLine > 0)
        throw CsvError(QStringLiteral("The file ends inside a quoted cell that opens on line %1, column %2 \u2014 "
                                      "nothing was imported.")
                           .arg(read.openLine)
                           .arg(read.openColumn));
    return rowsOf(read.lines);
}

std::optional<QString> Importers::decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> Importers::_pick(const CsvRow &row, const QStringList &candidates)
{
    for (const QString &c : candidates)
        for (const QString &h : row.headers)
            if (h.toLower() == c)
                return h;
    for (const QString &c : candidates)
        for (const QString &h : row.headers)
            if (h.toLower().contains(c))
                return h;
    return std::nullopt;
}

// ---- Markdown ----

std::optional<QString> Importers::markdownNote(const QString &title, const QString &content)
{
    const QString body = content.trimmed();
    if (body.isEmpty())
        return std::nullopt;
    const QString first = firstLine(content);
    if (first.startsWith(QLatin1Char('#')) || first.compare(title, Qt::CaseInsensitive) == 0)
        return body;
    return title + QLatin1Char('\n') + body;
}

} // namespace vexo
