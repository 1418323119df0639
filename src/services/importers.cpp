#include "services/importers.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "services/asset_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexo {

namespace {

bool isNoteFile(const QFileInfo &fi)
{
    const QString ext = fi.suffix().toLower();
    return ext == QLatin1String("md") || ext == QLatin1String("markdown") || ext == QLatin1String("txt");
}

// The note files below `dir` in name order. Names beginning with "." are skipped below the
// picked folder only, so a picked folder inside a hidden one still imports; linked folders are
// not followed, so a link back up cannot loop.
void collectNoteFiles(const QString &dir, QStringList &out)
{
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (fi.isDir()) {
            if (!fi.isSymLink())
                collectNoteFiles(fi.filePath(), out);
        } else if (isNoteFile(fi)) {
            out << fi.filePath();
        }
    }
}

std::optional<QString> readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

QString firstLine(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

bool isDoneWord(const QString &cell)
{
    static const QStringList words = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("done"),
                                      QStringLiteral("complete"), QStringLiteral("completed")};
    return words.contains(cell.toLower());
}

QString cellOf(const CsvRow &row, const std::optional<QString> &header)
{
    return header ? row.cell(*header).trimmed() : QString();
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

QCoro::Task<int> Importers::notesFromCsv(QString text)
{
    const QList<CsvRow> rows = parseCsv(text);
    if (rows.isEmpty())
        co_return 0;
    const auto titleCol = _pick(rows.first(), {QStringLiteral("name"), QStringLiteral("title")});
    const auto bodyCol = _pick(rows.first(), {QStringLiteral("body"), QStringLiteral("content"), QStringLiteral("text"),
                                              QStringLiteral("notes")});
    if (!titleCol && !bodyCol)
        co_return 0;
    int made = 0;
    for (const CsvRow &row : rows) {
        QStringList parts;
        for (const QString &part : {cellOf(row, titleCol), cellOf(row, bodyCol)})
            if (!part.isEmpty())
                parts << part;
        if (parts.isEmpty())
            continue;
        Note note;
        note.text = parts.join(QLatin1Char('\n'));
        co_await AppDb::instance().saveNote(note);
        ++made;
    }
    co_return made;
}

QCoro::Task<int> Importers::todosFromCsv(QString text)
{
    const QList<CsvRow> rows = parseCsv(text);
    if (rows.isEmpty())
        co_return 0;
    const auto titleCol =
        _pick(rows.first(), {QStringLiteral("name"), QStringLiteral("task"), QStringLiteral("title")});
    if (!titleCol)
        co_return 0;
    const auto doneCol =
        _pick(rows.first(), {QStringLiteral("done"), QStringLiteral("complete"), QStringLiteral("status")});
    const auto dueCol =
        _pick(rows.first(), {QStringLiteral("due"), QStringLiteral("date"), QStringLiteral("deadline")});
    int made = 0;
    for (const CsvRow &row : rows) {
        const QString title = cellOf(row, titleCol);
        if (title.isEmpty())
            continue;
        Todo todo;
        todo.title = title;
        todo.createdAt = Clock::current();
        if (isDoneWord(cellOf(row, doneCol)))
            todo.completedAt = Clock::current();
        const QString due = cellOf(row, dueCol);
        if (!due.isEmpty())
            todo.dueAt = parseLocalIso(due);
        co_await AppDb::instance().saveTodo(todo);
        ++made;
    }
    co_return made;
}

// ---- Markdown ----

QCoro::Task<int> Importers::notesFromMarkdownFolder(QString folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        co_return 0;
    QStringList files;
    collectNoteFiles(folder, files);
    int made = 0;
    for (const QString &path : files) {
        const std::optional<QString> content = readUtf8(path);
        if (!content)
            continue;
        const QString body = content->trimmed();
        if (body.isEmpty())
            continue;
        const QString title = QFileInfo(path).completeBaseName();
        const QString first = firstLine(*content);
        Note note;
        if (first.startsWith(QLatin1Char('#')) || first.compare(title, Qt::CaseInsensitive) == 0)
            note.text = body;
        else
            note.text = title + QLatin1Char('\n') + body;
        co_await AppDb::instance().saveNote(note);
        ++made;
    }
    co_return made;
}

// ---- inventory photos ----

QString InventoryImporter::imagesDir() { return AppDb::subDir(QStringLiteral("inventory")); }

QString InventoryImporter::importImage(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    try {
        const qint64 micros = Clock::current().toMSecsSinceEpoch() * 1000;
        return copyIntoFolder(imagesDir(), path, micros);
    } catch (...) {
        return {};
    }
}

} // namespace vexo
