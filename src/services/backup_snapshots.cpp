#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "services/backup_shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <tuple>

namespace vexo {

using namespace backup_shared;

namespace {

constexpr int kSnapshotsKept = 3;
constexpr qint64 kLeftoverSecs = 3600; // a snapshot's temporary file this old was cut off

// A snapshot pre-sync-<stamp>[-<n>].json: the stamp to the second, and the n-th of its second.
// Older versions stamped to the minute; such a stamp counts as second 00.
struct Snapshot {
    QString name;
    QString stamp;
    int n = 1;
};

std::optional<Snapshot> snapshotOf(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^pre-sync-(\\d+-\\d\\d-\\d\\d_\\d{4})(\\d\\d)?(?:-(\\d+))?\\.json$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const QString seconds = m.captured(2).isEmpty() ? QStringLiteral("00") : m.captured(2);
    return Snapshot{name, m.captured(1) + seconds, m.captured(3).isEmpty() ? 1 : m.captured(3).toInt()};
}

// Snapshots being written by this process: their names are taken though no file has them yet.
QSet<QString> &writingNow()
{
    static QSet<QString> names;
    return names;
}

// Every snapshot its own name, so that one never replaces another: numbered after every
// snapshot of the same second already there or being written.
QString nextSnapshotName(const QString &dir, const QString &stamp)
{
    int last = 0;
    QStringList names = QDir(dir).entryList({QStringLiteral("pre-sync-") + stamp + QLatin1Char('*')}, QDir::Files);
    names += writingNow().values();
    for (const QString &name : std::as_const(names))
        if (const auto snap = snapshotOf(name); snap && snap->stamp == stamp)
            last = std::max(last, snap->n);
    return last == 0 ? QStringLiteral("pre-sync-%1.json").arg(stamp)
                     : QStringLiteral("pre-sync-%1-%2.json").arg(stamp).arg(last + 1);
}

// The three newest stay; a temporary file left by a snapshot cut off goes once it is old.
void pruneSnapshots(const QString &dir)
{
    const QDir d(dir);
    QList<Snapshot> snaps;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo &fi : d.entryInfoList({QStringLiteral("pre-sync-*")}, QDir::Files | QDir::Hidden)) {
        if (const auto snap = snapshotOf(fi.fileName()))
            snaps << *snap;
        else if (fi.lastModified().secsTo(now) > kLeftoverSecs)
            QFile::remove(fi.absoluteFilePath());
    }
    std::sort(snaps.begin(), snaps.end(),
              [](const Snapshot &a, const Snapshot &b) { return std::tie(a.stamp, a.n) > std::tie(b.stamp, b.n); });
    for (qsizetype i = kSnapshotsKept; i < snaps.size(); ++i)
        QFile::remove(d.filePath(snaps[i].name));
}

} // namespace

QString BackupService::snapshotDir() { return QDir(AppDb::dataDir()).filePath(QStringLiteral("presync")); }

QCoro::Task<QString> BackupService::writePreSyncSnapshot()
{
    const QString dir = snapshotDir();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        throw SnapshotError(QStringLiteral("cannot create the folder %1").arg(dir));
    const QDateTime now = Clock::current();
    const QString stamp = _stamp(now) + QStringLiteral("%1").arg(now.time().second(), 2, 10, QLatin1Char('0'));
    const QString name = nextSnapshotName(dir, stamp);
    writingNow().insert(name);
    struct Written {
        QString name;
        ~Written() { writingNow().remove(name); }
    } written{name};
    const QString path = QDir(dir).filePath(name);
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
