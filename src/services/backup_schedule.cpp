#include "core/settings/setting_store.h"
#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/backup_ops.h"
#include "core/ops/settings_ops.h"
#include "services/backup_assets.h"
#include "services/backup_shared.h"
#include "services/error_log.h"
#include "services/folder_sync.h"
#include "services/sync_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>

namespace vexo {

using namespace backup_shared;

namespace {

constexpr int kBackupsKept = 10;

const QString &backupPrefix()
{
    static const QString p = QStringLiteral("VexoPortal-backup-");
    return p;
}

// The device a backup folder's name gives after its stamp ("VexoPortal-backup-<stamp>-<device>");
// empty for a name older versions gave ("VexoPortal-backup-<stamp>").
QString deviceOfBackup(const QString &name)
{
    static const QRegularExpression stamped(QStringLiteral("^\\d+-\\d\\d-\\d\\d_\\d{4}-(.+)$"));
    const QRegularExpressionMatch m = stamped.match(name.mid(backupPrefix().size()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Backup folders of `dir`, newest stamp first: those of `device` and those whose name says no
// device (older versions'), or every one when `device` is empty. A backup folder may be shared
// by several devices; each keeps to its own.
QStringList backupFolders(const QString &dir, const QString &device = {})
{
    QStringList names;
    for (const QString &name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(backupPrefix()))
            continue;
        const QString made = deviceOfBackup(name);
        if (device.isEmpty() || made.isEmpty() || made == device)
            names << name;
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

// A backup being made, or cut off: never listed as a backup.
const QString &unfinishedPrefix()
{
    static const QString p = QStringLiteral("VexoPortal-unfinished-");
    return p;
}

// A backup of the same minute, moved aside while its successor takes its name.
const QString &replacedPrefix()
{
    static const QString p = QStringLiteral("VexoPortal-replaced-");
    return p;
}

// A device id as a part of a folder name: letters, digits, "-" and "_" only.
QString folderNamePart(const QString &id)
{
    QString out;
    for (const QChar c : id)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
    return out.isEmpty() ? QStringLiteral("device") : out;
}

// The unfinished backups this process is building now: never cleared away under its feet.
QSet<QString> &buildingNow()
{
    static QSet<QString> paths;
    return paths;
}

// When an unfinished or replaced folder was started: the stamp at the end of its name, else the
// folder's modification time.
QDateTime startedAt(const QFileInfo &folder)
{
    const QString name = folder.fileName();
    const QDateTime stamp = QDateTime::fromString(name.right(15), QStringLiteral("yyyy-MM-dd_HHmm"));
    return stamp.isValid() ? stamp : folder.lastModified();
}

// What a cut-off backup left behind in `dir`. A backup folder may be shared by several devices,
// and one of them may be building its backup right now: a device removes only its own leftovers,
// and another device's once they are more than a day old.
void removeUnfinished(const QString &dir, const QString &device, const QDateTime &now)
{
    const QString own = device + QLatin1Char('-');
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        QString rest;
        if (name.startsWith(unfinishedPrefix()))
            rest = name.mid(unfinishedPrefix().size());
        else if (name.startsWith(replacedPrefix()))
            rest = name.mid(replacedPrefix().size());
        else
            continue;
        const bool mine = rest.startsWith(own) && !buildingNow().contains(fi.absoluteFilePath());
        const QDateTime started = startedAt(fi);
        const bool stale = started.isValid() && started.secsTo(now) > 24 * 3600;
        if (mine || stale)
            QDir(fi.absoluteFilePath()).removeRecursively();
    }
}

// Gives the whole backup in `building` its final name `target`. A backup already there (made in
// the same minute) is moved aside to `aside` first and deleted after: a crash in between loses
// that minute's copy, never leaves a half one under a backup's name.
void finishBackup(const QString &building, const QString &target, const QString &aside)
{
    QDir dir = QFileInfo(target).dir();
    if (QFileInfo::exists(target)) {
        if (QFileInfo::exists(aside))
            QDir(aside).removeRecursively();
        if (!dir.rename(target, aside))
            throw BackupError(QStringLiteral("Could not replace the folder %1").arg(QDir::toNativeSeparators(target)));
    }
    if (!dir.rename(building, target))
        throw BackupError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(target)));
    if (QFileInfo::exists(aside))
        QDir(aside).removeRecursively();
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !f.isEmpty() && (p + QLatin1Char('/')).startsWith(f + QLatin1Char('/'));
}

// Prunes run one at a time, apart from the mirror's workers.
QThreadPool &prunePool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

bool &scheduledRunGoing()
{
    static bool going = false;
    return going;
}

int &scheduledChecks()
{
    static int finished = 0;
    return finished;
}

QCoro::Task<> scheduledRun(BackupService::Check check)
{
    struct Done {
        ~Done()
        {
            scheduledRunGoing() = false;
            ++scheduledChecks();
        }
    } done;
    co_await BackupService::runIfDue(false, check);
}

QPointer<QTimer> &scheduleTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

void scheduledCheck(BackupService::Check check)
{
    if (scheduledRunGoing())
        return; // the previous check is still copying
    scheduledRunGoing() = true;
    runLogged(scheduledRun(check));
}

} // namespace

QCoro::Task<std::optional<QString>> BackupService::runIfDue(bool force, Check check)
{
    std::optional<QString> made;
    try {
        made = co_await backUp(force, check);
    } catch (const std::exception &e) {
        status().set(QStringLiteral("failed: ") + whatOf(e));
        throw;
    }
    if (made)
        status().set(QStringLiteral("backed up to ") + QDir::toNativeSeparators(*made));
    co_return made;
}

QCoro::Task<std::optional<QString>> BackupService::backUp(bool force, Check check)
{
    AppDb &db = AppDb::instance();
    const QString dir = (co_await settings::get(sync_keys::kBackupDir)).trimmed();
    if (dir.isEmpty()) {
        status().set(QStringLiteral("off"));
        co_return std::nullopt;
    }
    if (!QFileInfo(dir).isDir()) {
        status().set(QStringLiteral("folder not found"));
        co_return std::nullopt;
    }
    if (!force) {
        const QString freq = co_await settings::get(sync_keys::kBackupFreq);
        const auto last = parseLocalIso(co_await settings::get(sync_keys::kBackupLast));
        // "Every launch" backs up at start-up only; an hourly check holds it to the daily rule,
        // so a day's launches are not crowded out by a backup every hour.
        const bool launchRule = freq == QLatin1String("launch") && check == Check::atLaunch;
        if (!launchRule && last) {
            const qint64 hours = last->secsTo(Clock::current()) / 3600;
            if (hours < (freq == QLatin1String("weekly") ? 156 : 23)) {
                status().set(QStringLiteral("no backup due"));
                co_return std::nullopt;
            }
        }
        if (!co_await _changedSinceLastBackup()) {
            status().set(QStringLiteral("no backup due"));
            co_return std::nullopt;
        }
    }
    status().set(QStringLiteral("backing up\u2026"));
    const QString device = folderNamePart(co_await FolderSync::instance().deviceId());
    const QDateTime now = Clock::current();
    // The name says which device made it: a folder shared by several devices holds theirs too.
    const QString target = QDir(dir).filePath(backupPrefix() + _stamp(now) + QLatin1Char('-') + device);
    // The copy is made under a name no listing takes for a backup and renamed once whole, so a
    // backup cut off by a crash or a full disk is never offered for a restore. What such a cut
    // left behind goes first.
    removeUnfinished(dir, device, now);
    const QString mine = device + QLatin1Char('-') + _stamp(now);
    const QString building = QDir(dir).filePath(unfinishedPrefix() + mine);
    const QString aside = QDir(dir).filePath(replacedPrefix() + mine);
    const QString buildingKey = QFileInfo(building).absoluteFilePath();
    buildingNow().insert(buildingKey);
    struct Built {
        QString key;
        ~Built() { buildingNow().remove(key); }
    } built{buildingKey};
    if (!QDir().mkpath(building))
        throw BackupError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(building)));

    // The database copy (on the store's worker) and the asset mirror (on a worker of its own)
    // need nothing from each other, so they run side by side; a failure of either fails the
    // backup, after both have ended.
    const QString dbCopy = QDir(building).filePath(dbFileName());
    auto copying = db.run([dbCopy](Sql &sql) {
        ops::detail::vacuumInto(sql, dbCopy);
        return ops::detail::dataRev(sql); // what the copy holds
    });
    const std::optional<QString> previous = _newestBackup(dir, building, device);
    const QString data = AppDb::dataDir();
    const QString skip = isInsideFolder(dir, data) ? QFileInfo(dir).canonicalFilePath() : QString();
    auto mirroring = offThread(
        [data, building, previous, skip] { return backup_assets::mirrorAssets(data, building, previous, skip); });
    std::exception_ptr failure;
    QString rev;
    try {
        rev = co_await copying;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await mirroring;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!failure) {
        try {
            finishBackup(building, target, aside);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        QDir(building).removeRecursively();
        std::rethrow_exception(failure);
    }

    auto stamping = ops::saveSettings(
        db, {settings::row(sync_keys::kBackupLast, localIso(now)), settings::row(sync_keys::kBackupRev, rev)});
    co_await std::move(stamping);
    prunePool().start([dir, device] { _prune(dir, device); });
    co_return target;
}

void BackupService::startSchedule(std::chrono::milliseconds first, std::chrono::milliseconds every)
{
    QPointer<QTimer> &timer = scheduleTimer();
    if (timer)
        return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(every);
    QObject::connect(timer, &QTimer::timeout, timer, [] { scheduledCheck(Check::hourly); });
    timer->start();
    QTimer::singleShot(first, timer, [] { scheduledCheck(Check::atLaunch); });
}

void BackupService::stopSchedule() { delete scheduleTimer().data(); }

int BackupService::_scheduledChecks() { return scheduledChecks(); }

QCoro::Task<bool> BackupService::_changedSinceLastBackup()
{
    const std::optional<QString> rev = co_await settings::find(sync_keys::kBackupRev);
    const QString data = co_await settings::get(sync_keys::kDataRev);
    if (!rev || *rev != data)
        co_return true;
    const auto last = parseLocalIso(co_await settings::get(sync_keys::kBackupLast));
    if (!last)
        co_return true;
    co_return last->secsTo(Clock::current()) / 86400 > 6;
}

std::optional<QString> BackupService::_newestBackup(const QString &dir, const QString &exclude, const QString &device)
{
    const QString skip = QDir::cleanPath(QFileInfo(exclude).absoluteFilePath());
    for (const QString &name : backupFolders(dir, device)) {
        const QString path = QDir(dir).filePath(name);
        if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) != skip)
            return path;
    }
    return std::nullopt;
}

void BackupService::_prune(const QString &dir, const QString &device)
{
    const QStringList names = backupFolders(dir, device);
    for (qsizetype i = kBackupsKept; i < names.size(); ++i)
        if (!QDir(QDir(dir).filePath(names[i])).removeRecursively())
            return;
}

void BackupService::_waitForPruning() { prunePool().waitForDone(); }

ServiceStatus &BackupService::status()
{
    static ServiceStatus s;
    return s;
}

QString BackupService::_stamp(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1-%2-%3_%4%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace vexo
