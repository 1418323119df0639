// The export document — the one transport format of backup and sync — with the replacing
// import and pre-sync snapshots; folder backups of the database and the asset folders, their
// schedule and retention; restoring a backup and moving the data folder.
//
// A backup is the folder <backup_dir>/VexoPortal-backup-<stamp>-<device> (the device is this
// installation's folder-sync id, so that a backup folder shared by several devices says whose
// each one is; older versions wrote no device, and such names are still read) holding
// "vexo_portal.db" (a VACUUM INTO copy) and the asset folders that exist, whose files unchanged
// since the previous backup (same size, modification times within 1 s) are hard links to that
// backup's files. Each device keeps its ten newest backups (with the older names counted as its
// own); other devices' backups and other folders in backup_dir are never touched.
//
// The export document is one JSON object: {"app": "VexoPortal", "exportedAt": <local ISO time>,
// "tables": {<table>: [<row object>, …], …}} holding every row of every table (settings,
// tombstones and sync_guard included), one member per column, 64-bit integers exact. Settings
// that hold secrets (sync_keys::isSecretKey) never enter it. A reader needs only "tables".
//
// Every failure is thrown as a std::exception whose what() is the text to show the user:
// ops::DocumentError for a document refused as a whole, BackupError for files, SqlError
// for the database. Imports advance only AppDb::changed (never dataChanged or data_rev), so
// views reload and live sync does not start again.
#pragma once

#include "services/service_status.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QTemporaryFile;

namespace vexo {

// A file of backup or sync that could not be read or written.
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A pre-sync snapshot that could not be written; reason() is the cause alone.
class SnapshotError : public BackupError {
public:
    explicit SnapshotError(const QString &reason)
        : BackupError(QStringLiteral("Could not save a pre-sync snapshot: ") + reason), m_reason(reason)
    {
    }
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

class BackupService {
public:
    // ---- folder backups ----
    // Which scheduled check asks: the one at start-up, or a later hourly one.
    enum class Check { atLaunch, hourly };
    // The path of a new backup folder, or none: none when backup_dir is empty or names no
    // existing folder (also with `force`). Without `force` a backup is made only when one is due:
    // backup_freq "launch" at start-up (an hourly check holds it to the daily rule, so the kept
    // backups span days, not hours), "weekly" 156 whole hours after backup_last, anything else
    // 23; and then only when _changedSinceLastBackup. Afterwards backup_last and backup_rev are
    // stored and the old backups pruned in the background. Failures (BackupError, SqlError) are
    // passed on and leave backup_last and backup_rev as they were.
    //
    // A backup is built under "VexoPortal-unfinished-<device>-<stamp>" and renamed once whole.
    // Several devices may share one backup folder, so a device clears away only its own
    // unfinished folders, and another device's once it is more than a day old.
    static QCoro::Task<std::optional<QString>> runIfDue(bool force = false, Check check = Check::atLaunch);
    // The scheduled check: runIfDue 5 seconds after this call (at launch) and then once an hour
    // (hourly) for the life of the process, so a copy that stays open for weeks still makes its
    // daily backups; a check is skipped while the previous one still runs, and a failure is
    // written to the error log. Called once at start-up; a second call does nothing until
    // stopSchedule.
    static void startSchedule(std::chrono::milliseconds first = std::chrono::seconds(5),
                              std::chrono::milliseconds every = std::chrono::hours(1));
    static void stopSchedule();
    // The outcome of the last runIfDue, for Settings: "off" (no backup folder chosen), "folder
    // not found", "no backup due", "backing up…", "backed up to <folder>", "failed: <error>".
    static ServiceStatus &status();

    // ---- restore and moving the data folder ----
    // Copies a backup folder over the data folder. Before anything changes: `folder` must hold
    // "vexo_portal.db" (noDatabaseMessage), must not be the data folder (dataFolderMessage), the
    // next start must open this data folder (no move or reset of the location waits for it:
    // restartFirstMessage), and
    // its database must open read-only as a VeXo Portal database that passes its integrity check
    // and is not from a newer version; then a safety copy of the live database is written to
    // <data folder>/pre-restore-<stamp>.db (when that fails nothing is restored; the three
    // newest safety copies are kept). The database
    // file is then replaced (AppDb::replaceFile) and the asset folders copied over the data
    // folder's (files the backup lacks stay); the backup's files take the time of the restore,
    // so that they count as newer than any copy the other device holds. The restored database
    // keeps this device's identity: every setting no import takes (sync_keys::keptByEveryImport:
    // device and folder-sync ids, sync host, pairing, backup folder, every device-local key)
    // keeps this device's value or absence, whoever made the backup; it arrives with sync paused
    // (services/sync_pause.h). The caller ends the process afterwards.
    static QCoro::Task<> restoreFrom(QString folder);
    // Copies the database and the asset folders into a new data folder and points
    // data_location.txt at it; returns the folder used: `folder` itself when its name is
    // "vexoportal" in any case, else its sub-folder "VexoPortal". Refused before anything is
    // written when that is the data folder (dataFolderMessage) or already holds "vexo_portal.db"
    // (existingDatabaseMessage). From the start of the copy the store refuses writes
    // (movingMessage, then pausedMessage once the copy is in place) until the process restarts;
    // when the move fails they are allowed again, the copied database is removed and
    // data_location.txt is left as it was.
    static QCoro::Task<QString> migrateTo(QString folder);
    // Deletes data_location.txt, so the next start uses the default data folder. Never fails.
    static void resetLocation();
    // The data folder the next start opens (data_location.txt read now, as the store reads it).
    static QString dataFolderAtNextStart();
    // Recursive copy: nothing when `from` does not exist; files are copied (replacing, keeping
    // their modification time), folders recursed into, links skipped, and `to` itself is never
    // entered when it lies inside `from`. Throws BackupError.
    static void copyDirSync(const QString &from, const QString &to);
    // The ten asset sub-folders of the data folder, in the order every copy uses.
    static const QStringList &assetFolders();

    static QString noDatabaseMessage();       // "No vexo_portal.db found in that folder — …"
    static QString dataFolderMessage();       // "That is the data folder in use — …"
    static QString existingDatabaseMessage(); // "That folder already holds a VeXo Portal database — …"
    static QString restartFirstMessage();     // "The data folder was moved — restart … first, …"
    static QString movingMessage();           // "The data folder is being moved — restart …"
    static QString pausedMessage();           // "The data folder was moved — editing is paused …"

    // ---- the export document ----
    // The whole database as compact UTF-8 JSON, read and encoded on the store's worker.
    static QCoro::Task<QByteArray> exportString();
    // The same document written, as it is read, into a temporary file in the data folder (removed
    // with the returned object): what a sync sends, without the whole store in memory.
    static QCoro::Task<std::shared_ptr<QTemporaryFile>> exportTempFile();
    // Replaces every local table the document holds (tables it lacks keep their rows, an empty
    // array empties one, unknown tables are ignored); returns the number of rows inserted. One
    // transaction: on any failure nothing changes. No document steers this device: its secrets,
    // service addresses, sync, backup and folder-sync settings and every other device-local key
    // keep their values or their absence (sync_keys::keptByEveryImport). Decoded off the UI
    // thread. Throws the decoder's error, "Not a VeXo Portal export file." without a "tables"
    // object or with a member that is not a list of row objects, and the newer-version text
    // (ops::newerVersionMessage) when a row has a column this database lacks.
    static QCoro::Task<int> importString(QByteArray text);
    // The import of sync (a pull, a received push): once the document passed its checks, a
    // pre-sync snapshot, then importString. When the snapshot cannot be written nothing is
    // imported: "Could not save a pre-sync snapshot: <error>".
    static QCoro::Task<int> importSynced(QByteArray text);
    // Writes the document to `path` (UTF-8, replacing the file only once fully written) and
    // returns the number of rows it holds.
    static QCoro::Task<qint64> exportJson(QString path);
    // Reads the file at `path` and imports it like importString, after a pre-sync snapshot
    // taken once the document passed its checks (whatever the backup settings; when it fails
    // nothing is imported). Sync is paused from
    // before the import (services/sync_pause.h), so the paired device cannot undo it.
    static QCoro::Task<int> importJson(QString path);

    // ---- pre-sync snapshots ----
    // The export document in <data folder>/presync/pre-sync-<stamp><seconds>[-<n>].json: every
    // snapshot has a name of its own (the n-th of one second is numbered), so none replaces
    // another. Kept: the 3 newest, and the ways back after a loss: of the snapshots that hold
    // more records than every later one (the count in a hidden ".<name>.rows" beside each), the
    // 4 newest and the oldest, which holds the most. So a way back outlasts any burst of merges
    // after a loss, on at most eight files. Never fails: a sync goes on without its snapshot.
    static QCoro::Task<> preSyncSnapshot();
    // The same, but throws SnapshotError ("Could not save a pre-sync snapshot: <error>");
    // returns the file's path.
    static QCoro::Task<QString> writePreSyncSnapshot();
    static QString snapshotDir(); // <data folder>/presync (not created)

    // "2026-03-05_0907": local year-month-day, "_", hour and minute; equal within one minute.
    static QString _stamp(const QDateTime &time);

    // Decodes a document and returns its "tables" object; throws the decoder's error, or
    // ops::DocumentError with `missingTables` when there is no "tables" object. Runs on the
    // calling thread; decodeOffThread runs it on the thread pool.
    static QJsonObject decodeTables(const QByteArray &text, const QString &missingTables);
    static QCoro::Task<QJsonObject> decodeOffThread(QByteArray text, QString missingTables);

    // A file's whole contents; none when it cannot be opened or read to the end. Blocking: run
    // it off the interface thread.
    static std::optional<QByteArray> readWhole(const QString &path);

private:
    // The one way in for code that waits on the backup's background work or counts its checks.
    friend struct BackupServiceProbe;

    static QCoro::Task<int> replaceFrom(QByteArray text, bool snapshotFirst);
    static QCoro::Task<std::optional<QString>> backUp(bool force, Check check);

    // ---- the parts of a backup ----
    static QCoro::Task<bool> _changedSinceLastBackup();
    // The newest backup of `device` in `dir` (one whose name names no device counts as its own)
    // other than `exclude`; none when there is none or the listing fails.
    static std::optional<QString> _newestBackup(const QString &dir, const QString &exclude, const QString &device);
    // Deletes every backup of `device` in `dir` (one whose name names no device counts as its
    // own) after its ten newest by name; errors are ignored.
    static void _prune(const QString &dir, const QString &device);
    // Deletes the safety copies pre-restore-<stamp>[-<n>].db of `dataDir` after the three newest,
    // and the pieces of copies cut off before they were whole; errors are ignored.
    static void _pruneSafetyCopies(const QString &dataDir);
    // Waits until the pruning started by runIfDue has finished.
    static void _waitForPruning();
    // Scheduled checks finished since the process started.
    static int _scheduledChecks();
};

} // namespace vexo
