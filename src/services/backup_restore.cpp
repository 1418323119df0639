#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/backup_ops.h"
#include "core/restore_journal.h"
#include "services/backup_shared.h"
#include "services/file_link.h"
#include "services/sync_pause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

namespace vexo {

using namespace backup_shared;

namespace {

namespace fs = std::filesystem;

constexpr int kSafetyCopiesKept = 3;

// Two paths naming the same folder; only existing folders can be the same.
bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Copies `from` into `to`; with `stampNow`, every copied file is given that time instead of its
// own (a restore's files, which must count as newer than anything another device holds).
void copyTree(const QString &from, const QString &to, const QString &avoid,
              std::optional<fs::file_time_type> stampNow = std::nullopt)
{
    if (!QFileInfo(from).isDir())
        return;
    if (!QFileInfo(to).isDir() && !QDir().mkpath(to))
        throw BackupError(QStringLiteral("Could not create the folder %1").arg(to));
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink())
            continue;
        const QString dest = QDir(to).filePath(e.fileName());
        if (e.isDir()) {
            if (e.canonicalFilePath() != avoid)
                copyTree(e.filePath(), dest, avoid, stampNow);
        } else if (e.isFile()) {
            FileLink::copyKeepingTime(e.filePath(), dest);
            if (stampNow) {
                std::error_code ec;
                fs::last_write_time(fs::path(QFile::encodeName(dest).toStdString()), *stampNow, ec);
                if (ec)
                    throw BackupError(QStringLiteral("Could not restore %1: %2")
                                          .arg(QDir::toNativeSeparators(dest), QString::fromStdString(ec.message())));
            }
        }
    }
}

// The tree of `from` under `to` as hard links (copies where links cannot be made), so that a
// staged folder costs no copy of the files it keeps.
void linkTree(const QString &from, const QString &to)
{
    if (!QFileInfo(to).isDir() && !QDir().mkpath(to))
        throw BackupError(QStringLiteral("Could not create the folder %1").arg(to));
    if (!QFileInfo(from).isDir())
        return;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink())
            continue;
        const QString dest = QDir(to).filePath(e.fileName());
        if (e.isDir())
            linkTree(e.filePath(), dest);
        else if (e.isFile() && !FileLink::hardLink(e.filePath(), dest))
            FileLink::copyKeepingTime(e.filePath(), dest);
    }
}

// A safety copy pre-restore-<stamp>[-<n>].db of a restore; the n-th of its minute.
struct SafetyCopy {
    QString name;
    QString stamp;
    int n = 1;
};

std::optional<SafetyCopy> safetyCopy(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^pre-restore-(\\d+-\\d\\d-\\d\\d_\\d{4})(?:-(\\d+))?\\.db$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return SafetyCopy{name, m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
}

// The name of the next safety copy of minute `stamp`: numbered after every copy of that minute
// still there, so that it sorts as the newest even when older ones were pruned.
QString nextSafetyCopyName(const QString &dataDir, const QString &stamp)
{
    int last = 0;
    for (const QString &name : QDir(dataDir).entryList({QStringLiteral("pre-restore-") + stamp + QLatin1Char('*')},
                                                       QDir::Files | QDir::Hidden))
        if (const auto copy = safetyCopy(name); copy && copy->stamp == stamp)
            last = std::max(last, copy->n);
    return last == 0 ? QStringLiteral("pre-restore-%1.db").arg(stamp)
                     : QStringLiteral("pre-restore-%1-%2.db").arg(stamp).arg(last + 1);
}

} // namespace

void BackupService::_pruneSafetyCopies(const QString &dataDir)
{
    const QDir dir(dataDir);
    QList<SafetyCopy> copies;
    for (const QString &name : dir.entryList({QStringLiteral("pre-restore-*")}, QDir::Files | QDir::Hidden)) {
        if (name.endsWith(QLatin1String(".part")))
            QFile::remove(dir.filePath(name)); // cut off before it was whole
        else if (const auto copy = safetyCopy(name))
            copies << *copy;
    }
    std::sort(copies.begin(), copies.end(),
              [](const SafetyCopy &a, const SafetyCopy &b) { return std::tie(a.stamp, a.n) > std::tie(b.stamp, b.n); });
    for (qsizetype i = kSafetyCopiesKept; i < copies.size(); ++i)
        QFile::remove(dir.filePath(copies[i].name));
}

QString BackupService::noDatabaseMessage()
{
    return QStringLiteral("No vexo_portal.db found in that folder \u2014 pick a VexoPortal-backup-\u2026 folder.");
}

QString BackupService::dataFolderMessage()
{
    return QStringLiteral("That is the data folder in use \u2014 pick another folder.");
}

QString BackupService::existingDatabaseMessage()
{
    return QStringLiteral("That folder already holds a VeXo Portal database \u2014 pick another folder.");
}

QString BackupService::restartFirstMessage()
{
    return QStringLiteral("The data folder was moved \u2014 restart VeXo Portal first, then restore the backup into "
                          "the new folder.");
}

QString BackupService::movingMessage()
{
    return QStringLiteral("The data folder is being moved \u2014 restart VeXo Portal to continue.");
}

QString BackupService::pausedMessage()
{
    return QStringLiteral("The data folder was moved \u2014 editing is paused until VeXo Portal restarts.");
}

const QStringList &BackupService::assetFolders() { return AppDb::assetFolders(); }

void BackupService::copyDirSync(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        return;
    if (!QFileInfo(to).isDir() && !QDir().mkpath(to))
        throw BackupError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(to)));
    copyTree(from, to, QFileInfo(to).canonicalFilePath());
}

QCoro::Task<> BackupService::restoreFrom(QString folder)
{
    const QString source = QDir(folder).filePath(dbFileName());
    if (!QFileInfo(source).isFile())
        throw BackupError(noDatabaseMessage());
    const QString data = AppDb::dataDir();
    // After a move (or a reset of the location) the next start opens another folder: what is
    // restored here would be left behind.
    if (!AppDb::instance().writeRefusal.value().isNull() || !sameFolder(dataFolderAtNextStart(), data))
        throw BackupError(restartFirstMessage());
    if (sameFolder(folder, data))
        throw BackupError(dataFolderMessage());
    auto checking = offThread([source] { return backup_ops::backupFileProblem(source, kSchemaVersion); });
    const std::optional<QString> problem = co_await checking;
    if (problem)
        throw BackupError(*problem);

    // Today's data first: a restore of the wrong backup must not lose it.
    AppDb &db = AppDb::instance();
    const QString safety = QDir(data).filePath(nextSafetyCopyName(data, _stamp(Clock::current())));
    // Written under a passing name and renamed once whole: a safety copy cut off by a crash must
    // not look like one.
    const QString partial = safety + QStringLiteral(".part");
    QFile::remove(partial);
    auto saving = db.run([safety, partial](Sql &sql) {
        backup_ops::vacuumInto(sql, partial);
        if (!QFile::rename(partial, safety)) {
            QFile::remove(partial);
            throw BackupError(QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(safety)));
        }
    });
    try {
        co_await saving;
    } catch (const std::exception &e) {
        throw BackupError(
            QStringLiteral("Could not save a safety copy of the current data, so nothing was restored: ") + whatOf(e));
    }
    _pruneSafetyCopies(data);

    // Everything the restore writes is staged apart first and swapped in with renames once
    // whole (core/restore_journal.h): a crash at any moment leaves the data folder as it was or
    // as restored, the next start finishing a restore whose staging was marked whole.
    auto staging = offThread([folder, data, source] {
        restore_journal::discard(data);
        const QString staged = restore_journal::stagingDir(data);
        if (!QDir().mkpath(staged))
            throw BackupError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(staged)));
        FileLink::copyKeepingTime(source, restore_journal::stagedDatabase(data));
        sync_pause::markFile(restore_journal::stagedDatabase(data), sync_pause::Reason::restore);
        // The backup's files are what this device holds from now on: they count as changed now,
        // so that a push or a merge puts them on the other device instead of taking its newer
        // copies back.
        const fs::file_time_type restoredAt = fs::file_time_type::clock::now();
        for (const QString &name : assetFolders()) {
            const QString from = QDir(folder).filePath(name);
            if (!QFileInfo(from).isDir())
                continue;
            const QString into = QDir(staged).filePath(name);
            linkTree(QDir(data).filePath(name), into);
            copyTree(from, into, QString(), restoredAt);
        }
        restore_journal::markReady(data);
        return true;
    });
    try {
        co_await staging;
    } catch (...) {
        restore_journal::discard(data);
        throw;
    }
    auto swapping = offThread([data] {
        restore_journal::swapAssets(data);
        return true;
    });
    co_await swapping;
    co_await db.replaceFile(restore_journal::stagedDatabase(data));
    restore_journal::discard(data);
    db._bump(false);
}

QCoro::Task<QString> BackupService::migrateTo(QString folder)
{
    const QString chosen = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = QFileInfo(chosen).fileName().toLower() == QLatin1String("vexoportal")
                               ? chosen
                               : QDir(chosen).filePath(QStringLiteral("VexoPortal"));
    const QString data = AppDb::dataDir();
    if (sameFolder(target, data))
        throw BackupError(dataFolderMessage());
    const QString dbCopy = QDir(target).filePath(dbFileName());
    if (QFileInfo::exists(dbCopy))
        throw BackupError(existingDatabaseMessage());
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        throw BackupError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(target)));

    AppDb &db = AppDb::instance();
    co_await db.refuseWrites(movingMessage());
    std::exception_ptr failure;
    // The database is copied under a passing name and takes its own only when everything else
    // is in place: a move cut off by a crash leaves no half database that would look like data
    // and refuse the next attempt.
    const QString partial = dbCopy + QStringLiteral(".moving");
    QFile::remove(partial);
    try {
        auto copying = db.run([partial](Sql &sql) { backup_ops::vacuumInto(sql, partial); });
        co_await copying;
        auto copyingAssets = offThread([data, target, partial, dbCopy] {
            for (const QString &name : assetFolders())
                copyDirSync(QDir(data).filePath(name), QDir(target).filePath(name));
            if (!QFile::rename(partial, dbCopy))
                throw BackupError(QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(dbCopy)));
            const QString base = AppDb::baseDir();
            if (!QFileInfo(base).isDir() && !QDir().mkpath(base))
                throw BackupError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(base)));
            writeWhole(QDir(base).filePath(QStringLiteral("data_location.txt")), target.toUtf8());
            return true;
        });
        co_await copyingAssets;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFile::remove(partial);
        QFile::remove(dbCopy); // it was not there before: a second attempt must not be refused for it
        co_await db.allowWrites();
        std::rethrow_exception(failure);
    }
    // Whatever is written from now on would stay behind in the old folder.
    co_await db.refuseWrites(pausedMessage());
    co_return target;
}

QString BackupService::dataFolderAtNextStart()
{
    const QString base = AppDb::baseDir();
    QFile redirect(QDir(base).filePath(QStringLiteral("data_location.txt")));
    if (redirect.open(QIODevice::ReadOnly)) {
        const QString target = QString::fromUtf8(redirect.readAll()).trimmed();
        if (!target.isEmpty() && QFileInfo(target).isDir())
            return target;
    }
    return base;
}

void BackupService::resetLocation()
{
    QFile::remove(QDir(AppDb::baseDir()).filePath(QStringLiteral("data_location.txt")));
}

} // namespace vexo
