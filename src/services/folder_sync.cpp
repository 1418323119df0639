/*
 * Synchronises devices through a shared folder in which each one writes a single file, named after
 * its device id, and reads those of the others. syncNow() checks the settings, merges the foreign
 * files through _consume() and then writes this device's whole store through _publish(). Merging
 * comes first so that the published document already holds what was just taken in. The outcome is
 * a line of text, both returned and placed in `status`; failures are reported there and not
 * thrown. autoSyncIfEnabled() is the silent way in for automatic runs.
 */
#include "services/folder_sync.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/sync_ops.h"
#include "core/settings/setting_store.h"
#include "services/backup.h"
#include "services/backup_shared.h"
#include "services/sync_keys.h"
#include "services/sync_merge.h"
#include "services/sync_pause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <qcoro/qcorofuture.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vexo {

namespace {

// _fileFor() builds names from this prefix and suffix and _consume() recognises them by the same
// two, so devices using different values would not see each other's files.
const QString &filePrefix()
{
    static const QString p = QStringLiteral("vexo-sync-");
    return p;
}

const QString &fileSuffix()
{
    static const QString s = QStringLiteral(".json");
    return s;
}

// "1 device", "2 devices".
QString counted(qint64 n, const QString &word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(word, n == 1 ? QString() : QStringLiteral("s"));
}

// The platform word of the device id; nothing reads it back.
QString platformWord()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

// Writes `bytes` to `path` + ".tmp", flushes it to disk, then renames it over `path` (an atomic
// replace, so readers see the old file or the new one). Returns an error text, empty on success.
QString writeExchangeFile(const QString &path, const std::function<bool(QFile &)> &fill)
{
    // The name ends in ".tmp", not ".json", so a device listing the folder in the meantime does
    // not take the unfinished file for an exchange file.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile out(tmp);
    // Each failure from here on goes through this, which removes the temporary file and leaves the
    // previous exchange file as it was.
    auto fail = [&](const QString &why) {
        out.close();
        QFile::remove(tmp);
        return QStringLiteral("could not write %1: %2").arg(QDir::toNativeSeparators(path), why);
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(out.errorString());
    if (!fill(out) || !out.flush())
        return fail(out.errorString());
#ifdef Q_OS_UNIX
    // flush() only hands the data to the system. Without the sync, a crash soon after the rename
    // could leave the new name on a file whose content never reached the disk. The error text is
    // built before fail() closes and removes, which could change errno.
    if (::fsync(out.handle()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
#endif
    out.close();
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(tmp).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec)
        return fail(QString::fromLocal8Bit(ec.message().c_str()));
    return {};
}

} // namespace

QString FolderSync::pausedStatus()
{
    return QStringLiteral("paused \u2014 this device's data was restored or imported");
}

FolderSync &FolderSync::instance()
{
    static FolderSync s;
    return s;
}

QCoro::Task<std::optional<QString>> FolderSync::folder()
{
    co_return co_await settings::find(sync_keys::kFolderSyncDir);
}

QCoro::Task<> FolderSync::setFolder(QString path) { co_await settings::set(sync_keys::kFolderSyncDir, path); }

QCoro::Task<bool> FolderSync::autoSync() { co_return co_await settings::get(sync_keys::kFolderSyncAuto); }

QCoro::Task<> FolderSync::setAutoSync(bool on) { co_await settings::set(sync_keys::kFolderSyncAuto, on); }

QString FolderSync::_newDeviceId()
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    // Microseconds since the epoch in base 36, which keeps the id short: 1296 would be written
    // "100".
    return platformWord() + QLatin1Char('-') + QString::number(qint64(micros.count()), 36);
}

QCoro::Task<QString> FolderSync::deviceId()
{
    const QString stored = co_await settings::get(sync_keys::kFolderSyncDevice);
    // The id is made once and then kept, because it names this device's file. Under a new id,
    // _consume() would take the old file for that of another device.
    if (!stored.isEmpty())
        co_return stored;
    const QString id = _newDeviceId();
    co_await settings::set(sync_keys::kFolderSyncDevice, id);
    co_return id;
}

QString FolderSync::_fileFor(const QString &folder, const QString &id)
{
    return QDir(folder).filePath(filePrefix() + id + fileSuffix());
}

QCoro::Task<FolderSync::Consumed> FolderSync::_consume(QString folder)
{
    Consumed out;
    // The file name alone is compared below, so the way the folder path is written does not
    // matter. Merging our own file would only bring back our own data and count as another device.
    const QString own = QFileInfo(_fileFor(folder, co_await deviceId())).fileName();
    if (!QFileInfo(folder).isDir())
        co_return out;
    QStringList files;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = fi.fileName();
        if (name.startsWith(filePrefix()) && name.endsWith(fileSuffix()) && name != own)
            files << fi.filePath();
    }
    // A fixed order, so the files are merged in the same sequence whatever order the folder lists
    // them in.
    std::sort(files.begin(), files.end());
    for (const QString &path : files) {
        // Read on a pool thread, so a slow or networked folder does not block the thread that
        // awaits it.
        auto reading = QtConcurrent::run([path] { return BackupService::readWhole(path); });
        const std::optional<QByteArray> text = co_await reading;
        bool merged = false;
        if (text) {
            // The try is per file, so one that is refused does not keep the others from being
            // merged.
            try {
                co_await SyncMerge::mergeText(*text);
                merged = true;
            } catch (const ops::StampError &e) {
                // refused for a change time: counted below, and the first such reason shown
                if (out.why.isEmpty())
                    out.why = QString::fromUtf8(e.what());
            } catch (const std::exception &) {
                // damaged, half copied by the file-sync tool, or not an export: counted below
            }
        }
        // A file counts once, as merged or as failed; one that could not be read has no text and
        // lands in failed.
        ++(merged ? out.merged : out.failed);
    }
    co_return out;
}

QCoro::Task<> FolderSync::_publish(QString folder)
{
    const QString path = _fileFor(folder, co_await deviceId());
    // Written as it is read, on the store's worker: a large store's document never sits in memory.
    const QString at = localIso(Clock::current());
    // Path and time are captured by value, as the job runs on another thread. The error comes back
    // as text and is thrown below, where syncNow() turns it into a "failed" result.
    auto writing = AppDb::instance().run([path, at](Sql &sql) {
        return writeExchangeFile(path, [&](QFile &out) { return backup_shared::writeDocumentTo(sql, at, out); });
    });
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw BackupError(failure);
}

QCoro::Task<QString> FolderSync::syncNow()
{
    QString result;
    try {
        const std::optional<QString> dir = co_await folder();
        if (!dir || dir->isEmpty()) {
            result = QStringLiteral("no folder chosen");
        } else if (co_await sync_pause::isPaused()) {
            result = pausedStatus();
        } else if (!QFileInfo(*dir).isDir()) {
            result = QStringLiteral("folder not found");
        } else {
            status.set(QStringLiteral("syncing\u2026"));
            co_await SyncMerge::settleStamps(); // times of ours the other devices would refuse
            const Consumed c = co_await _consume(*dir);
            co_await _publish(*dir);
            // Nothing merged and 2 unreadable gives "failed: 2 exchange files could not be read",
            // and the time of the last sync stays as it was, although our own file has been
            // published. One merged and 1 unreadable still counts as a sync: "synced with 1
            // device", followed by the note on the unreadable file.
            if (c.merged == 0 && c.failed > 0) {
                result = QStringLiteral("failed: %1 could not be read")
                             .arg(counted(c.failed, QStringLiteral("exchange file")));
            } else {
                co_await settings::set(sync_keys::kFolderSyncLast, nowIso());
                if (c.merged == 0)
                    result = QStringLiteral("published \u2014 no other device has written here yet");
                else
                    result = QStringLiteral("synced with ") + counted(c.merged, QStringLiteral("device"));
                if (c.failed > 0)
                    result +=
                        QStringLiteral(" \u2014 %1 could not be read").arg(counted(c.failed, QStringLiteral("file")));
            }
            if (c.failed > 0 && !c.why.isEmpty())
                result += QStringLiteral(": ") + c.why;
        }
    } catch (const std::exception &e) {
        result = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
    }
    // Every outcome passes through here, including a caught exception, so the status does not stay
    // at "syncing".
    status.set(result);
    co_return result;
}

QCoro::Task<> FolderSync::autoSyncIfEnabled()
{
    try {
        // The pause and the folder are checked here as well as in syncNow(), so that an automatic
        // run with nothing to do leaves the status text alone.
        if (!co_await autoSync() || co_await sync_pause::isPaused())
            co_return;
        const std::optional<QString> dir = co_await folder();
        if (dir && !dir->isEmpty())
            co_await syncNow();
    } catch (...) {
    }
}

} // namespace vexo
