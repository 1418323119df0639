#include "services/importers.h"

// The text side of the importers, apart from the store so that it can be fuzzed on its own.
namespace vexo {

namespace {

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
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QList<CsvRow> Importers::parseCsv(const QString &input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    QString current;
    bool quoted = false;
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\n') && !quoted) {
            lines << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines << current;
    if (lines.isEmpty())
        return {};

    QStringList headers = splitCsvLine(lines.first());
    for (QString &h : headers)
        h = h.trimmed();
    QList<CsvRow> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const QStringList fields = splitCsvLine(lines.at(i));
        CsvRow row;
        row.headers = headers;
        for (qsizetype h = 0; h < headers.size(); ++h)
            row.cells.insert(headers.at(h), h < fields.size() ? fields.at(h).trimmed() : QString());
        rows << row;
    }
    return rows;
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
