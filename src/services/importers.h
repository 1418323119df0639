// Importers of notes and to-dos from other tools, and the copy of a picked inventory photo.
// Imported records are always added; nothing is matched or replaced.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace vexo {

// One data line of a CSV file: cells by trimmed header name, with the headers of the first
// line in their order (of two equal headers the later one's cell wins).
struct CsvRow {
    QStringList headers;
    QHash<QString, QString> cells;
    QString cell(const QString &header) const { return cells.value(header); }
};

// A CSV text that cannot be read whole; what() says why, and nothing of it was imported.
class CsvError : public std::runtime_error {
public:
    explicit CsvError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class Importers {
public:
    struct FolderImport {
        int made = 0;
        int notUtf8 = 0;    // files skipped: not strict UTF-8 text
        int unreadable = 0; // files skipped: could not be read
    };
    // One note per .md, .markdown or .txt file (any case) below `folder`, recursively; files and
    // folders whose name begins with "." below `folder` and blank files are skipped, and so are
    // files that cannot be read or are not strict UTF-8 (counted). The note is the file's text,
    // headed by the file name unless its first line is a "#" heading or already the name.
    // Nothing for a missing folder.
    static QCoro::Task<FolderImport> notesFromMarkdownFolder(QString folder);
    // Notes from the columns "name"/"title" and "body"/"content"/"text"/"notes"; 0 when neither
    // is found. Throws CsvError (and imports nothing) for a text readCsv refuses.
    static QCoro::Task<int> notesFromCsv(QString text);
    // To-dos from the columns "name"/"task"/"title" (required), "done"/"complete"/"status" and
    // "due"/"date"/"deadline"; 0 when no title column is found. Throws CsvError like notesFromCsv.
    static QCoro::Task<int> todosFromCsv(QString text);

    // Lenient CSV as RFC 4180 reads it: a quote opens a quoted cell only as the cell's first
    // character (elsewhere it is an ordinary character, as an inch mark); quoted cells may hold
    // commas, line breaks and "" for one quote; blank lines are ignored. An empty list for a
    // text without lines.
    static QList<CsvRow> parseCsv(const QString &text);
    // parseCsv for an import: a text that ends inside a quoted cell is refused whole (CsvError,
    // naming the line and column where that quote opened), since everything after the quote
    // would land in one cell.
    static QList<CsvRow> readCsv(const QString &text);
    // The text of strict UTF-8 bytes (a leading byte-order mark dropped); none for anything else.
    static std::optional<QString> decodeUtf8(const QByteArray &bytes);
    static QStringList splitCsvLine(const QString &line);
    // The header of the first row for the first candidate equal to a header (ignoring case),
    // else for the first candidate a header contains; none when nothing matches.
    static std::optional<QString> _pick(const CsvRow &row, const QStringList &candidates);
    // The note made from one Markdown or text file: its trimmed text, headed by `title` (the
    // file's base name) unless the first line is a "#" heading or already the title; none for a
    // blank file.
    static std::optional<QString> markdownNote(const QString &title, const QString &content);
};

class InventoryImporter {
public:
    // Copies the picked photo into the inventory folder as "<µs since the epoch>_<file name>"
    // (a counter is added when that name is taken; nothing is overwritten) and returns the
    // copy's full path, or "" when the file does not exist or the copy fails.
    static QString importImage(const QString &path);
    static QString imagesDir(); // created when missing
};

} // namespace vexo
