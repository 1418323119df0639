#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/sync_ops.h"
#include "services/backup_shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <tuple>

namespace vexo {

using namespace backup_shared;

namespace {

constexpr int kSnapshotsKept = 3;
constexpr qsizetype kWaysBackKept = 4; // the newest snapshots that hold more than every later one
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

// The records a snapshot holds (ops::detail::recordCount), kept beside it in a hidden file (the snapshot itself is too
// large to read for this); -1 when unknown (a snapshot of an older version).
QString rowsFileOf(const QString &dir, const QString &name)
{
    return QDir(dir).filePath(QLatin1Char('.') + name + QStringLiteral(".rows"));
}

qint64 recordsOf(const QString &dir, const QString &name)
{
    QFile f(rowsFileOf(dir, name));
    bool ok = false;
    const qint64 rows = f.open(QIODevice::ReadOnly) ? f.read(32).trimmed().toLongLong(&ok) : -1;
    return ok ? rows : -1;
}

// The three newest stay, and the ways back through any number of merges after a loss: the
// snapshots that hold more records than every later one (each the last before records went),
// the newest few of them and the oldest, which holds the most. A temporary file left by a
// snapshot cut off goes once it is old.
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
    QList<qsizetype> waysBack; // newest first
    qint64 laterMost = -1;     // the most records of any later snapshot
    for (qsizetype i = 0; i < snaps.size(); ++i) {
        const qint64 records = recordsOf(dir, snaps[i].name);
        if (records > laterMost)
            waysBack << i;
        laterMost = std::max(laterMost, records);
    }
    QSet<qsizetype> kept(waysBack.cbegin(), waysBack.cbegin() + std::min<qsizetype>(waysBack.size(), kWaysBackKept));
    if (!waysBack.isEmpty())
        kept.insert(waysBack.last());
    for (qsizetype i = kSnapshotsKept; i < snaps.size(); ++i) {
        if (kept.contains(i))
            continue;
        QFile::remove(d.filePath(snaps[i].name));
        QFile::remove(rowsFileOf(dir, snaps[i].name));
    }
    // Row files whose snapshot is gone.
    for (const QString &name : d.entryList({QStringLiteral(".pre-sync-*.rows")}, QDir::Files | QDir::Hidden))
        if (!QFileInfo::exists(d.filePath(name.mid(1, name.size() - 6))))
            QFile::remove(d.filePath(name));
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
        // Counted once it is written, before the sync that waits for it changes anything.
        auto counting = AppDb::instance().run([](Sql &sql) { return ops::detail::recordCount(sql); });
        const qint64 rows = co_await counting;
        QSaveFile count(rowsFileOf(dir, name));
        if (!count.open(QIODevice::WriteOnly) || count.write(QByteArray::number(rows)) < 0 || !count.commit())
            throw std::runtime_error(count.errorString().toStdString());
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
