// The assistant's read access to the user's data, answered as plain text for the model: a filter
// and runner for free SELECTs, the columns behind the data sections, an overview of counts and
// headline figures, a free-text search over every section and a project look-up by name.
//
// Everything runs on the store's reader (core/store_reader.h), a read-only connection on a thread
// of its own, so a slow query never holds up the store's worker or the interface. The assistant
// may read there only the tables of the 19 data sections and fin_profiles (every other table,
// every write and every pragma but table_info is refused); a statement is stopped after
// kTimeLimit, at most kFetchedRows rows are stepped through, and one value may hold at most
// kValueLimit bytes. The model's own statements (query_data) are the one SQL text outside the
// core: select() refuses anything but one SELECT before it runs.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// A row of the projects table as findProjects gives it.
struct PortalProject {
    qint64 id = 0;
    QString name;
    QString status;

    friend bool operator==(const PortalProject &, const PortalProject &) = default;
};

class PortalQuery {
public:
    static constexpr int kShownRows = 60;
    static constexpr int kCellLength = 60;
    static constexpr int kSearchHits = 5;
    static constexpr int kTitleLength = 120;
    static constexpr int kFetchedRows = 10000;
    static constexpr int kValueLimit = 1 << 20;
    static constexpr std::chrono::milliseconds kTimeLimit = std::chrono::seconds(5);

    // Closes the reader's connection (after a statement that is running); the next call opens a
    // new one.
    static void reset();

    // The sentence that refuses a statement before it runs, or none when it may run.
    static std::optional<QString> refuse(const QString &sql);
    // The rows of one read-only statement as a table of at most kShownRows lines, or the
    // sentence that refuses or reports it. Throws only when the connection cannot open.
    static QCoro::Task<QString> select(QString sql);
    // One cell of that table: one line, at most kCellLength units and "…".
    static QString _cell(const QVariant &value);

    // The columns of one data section's table (a non-blank name), or of all 19 with the joins.
    static QCoro::Task<QString> describe(std::optional<QString> section = std::nullopt);
    static QCoro::Task<QString> overview();
    // Up to kSearchHits rows per data section whose search columns contain `query`.
    static QCoro::Task<QString> searchAll(QString query);
    // Projects by name: exact, else prefix, else contained, ignoring case; in the projects'
    // order. Empty for a blank name or no match.
    static QCoro::Task<QList<PortalProject>> findProjects(QString name);
};

} // namespace vexo
