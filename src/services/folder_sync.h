// Sync through a shared folder: each installation writes its export document (services/backup.h)
// as "vexo-sync-<device id>.json" into a folder the user shares between devices by other means
// (a cloud drive, Syncthing), and merges every other installation's file from there
// (services/sync_merge.h). Files are written as "<name>.tmp", flushed, and renamed over the old
// file, so no reader sees half a file under the final name; other installations' files are only
// ever read. Exchange files carry no secrets (the export leaves them out).
//
// `status` texts, shown by Settings:
//   "off"                                            nothing has run since start-up
//   "no folder chosen"                               folder_sync_dir absent or empty
//   "folder not found"                               no folder at that path
//   "syncing…"                                       while a sync runs
//   "published — no other device has written here yet"   no other exchange file was found
//   "synced with N device(s)"                        N other files merged
//   "synced with N device(s) — K file(s) could not be read"  some merged, K unreadable
//   "failed: K exchange file(s) could not be read"   others were found, none could be merged
//   "failed: <error>"                                publishing or storing the time failed
// A text that counts files that could not be read ends with ": " and the first refusal for a
// change time when a file was refused for one (it names the table and the record).
//   "paused — this device's data was restored or imported"   sync is paused
//                                                    (services/sync_pause.h): nothing is merged
//                                                    or published, and autoSyncIfEnabled does
//                                                    nothing
// Device and file counts take an "s" unless they are 1.
#pragma once

#include "services/service_status.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class FolderSync : public QObject {
    Q_OBJECT
public:
    static FolderSync &instance();

    // folder_sync_dir as stored (untrimmed), or none.
    QCoro::Task<std::optional<QString>> folder();
    // Stores folder_sync_dir; an empty text stops using the folder.
    QCoro::Task<> setFolder(QString path);
    // Whether folder_sync_auto is "1".
    QCoro::Task<bool> autoSync();
    QCoro::Task<> setAutoSync(bool on);
    // folder_sync_device, made on first use ("linux-" and the current time in microseconds in
    // base 36) and then kept; sync never replaces it.
    QCoro::Task<QString> deviceId();

    // One complete folder sync: merge every other installation's file, each in one transaction,
    // then publish this installation's file and store folder_sync_last. Returns the new status
    // text; never throws.
    QCoro::Task<QString> syncNow();
    // syncNow when autoSync is on, a folder is stored and sync is not paused; everything is
    // dropped but the status.
    QCoro::Task<> autoSyncIfEnabled();
    static QString pausedStatus();

    ServiceStatus status;

private:
    // The one way in for code that checks the exchange files' names apart from a whole sync.
    friend struct FolderSyncProbe;

    FolderSync() = default;

    // ---- the parts of a folder sync ----
    struct Consumed {
        int merged = 0; // other installations' files merged
        int failed = 0; // exchange files that could not be read, decoded or merged
        QString why;    // the first refusal for a change time, if any
    };
    QCoro::Task<Consumed> _consume(QString folder);
    QCoro::Task<> _publish(QString folder); // throws BackupError or the store's error
    static QString _fileFor(const QString &folder, const QString &id);
    static QString _newDeviceId(); // the platform word, "-", microseconds in base 36
};

} // namespace vexo
