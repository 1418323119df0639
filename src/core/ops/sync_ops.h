// The SQL of backup and sync: writing the export document from the tables, replacing tables
// from a document, and merging another installation's document record by record. The
// statements (ops::detail) run inside a job on the store's worker that the services open, since
// one job also streams a file or holds the store for a restore; the services decode, encode
// files and advance the counters.
#pragma once

#include "core/sqlite.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace vexo::ops {

// A document refused as a whole; message() is the text for the user. A SqlError so that it
// keeps its type through the store's futures.
class DocumentError : public SqlError {
public:
    using SqlError::SqlError;
    void raise() const override { throw *this; }
    DocumentError *clone() const override { return new DocumentError(*this); }
};

// A document refused for a change time it carries; message() names the table and the record.
class StampError : public DocumentError {
public:
    using DocumentError::DocumentError;
    void raise() const override { throw *this; }
    StampError *clone() const override { return new StampError(*this); }
};

QString notAnExportFileMessage(); // replacing import: no "tables" object
QString notAnExportMessage();     // merge: no "tables" object
QString newerVersionMessage();    // replacing import: a row has a column this database lacks
// A document refused whole because the member `table` of its "tables" is not an array of row
// objects: `refusal` (one of the two texts above) with the table named.
QString malformedMessage(const QString &refusal, const QString &table);

// Answers whether a settings key is handled apart (left out of an export, or kept with this
// device's value by an import or a merge).
using KeyFilter = std::function<bool(const QString &key)>;

// ---- change times ----

// The latest change time a document may bring now: this device's clock (UTC, as the triggers
// stamp) a day ahead, for two devices' clocks that disagree.
QDateTime latestAcceptedStamp();
// Refuses a document that neither the merge nor the replacing import takes: a member of
// `tables` that is not a list of row objects (DocumentError, malformedMessage with `refusal`),
// or a synced row, tombstone or setting (one `keepLocal` does not keep) whose change time is
// not a time or lies after `latest`, which would win every later merge (StampError, naming the
// table and the record). An absent, null or empty time is let through: it loses every comparison.
// The merge and the import check this themselves; a caller checks first to write nothing (a
// snapshot) for a document that will be refused.
void checkDocument(const QJsonObject &tables, const QString &refusal, const KeyFilter &keepLocal,
                   const QDateTime &latest);
// What settling change times set: how many rows, and the change names of what they lie in (the
// table, "settings/<key>" for a setting), for the store's change notice.
struct SettledStamps {
    int rows = 0;
    QStringList tables;
};
// Sets this database's change times that lie after `latest` (a clock that was set ahead, an
// older version that took such times from a document) to now, so that its documents are not
// refused and later edits elsewhere win again. One transaction.
namespace detail {
SettledStamps settleFutureStamps(Sql &sql, const QDateTime &latest);
} // namespace detail

// ---- export ----

// Takes the document a piece at a time; answers false to stop (a write that failed).
using DocumentSink = std::function<bool(QByteArrayView piece)>;

namespace detail {
// The export document of the whole database as compact UTF-8 JSON: "app", "exportedAt", then
// "tables" with every table in the order the database lists them, each an array of row
// objects. Settings rows whose key `omitSetting` accepts are left out. Integers are written
// exactly; `rowCount` (optional) receives the number of rows written.
QByteArray exportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting,
                          qint64 *rowCount = nullptr);
// The same document handed to `sink` in pieces of about a mebibyte, so that a file receives it
// without the whole of it in memory. Answers false when the sink stopped it.
bool writeExportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting, const DocumentSink &sink,
                         qint64 *rowCount = nullptr);
// The records the export document holds: its rows but those of tombstones, settings and
// sync_guard, so that a deletion, which adds a tombstone, never counts as much as the record.
qint64 recordCount(Sql &sql);
} // namespace detail

// ---- replacing import ----

// Replaces every local table that `tables` names (sync_guard excepted) with the document's
// rows and returns the number of rows inserted. One transaction with a sync_guard row, so the
// rows keep their uid and updatedAt and deletions leave no tombstones; on any failure nothing
// changes and sync_guard is empty. A row that cannot be inserted (a constraint) is skipped.
// Settings for which `keepLocal` answers true keep this device's row, or its absence; a
// settings row without a key is left out. Throws DocumentError before writing when a member of
// `tables` is not an array of objects (malformedMessage) or a row has a column the local table
// lacks (newerVersionMessage), or carries a change time checkDocument refuses.
namespace detail {
int replaceTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal,
                  const QDateTime &latest = latestAcceptedStamp());
} // namespace detail

// ---- merge ----

struct MergeCounts {
    int changes = 0;   // rows deleted by tombstones, inserted, updated; settings written
    int newerRows = 0; // rows that carried members this database lacks: merged without them
    // The change names of what the merge wrote, each once: the tables (tombstones too), and
    // "settings/<key>" for each setting; empty when it changed nothing.
    QStringList tables;
};

// Folds another installation's tables into this database by `uid` and `updatedAt` (see
// SyncMerge in services/sync_merge.h for the rules). One transaction with a sync_guard row: a
// row that cannot be written is skipped, any other failure rolls everything back and leaves
// sync_guard empty. Settings for which `keepLocal` answers true are never written. Throws
// DocumentError with malformedMessage(notAnExportMessage()) before writing when a member of
// `tables` is not an array of objects.
// Change times are checked first (checkDocument with `latest`), and this database's own that lie
// after it are settled to now inside the merge.
namespace detail {
MergeCounts mergeTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal,
                        const QDateTime &latest = latestAcceptedStamp());
} // namespace detail

// The settings rows (key, value) of the database file at `path` whose key `pick` accepts, read
// through a read-only connection of its own (the store may hold the file open). Throws SqlError.
QList<std::pair<QString, QString>> readSettingsFromFile(const QString &path, const KeyFilter &pick);
// Writes settings rows into the database file at `path`, which the store does not hold open (a
// restore's staged copy), in one transaction, after deleting the file's rows whose key
// `dropFirst` accepts. Throws SqlError.
void writeSettingsToFile(const QString &path, const QList<std::pair<QString, QString>> &rows,
                         const KeyFilter &dropFirst = {});

// The merge's constant tables.
const QStringList &parentTables(); // merged first, in this order
struct Link {
    QString table;
    QString column;
    QString parent;
    bool nullable; // cleared when the parent cannot be found; otherwise the row is skipped
};
const QList<Link> &foreignKeyMap(); // the 16 links between synced tables
// Id columns outside the link map that still point at rows of another synced table; they are
// translated the same way (required). An attachment's owner depends on its entityType and is
// handled apart: ownerTableOf gives the table, or an empty text for an unknown type.
const QList<Link> &extraLinks();
QString ownerTableOf(const QString &entityType);
const QStringList &attachmentOwnerTypes(); // the entityTypes ownerTableOf knows

} // namespace vexo::ops
