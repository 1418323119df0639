// The export document — the one transport format of backup and sync — with the replacing
// import and pre-sync snapshots; and the scheduled backups of the database and the asset
// folders (not built yet: the check finds nothing due and the status stays "off").
//
// The export document is one JSON object: {"app": "VexoPortal", "exportedAt": <local ISO time>,
// "tables": {<table>: [<row object>, …], …}} holding every row of every table (settings,
// tombstones and sync_guard included), one member per column, 64-bit integers exact. Settings
// that hold secrets (sync_keys::isSecretKey) never enter it. A reader needs only "tables".
//
// Every failure is thrown as a std::exception whose what() is the text to show the user:
// sync_ops::DocumentError for a document refused as a whole, BackupError for files, SqlError
// for the database. Imports advance only AppDb::changed (never dataChanged or data_rev), so
// views reload and live sync does not start again.
#pragma once

#include "services/service_status.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace vexo {

// A file of backup or sync that could not be read or written.
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class BackupService {
public:
    // ---- scheduled backups ----
    // The path of a new backup folder, or none. Without `force` only when one is due and the
    // data changed since the last backup. Failures are not caught here.
    static QCoro::Task<std::optional<QString>> runIfDue(bool force = false);
    static ServiceStatus &status();

    // ---- the export document ----
    // The whole database as compact UTF-8 JSON, read and encoded on the store's worker.
    static QCoro::Task<QByteArray> exportString();
    // Replaces every local table the document holds (tables it lacks keep their rows, an empty
    // array empties one, unknown tables are ignored); returns the number of rows inserted. One
    // transaction: on any failure nothing changes. This device's secrets, service addresses and
    // folder-sync settings are kept (sync_keys::keptByEveryImport). Decoded off the UI thread.
    // Throws the decoder's error, "Not a VeXo Portal export file." without a "tables" object,
    // and the newer-version text (sync_ops::newerVersionMessage) when a row has a column this
    // database lacks.
    static QCoro::Task<int> importString(QByteArray text);
    // The import of sync: a pre-sync snapshot, then importString keeping also the 20
    // syncLocalKeys (sync_keys::keptBySyncImport). When the snapshot cannot be written nothing is
    // imported: "Could not save a pre-sync snapshot: <error>".
    static QCoro::Task<int> importSynced(QByteArray text);
    // Writes the document to `path` (UTF-8, replacing the file only once fully written) and
    // returns the number of rows it holds.
    static QCoro::Task<qint64> exportJson(QString path);
    // Reads the file at `path` and imports it like importString, after a pre-sync snapshot
    // (whatever the backup settings; when it fails nothing is imported). The file's settings
    // replace this device's, syncLocalKeys included.
    static QCoro::Task<int> importJson(QString path);

    // ---- pre-sync snapshots ----
    // The export document in <data folder>/presync/pre-sync-<stamp>.json; the 3 newest files
    // are kept. Never fails: a sync goes on without its snapshot.
    static QCoro::Task<> preSyncSnapshot();
    // The same, but throws BackupError ("Could not save a pre-sync snapshot: <error>"); returns
    // the file's path.
    static QCoro::Task<QString> writePreSyncSnapshot();
    static QString snapshotDir(); // <data folder>/presync (not created)

    // "2026-03-05_0907": local year-month-day, "_", hour and minute; equal within one minute.
    static QString _stamp(const QDateTime &time);

    // Decodes a document and returns its "tables" object; throws the decoder's error, or
    // sync_ops::DocumentError with `missingTables` when there is no "tables" object. Runs on the
    // calling thread; decodeOffThread runs it on the thread pool.
    static QJsonObject decodeTables(const QByteArray &text, const QString &missingTables);
    static QCoro::Task<QJsonObject> decodeOffThread(QByteArray text, QString missingTables);

private:
    static QCoro::Task<int> replaceFrom(QByteArray text, bool syncImport);
};

} // namespace vexo
