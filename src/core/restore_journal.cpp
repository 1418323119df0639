/*
 * Finishes or throws away a prepared restore, using renames and a mark file so that the work can
 * be cut off and taken up again. The files on disk are the only state: markReady writes the mark,
 * and settle later looks for it, runs swapAssets, puts the database in place and ends with
 * discard. An SqlError thrown on the way leaves the mark standing, so the next settle tries again.
 */
#include "core/restore_journal.h"

#include "core/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace vexo::restore_journal {

namespace {

const QString kDbName = QStringLiteral("vexo_portal.db");
const QString kOldPrefix = QStringLiteral("old-");

void renameOrThrow(const QString &from, const QString &to)
{
    if (!QDir().rename(from, to))
        throw SqlError(QStringLiteral("Could not move %1 to %2")
                           .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
}

} // namespace

QString stagingDir(const QString &dataDir) { return QDir(dataDir).filePath(QStringLiteral("restore-staging")); }
QString readyMark(const QString &dataDir) { return QDir(stagingDir(dataDir)).filePath(QStringLiteral("ready")); }
QString stagedDatabase(const QString &dataDir) { return QDir(stagingDir(dataDir)).filePath(kDbName); }

void markReady(const QString &dataDir)
{
    const QString mark = readyMark(dataDir);
    const QString passing = mark + QStringLiteral(".part");
    // The mark gets its real name only after all 8 bytes are written and flushed. A crash before
    // that leaves a .part file, which settle does not count as a mark.
    QFile f(passing);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("restore\n") != 8 || !f.flush())
        throw SqlError(QStringLiteral("Could not write %1").arg(QDir::toNativeSeparators(passing)));
    f.close();
    renameOrThrow(passing, mark);
}

void swapAssets(const QString &dataDir)
{
    const QDir staging(stagingDir(dataDir));
    const QDir data(dataDir);
    for (const QString &name : staging.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name.startsWith(kOldPrefix))
            continue;
        const QString live = data.filePath(name);
        const QString old = staging.filePath(kOldPrefix + name);
        // Either step may be the one a crash cut off; the next run takes up from there.
        if (QFileInfo::exists(live) && !QFileInfo::exists(old))
            renameOrThrow(live, old);
        // If a crash came between the two renames, live is missing and old exists, so the rerun
        // goes straight to this one. A folder already swapped is no longer in the staging under
        // its own name and is not visited again.
        renameOrThrow(staging.filePath(name), live);
    }
}

void discard(const QString &dataDir)
{
    // The mark goes first: a deletion cut off halfway then leaves an unmarked staging, which
    // settle discards instead of restoring from it.
    QFile::remove(readyMark(dataDir));
    QDir(stagingDir(dataDir)).removeRecursively();
}

bool settle(const QString &dataDir)
{
    if (!QFileInfo(stagingDir(dataDir)).isDir())
        return false;
    if (!QFileInfo::exists(readyMark(dataDir))) {
        discard(dataDir);
        return false;
    }
    swapAssets(dataDir);
    const QString staged = stagedDatabase(dataDir);
    if (QFileInfo::exists(staged)) {
        const QString path = QDir(dataDir).filePath(kDbName);
        // SQLite looks for these files by the database's name, so leftovers of the old database
        // would be taken as belonging to the restored one.
        for (const char *suffix : {"-wal", "-shm", "-journal"}) {
            const QString stale = path + QLatin1String(suffix);
            if (QFileInfo::exists(stale) && !QFile::remove(stale))
                throw SqlError(QStringLiteral("Could not remove %1").arg(QDir::toNativeSeparators(stale)));
        }
        // A copy, not a rename: the staged file stays whole until the mark is gone, so a crash
        // here finishes the same way next time.
        const QString copy = path + QStringLiteral(".restoring");
        // QFile::copy does not overwrite, so a copy left by an interrupted run has to go first.
        QFile::remove(copy);
        if (!QFile::copy(staged, copy))
            throw SqlError(QStringLiteral("Could not copy %1").arg(QDir::toNativeSeparators(staged)));
        std::error_code ec;
        // This rename replaces an existing database, where Qt's own rename fails if the target
        // exists.
        std::filesystem::rename(std::filesystem::path(copy.toStdString()), std::filesystem::path(path.toStdString()),
                                ec);
        if (ec)
            throw SqlError(QStringLiteral("Could not replace %1: %2")
                               .arg(QDir::toNativeSeparators(path), QString::fromStdString(ec.message())));
    }
    discard(dataDir);
    return true;
}

} // namespace vexo::restore_journal
