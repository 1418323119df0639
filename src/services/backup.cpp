#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/backup_ops.h"
#include "core/ops/sync_ops.h"
#include "core/restore_journal.h"
#include "services/error_log.h"
#include "services/file_link.h"
#include "services/folder_sync.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <qcoro/qcorofuture.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vexo {

namespace {

constexpr int kSnapshotsKept = 3;
constexpr int kSafetyCopiesKept = 3;
constexpr int kBackupsKept = 10;
constexpr int kPauseEvery = 64; // files of one asset folder between two pauses of the mirror
constexpr auto kPause = std::chrono::milliseconds(4);
constexpr qint64 kSameTimeNs = 1000000000; // modification times this close count as equal

const QString &backupPrefix()
{
    static const QString p = QStringLiteral("VexoPortal-backup-");
    return p;
}

const QString &dbFileName()
{
    static const QString n = QStringLiteral("vexo_portal.db");
    return n;
}

QString key(const char *k) { return QLatin1String(k); }

QString whatOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Backup folders of `dir`, newest stamp first.
QStringList backupFolders(const QString &dir)
{
    QStringList names;
    for (const QString &name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.startsWith(backupPrefix()))
            names << name;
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

// Two paths naming the same folder; only existing folders can be the same.
bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !f.isEmpty() && (p + QLatin1Char('/')).startsWith(f + QLatin1Char('/'));
}

// Same size, modification times at most 1 s apart.
bool sameStamp(const FileLink::Stamp &a, const FileLink::Stamp &b)
{
    return a.size == b.size && std::abs(a.mtimeNs - b.mtimeNs) <= kSameTimeNs;
}

// An open file descriptor, closed with its owner.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

BackupError folderError(const QByteArray &path)
{
    return BackupError(
        QStringLiteral("Could not copy the folder %1: %2")
            .arg(QDir::toNativeSeparators(QFile::decodeName(path)), QString::fromLocal8Bit(strerror(errno))));
}

// The asset mirror of one backup. It walks the folders through open descriptors and names each
// file inside its folder, so that a file costs two stat calls and a link without a walk of its
// whole path: an unchanged backup of 20k files is then mostly the pauses.
struct Mirror {
    using Id = std::pair<dev_t, ino_t>;
    std::optional<Id> skip;                // the backup folder, when it lies inside the data folder
    std::vector<Id> ancestors;             // folders being walked: a link back to one of them is not followed
    qint64 counter = 0;                    // files of the current asset folder
    std::chrono::nanoseconds overslept{0}; // see pause()
    BackupService::MirrorStats stats;

    void walk(int src, int prev, int dst, const QByteArray &srcPath, const QByteArray &dstPath)
    {
        const int listing = ::dup(src);
        DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            throw folderError(srcPath);
        }
        std::unique_ptr<DIR, int (*)(DIR *)> closing(dir, &::closedir);
        for (;;) {
            errno = 0;
            const dirent *e = ::readdir(dir);
            if (!e) {
                if (errno != 0)
                    throw folderError(srcPath);
                return;
            }
            const char *name = e->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            unsigned char type = e->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(src, name, &st, 0) != 0)
                    continue; // a link to nothing
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR)
                walkInto(src, prev, dst, name, srcPath, dstPath);
            else if (type == DT_REG)
                mirrorFile(src, prev, dst, name, srcPath, dstPath);
        }
    }

    void walkInto(int src, int prev, int dst, const char *name, const QByteArray &srcPath, const QByteArray &dstPath)
    {
        const QByteArray childSrc = srcPath + '/' + name;
        const QByteArray childDst = dstPath + '/' + name;
        Fd child(::openat(src, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (!child || ::fstat(child.get(), &st) != 0)
            throw folderError(childSrc);
        const Id id{st.st_dev, st.st_ino};
        if (id == skip || std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end())
            return;
        if (::mkdirat(dst, name, 0777) != 0 && errno != EEXIST)
            throw folderError(childDst);
        Fd childDstFd(::openat(dst, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!childDstFd)
            throw folderError(childDst);
        Fd childPrev(prev >= 0 ? ::openat(prev, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        ancestors.push_back(id);
        walk(child.get(), childPrev.get(), childDstFd.get(), childSrc, childDst);
        ancestors.pop_back();
    }

    // 4 ms, so that the file system is not held busy by one long burst. A busy machine wakes the
    // thread late; that time is taken off the next pause, so the pauses stay 4 ms on average.
    void pause()
    {
        const auto want = std::chrono::nanoseconds(kPause) - overslept;
        if (want <= std::chrono::nanoseconds::zero()) {
            overslept = -want;
            return;
        }
        const auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(want);
        overslept = std::chrono::steady_clock::now() - from - want;
    }

    void mirrorFile(int src, int prev, int dst, const char *name, const QByteArray &srcPath, const QByteArray &dstPath)
    {
        if (++counter % kPauseEvery == 0)
            pause();
        ++stats.files;
        if (prev >= 0) {
            const auto a = FileLink::stampAt(src, name);
            const auto b = a ? FileLink::stampAt(prev, name) : std::nullopt;
            if (b && sameStamp(*a, *b) && FileLink::hardLinkAt(prev, name, dst, name)) {
                ++stats.linked;
                return;
            }
        }
        FileLink::copyKeepingTime(QFile::decodeName(srcPath + '/' + name), QFile::decodeName(dstPath + '/' + name));
    }
};

// Prunes run one at a time, apart from the mirror's workers.
QThreadPool &prunePool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

void copyTree(const QString &from, const QString &to, const QString &avoid)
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
                copyTree(e.filePath(), dest, avoid);
        } else if (e.isFile()) {
            FileLink::copyKeepingTime(e.filePath(), dest);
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

// Runs `fn` on the thread pool; its BackupError comes back as this coroutine's.
template <typename F>
QCoro::Task<std::invoke_result_t<F &>> offThread(F fn)
{
    using R = std::invoke_result_t<F &>;
    auto job = QtConcurrent::run([fn = std::move(fn)]() mutable -> std::pair<std::optional<R>, QString> {
        try {
            return {fn(), QString()};
        } catch (const std::exception &e) {
            return {std::nullopt, whatOf(e)};
        }
    });
    auto [result, failure] = co_await job;
    if (!result)
        throw BackupError(failure);
    co_return std::move(*result);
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

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw BackupError(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        throw BackupError(why);
    }
    if (!out.commit())
        throw BackupError(out.errorString());
}

// Writes the export document to `path` as it is read, on the store's worker, replacing the file
// only once all of it is written: a large database is never held whole in memory. Answers the
// rows written; throws BackupError with the reason the file could not be written.
QCoro::Task<qint64> writeDocumentFile(QString path)
{
    const QString at = localIso(Clock::current());
    auto job = AppDb::instance().run([at, path](Sql &sql) -> std::pair<qint64, QString> {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {0, out.errorString()};
        qint64 rows = 0;
        const bool written = sync_ops::writeExportDocument(
            sql, at, [](const QString &key) { return sync_keys::isSecretKey(key); },
            [&out](QByteArrayView piece) { return out.write(piece.data(), piece.size()) == piece.size(); }, &rows);
        if (!written) {
            const QString why = out.errorString();
            out.cancelWriting();
            return {0, why};
        }
        if (!out.commit())
            return {0, out.errorString()};
        return {rows, QString()};
    });
    const auto [rows, failure] = co_await job;
    if (!failure.isEmpty())
        throw BackupError(failure);
    co_return rows;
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

// ---- folder backups ----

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
    const QString dir = (co_await db.getSetting(key(sync_keys::kBackupDir))).value_or(QString()).trimmed();
    if (dir.isEmpty()) {
        status().set(QStringLiteral("off"));
        co_return std::nullopt;
    }
    if (!QFileInfo(dir).isDir()) {
        status().set(QStringLiteral("folder not found"));
        co_return std::nullopt;
    }
    if (!force) {
        const QString freq =
            (co_await db.getSetting(key(sync_keys::kBackupFreq))).value_or(key(sync_keys::kBackupFreqDefault));
        const auto last = parseLocalIso((co_await db.getSetting(key(sync_keys::kBackupLast))).value_or(QString()));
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
    const QString target = QDir(dir).filePath(backupPrefix() + _stamp(now));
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
        backup_ops::vacuumInto(sql, dbCopy);
        return backup_ops::dataRev(sql); // what the copy holds
    });
    const std::optional<QString> previous = _newestBackup(dir, building);
    const QString data = AppDb::dataDir();
    const QString skip = isInsideFolder(dir, data) ? QFileInfo(dir).canonicalFilePath() : QString();
    auto mirroring =
        offThread([data, building, previous, skip] { return _mirrorAssets(data, building, previous, skip); });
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

    co_await db.setSetting(key(sync_keys::kBackupLast), localIso(now));
    co_await db.setSetting(key(sync_keys::kBackupRev), rev);
    prunePool().start([dir] { _prune(dir); });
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
    AppDb &db = AppDb::instance();
    const std::optional<QString> rev = co_await db.getSetting(key(sync_keys::kBackupRev));
    const QString data = (co_await db.getSetting(key(sync_keys::kDataRev))).value_or(QString());
    if (!rev || *rev != data)
        co_return true;
    const auto last = parseLocalIso((co_await db.getSetting(key(sync_keys::kBackupLast))).value_or(QString()));
    if (!last)
        co_return true;
    co_return last->secsTo(Clock::current()) / 86400 > 6;
}

std::optional<QString> BackupService::_newestBackup(const QString &dir, const QString &exclude)
{
    const QString skip = QDir::cleanPath(QFileInfo(exclude).absoluteFilePath());
    for (const QString &name : backupFolders(dir)) {
        const QString path = QDir(dir).filePath(name);
        if (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) != skip)
            return path;
    }
    return std::nullopt;
}

BackupService::MirrorStats BackupService::_mirrorAssets(const QString &dataDir, const QString &target,
                                                        const std::optional<QString> &previous, const QString &skip)
{
    Mirror m;
    struct stat st;
    if (!skip.isEmpty() && ::stat(QFile::encodeName(skip).constData(), &st) == 0)
        m.skip = std::make_pair(st.st_dev, st.st_ino);
    for (const QString &name : assetFolders()) {
        const QByteArray srcPath = QFile::encodeName(QDir(dataDir).filePath(name));
        Fd src(::open(srcPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!src)
            continue; // the data folder has no such sub-folder
        const QByteArray dstPath = QFile::encodeName(QDir(target).filePath(name));
        if (::mkdir(dstPath.constData(), 0777) != 0 && errno != EEXIST)
            throw folderError(dstPath);
        Fd dst(::open(dstPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dst)
            throw folderError(dstPath);
        Fd prev(previous ? ::open(QFile::encodeName(QDir(*previous).filePath(name)).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : -1);
        m.counter = 0;
        if (::fstat(src.get(), &st) != 0)
            throw folderError(srcPath);
        m.ancestors = {{st.st_dev, st.st_ino}};
        m.walk(src.get(), prev.get(), dst.get(), srcPath, dstPath);
    }
    return m.stats;
}

bool BackupService::_sameFile(const QString &a, const QString &b)
{
    const auto sa = FileLink::stampOf(a);
    const auto sb = sa ? FileLink::stampOf(b) : std::nullopt;
    return sb && sameStamp(*sa, *sb);
}

void BackupService::_prune(const QString &dir)
{
    const QStringList names = backupFolders(dir);
    for (qsizetype i = kBackupsKept; i < names.size(); ++i)
        if (!QDir(QDir(dir).filePath(names[i])).removeRecursively())
            return;
}

void BackupService::_waitForPruning() { prunePool().waitForDone(); }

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

// ---- restore and moving the data folder ----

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
        for (const QString &name : assetFolders()) {
            const QString from = QDir(folder).filePath(name);
            if (!QFileInfo(from).isDir())
                continue;
            const QString into = QDir(staged).filePath(name);
            linkTree(QDir(data).filePath(name), into);
            copyTree(from, into, QString());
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

void BackupService::resetLocation()
{
    QFile::remove(QDir(AppDb::baseDir()).filePath(QStringLiteral("data_location.txt")));
}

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

QJsonObject BackupService::decodeTables(const QByteArray &text, const QString &missingTables)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        throw sync_ops::DocumentError(err.errorString());
    const QJsonValue tables = doc.object().value(QStringLiteral("tables"));
    if (!tables.isObject())
        throw sync_ops::DocumentError(missingTables);
    return tables.toObject();
}

QCoro::Task<QJsonObject> BackupService::decodeOffThread(QByteArray text, QString missingTables)
{
    auto decoding = QtConcurrent::run([text, missingTables] { return decodeTables(text, missingTables); });
    co_return co_await decoding;
}

QCoro::Task<QByteArray> BackupService::exportString()
{
    const QString at = localIso(Clock::current());
    auto job = AppDb::instance().run([at](Sql &sql) {
        return sync_ops::exportDocument(sql, at, [](const QString &key) { return sync_keys::isSecretKey(key); });
    });
    co_return co_await job;
}

QCoro::Task<int> BackupService::replaceFrom(QByteArray text)
{
    const QJsonObject tables = co_await decodeOffThread(std::move(text), sync_ops::notAnExportFileMessage());
    const sync_ops::KeyFilter keep(&sync_keys::keptByEveryImport);
    AppDb &db = AppDb::instance();
    auto job = db.run([tables, keep](Sql &sql) { return sync_ops::replaceTables(sql, tables, keep); });
    const int inserted = co_await job;
    db._bump(false);
    co_return inserted;
}

QCoro::Task<int> BackupService::importString(QByteArray text) { co_return co_await replaceFrom(std::move(text)); }

QCoro::Task<int> BackupService::importSynced(QByteArray text)
{
    co_await writePreSyncSnapshot();
    co_return co_await replaceFrom(std::move(text));
}

QCoro::Task<qint64> BackupService::exportJson(QString path)
{
    try {
        co_return co_await writeDocumentFile(path);
    } catch (const BackupError &e) {
        throw BackupError(QStringLiteral("Could not write %1: %2").arg(path, QString::fromStdString(e.what())));
    }
}

std::optional<QByteArray> BackupService::readWhole(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

QCoro::Task<int> BackupService::importJson(QString path)
{
    auto reading = QtConcurrent::run([path] { return readWhole(path); });
    std::optional<QByteArray> text = co_await reading;
    if (!text)
        throw BackupError(QStringLiteral("Could not read %1").arg(QDir::toNativeSeparators(path)));
    co_await writePreSyncSnapshot();
    std::function<QCoro::Task<int>()> importing = [&text] { return replaceFrom(std::move(*text)); };
    co_return co_await sync_pause::pausedFor(sync_pause::Reason::import, std::move(importing));
}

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
