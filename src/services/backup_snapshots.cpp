#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "services/backup_shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

using namespace backup_shared;

namespace {

constexpr int kSnapshotsKept = 3;

// Oldest first: the stamp in the name sorts by time.
void pruneSnapshots(const QString &dir)
{
    QDir d(dir);
    QStringList files;
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Hidden))
        if (fi.fileName().startsWith(QLatin1String("pre-sync-")))
            files << fi.absoluteFilePath();
    files.sort();
    while (files.size() > kSnapshotsKept)
        QFile::remove(files.takeFirst());
}

} // namespace

QString BackupService::snapshotDir() { return QDir(AppDb::dataDir()).filePath(QStringLiteral("presync")); }

QCoro::Task<QString> BackupService::writePreSyncSnapshot()
{
    const QString dir = snapshotDir();
    const QString path = QDir(dir).filePath(QStringLiteral("pre-sync-%1.json").arg(_stamp(Clock::current())));
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        throw SnapshotError(QStringLiteral("cannot create the folder %1").arg(dir));
    try {
        co_await writeDocumentFile(path);
    } catch (const std::exception &e) {
        throw SnapshotError(QString::fromUtf8(e.what()));
    }
    auto pruning = QtConcurrent::run([dir] { pruneSnapshots(dir); });
    co_await pruning;
    co_return path;
}

QCoro::Task<> BackupService::preSyncSnapshot()
{
    try {
        co_await writePreSyncSnapshot();
    } catch (...) {
    }
}

} // namespace vexo
