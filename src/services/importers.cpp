/*
 * Builds notes and to-dos from CSV text or a folder of text files, and copies a picked photo into
 * the inventory folder. The CSV imports parse the whole text, choose columns by its header row and
 * gather the records in memory; the folder import lists its files first, then reads, decodes and
 * shapes them one by one. Saving comes last, in one call, so a text readCsv refuses throws before
 * anything is stored. The counts of records made come from what the save returns.
 */
#include "services/importers.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/note_ops.h"
#include "core/ops/todo_ops.h"
#include "services/asset_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexo {

namespace {

bool isNoteFile(const QFileInfo &fi)
{
    // Only what follows the last dot counts: "plan.v2.MD" gives "md", while a name without a dot
    // gives "" and is refused.
    const QString ext = fi.suffix().toLower();
    return ext == QLatin1String("md") || ext == QLatin1String("markdown") || ext == QLatin1String("txt");
}

// The note files below `dir` in name order. Names beginning with "." are skipped below the
// picked folder only, so a picked folder inside a hidden one still imports; linked folders are
// not followed, so a link back up cannot loop.
void collectNoteFiles(const QString &dir, QStringList &out)
{
    // Hidden lists entries the platform itself marks as hidden; the name test in the loop then
    // decides alone what is skipped.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (fi.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (fi.isDir()) {
            // isDir() follows links, so a linked folder ends here, while a linked file reaches the
            // branch below and is read like any other.
            if (!fi.isSymLink())
                collectNoteFiles(fi.filePath(), out);
        } else if (isNoteFile(fi)) {
            out << fi.filePath();
        }
    }
}

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // readAll() returns what it got before a failure, so error() is needed to tell a cut-off file
    // from a whole or empty one.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool isDoneWord(const QString &cell)
{
    static const QStringList words = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("done"),
                                      QStringLiteral("complete"), QStringLiteral("completed")};
    // The whole cell must match: "Done" counts, "not done" does not.
    return words.contains(cell.toLower());
}

QString cellOf(const CsvRow &row, const std::optional<QString> &header)
{
    // A column that was not found reads as an empty cell, so callers need one test for both.
    return header ? row.cell(*header).trimmed() : QString();
}

} // namespace

// ---- CSV ----

QCoro::Task<int> Importers::notesFromCsv(QString text)
{
    const QList<CsvRow> rows = readCsv(text);
    if (rows.isEmpty())
        co_return 0;
    // Every row carries the same headers, so the first speaks for all. Whole matches go before
    // partial ones: with "Filename" and "Title", "title" wins although "name" is the earlier
    // candidate.
    const auto titleCol = _pick(rows.first(), {QStringLiteral("name"), QStringLiteral("title")});
    const auto bodyCol = _pick(rows.first(), {QStringLiteral("body"), QStringLiteral("content"), QStringLiteral("text"),
                                              QStringLiteral("notes")}); // lint: not a table (file column)
    if (!titleCol && !bodyCol)
        co_return 0;
    QList<Note> notes;
    for (const CsvRow &row : rows) {
        QStringList parts;
        // Empty cells are left out before joining, so a row with only a body starts with it and
        // not with a blank line.
        for (const QString &part : {cellOf(row, titleCol), cellOf(row, bodyCol)})
            if (!part.isEmpty())
                parts << part;
        if (parts.isEmpty())
            continue;
        Note note;
        note.text = parts.join(QLatin1Char('\n'));
        notes.append(note);
    }
    // One transaction: a file imports whole or not at all.
    co_return int((co_await ops::saveNotes(AppDb::instance(), notes)).size());
}

QCoro::Task<int> Importers::todosFromCsv(QString text)
{
    const QList<CsvRow> rows = readCsv(text);
    if (rows.isEmpty())
        co_return 0;
    const auto titleCol =
        _pick(rows.first(), {QStringLiteral("name"), QStringLiteral("task"), QStringLiteral("title")});
    if (!titleCol)
        co_return 0;
    // This column and the due one are optional; without them a to-do is simply open and has no
    // date read.
    const auto doneCol =
        _pick(rows.first(), {QStringLiteral("done"), QStringLiteral("complete"), QStringLiteral("status")});
    // The order decides between partial matches: with "Created date" and "Due date", "due" is
    // tried first and finds the second.
    const auto dueCol =
        _pick(rows.first(), {QStringLiteral("due"), QStringLiteral("date"), QStringLiteral("deadline")});
    QList<Todo> todos;
    for (const CsvRow &row : rows) {
        const QString title = cellOf(row, titleCol);
        if (title.isEmpty())
            continue;
        Todo todo;
        todo.title = title;
        todo.createdAt = Clock::current();
        // The cell says only that the task is done, so the time of the import stands in as its
        // completion time.
        if (isDoneWord(cellOf(row, doneCol)))
            todo.completedAt = Clock::current();
        const QString due = cellOf(row, dueCol);
        if (!due.isEmpty())
            todo.dueAt = parseLocalIso(due);
        todos.append(todo);
    }
    co_return int((co_await ops::saveTodos(AppDb::instance(), todos)).size());
}

// ---- Markdown ----

QCoro::Task<Importers::FolderImport> Importers::notesFromMarkdownFolder(QString folder)
{
    FolderImport result;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        co_return result;
    QStringList files;
    collectNoteFiles(folder, files);
    QList<Note> notes;
    for (const QString &path : files) {
        // A file that fails is counted and passed over; the rest still import.
        const std::optional<QByteArray> bytes = readBytes(path);
        if (!bytes) {
            ++result.unreadable;
            continue;
        }
        // Text in another encoding would turn into replacement marks for good.
        const std::optional<QString> content = decodeUtf8(*bytes);
        if (!content) {
            ++result.notUtf8;
            continue;
        }
        // completeBaseName() drops the last suffix only: "v1.2 plan.md" is titled "v1.2 plan". A
        // blank file gives no note and enters neither skip count.
        const std::optional<QString> text = markdownNote(QFileInfo(path).completeBaseName(), *content);
        if (!text)
            continue;
        Note note;
        note.text = *text;
        notes.append(note);
    }
    result.made = int((co_await ops::saveNotes(AppDb::instance(), notes)).size());
    co_return result;
}

// ---- inventory photos ----

QString InventoryImporter::imagesDir()
{
    return AppDb::subDir(QStringLiteral("inventory")); // lint: not a table (folder)
}

QString InventoryImporter::importImage(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    try {
        // Milliseconds scaled up, so the last three digits are 0 and copies made within one
        // millisecond share a prefix.
        const qint64 micros = Clock::current().toMSecsSinceEpoch() * 1000;
        return copyIntoFolder(imagesDir(), path, micros);
    } catch (...) {
        return {};
    }
}

} // namespace vexo
