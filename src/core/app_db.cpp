#include "core/app_db.h"

#include "core/clock.h"
#include "core/iso_time.h"
#include "core/restore_journal.h"
#include "core/schema.h"
#include "core/settings/backup_settings.h"
#include "core/settings/registry.h"
#include "core/store_changes.h"
#include "core/store_reader.h"
#include "core/table_recording.h"
#include "core/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <sqlite3.h>

namespace vexo {

namespace {

std::unique_ptr<AppDb> &instanceSlot()
{
    static std::unique_ptr<AppDb> inst;
    return inst;
}

struct PathCaches {
    QMutex mutex;
    std::optional<QString> dataDir;
    QHash<QString, QString> assets; // AppDb._assetCache
};

PathCaches &caches()
{
    static PathCaches c;
    return c;
}

// Stores that tests replaced with a fresh one (resetForTests).
QMutex g_retiredMutex;
QSet<const void *> g_retired;

void markRetired(const void *store)
{
    QMutexLocker lock(&g_retiredMutex);
    g_retired.insert(store);
}

bool isRetired(const void *store)
{
    QMutexLocker lock(&g_retiredMutex);
    return !g_retired.isEmpty() && g_retired.contains(store);
}

bool isInside(const QString &path, const QString &folder)
{
    QString p = QFileInfo(path).canonicalFilePath();
    QString f = QFileInfo(folder).canonicalFilePath();
    if (p.isEmpty() || f.isEmpty())
        return false;
    return p.startsWith(f + QLatin1Char('/'));
}

} // namespace

QString downgradeMessage(int storedVersion)
{
    return QStringLiteral("This save was written by a newer version of VeXo Portal (database v%1, this build "
                          "understands v%2). Update this copy of the Portal before opening it \u2014 continuing "
                          "would corrupt the file.")
        .arg(storedVersion)
        .arg(kSchemaVersion);
}

AppDb &AppDb::instance()
{
    auto &slot = instanceSlot();
    if (!slot)
        slot.reset(new AppDb());
    return *slot;
}

void AppDb::resetForTests()
{
    if (AppDb *old = instanceSlot().release()) {
        // A coroutine of the test before may still hold the old store and await across the reset
        // (a view's load). So the old store is kept, on purpose never freed: it closes its file
        // and from then on fails every job at once, instead of leaving freed memory behind.
        markRetired(old);
        old->submitRaw([old] {
               StoreReader::instance().forget();
               old->m_conn.reset();
           })
            .waitForFinished();
        // Its thread goes, though: test runs that reset the store thousands of times would
        // otherwise run out of threads.
        old->m_worker->retire();
    }
    auto &c = caches();
    QMutexLocker lock(&c.mutex);
    c.dataDir.reset();
    c.assets.clear();
}

AppDb::AppDb()
{
    m_worker = std::make_unique<StoreWorker>(); // one worker: statements run in the order they are issued
    m_lastDataStamp = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

AppDb::~AppDb()
{
    // The connection belongs to the worker; close it there, after the jobs still queued. No
    // QFuture wait here: the store can outlive the application object (a static at exit), and by
    // then the wait's thread pool is gone. Ending the worker runs what is queued and joins it.
    m_worker->post([this] { m_conn.reset(); });
    m_worker.reset();
}

// ---- paths ----

QString AppDb::baseDir()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    QString root;
    if (!local.isEmpty()) {
        root = local;
    } else {
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (root.isEmpty())
            root = QDir::currentPath();
    }
    return QDir(root).filePath(QStringLiteral("VexoPortal"));
}

QString AppDb::dataDir()
{
    auto &c = caches();
    QMutexLocker lock(&c.mutex);
    if (c.dataDir)
        return *c.dataDir;
    const QString base = baseDir();
    QString result = base;
    QFile redirect(QDir(base).filePath(QStringLiteral("data_location.txt")));
    if (redirect.exists() && redirect.open(QIODevice::ReadOnly)) {
        const QString target = QString::fromUtf8(redirect.readAll()).trimmed();
        if (!target.isEmpty() && QFileInfo(target).isDir())
            result = target;
    }
    c.dataDir = result;
    return result;
}

QString AppDb::subDir(const QString &name)
{
    const QString path = QDir(dataDir()).filePath(name);
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw SqlError(QStringLiteral("Could not create the folder %1").arg(path));
    return path;
}

QString AppDb::resolveAsset(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString data = dataDir();
    const bool exists = QFileInfo::exists(path);
    // A path into this data folder is used as it is. One outside it (another device's, a moved
    // folder's, or one that arrived by sync or import) is looked up by name in our own folders.
    if (exists && isInside(path, data))
        return path;
    auto &c = caches();
    {
        QMutexLocker lock(&c.mutex);
        auto it = c.assets.constFind(path);
        if (it != c.assets.cend())
            return it.value();
    }
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A file that came by sync keeps its place below its asset folder ("…/art/sub/x.jpg"), so
    // two files of one name in different sub-folders stay apart; the first asset folder named
    // in the path whose tail exists here is taken (recordings are not searched, as below).
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (!assetFolders().contains(parts[i]) || parts[i] == QLatin1String("meetings"))
            continue;
        const QStringList tail = parts.mid(i);
        if (tail.contains(QStringLiteral("..")) || tail.contains(QStringLiteral(".")))
            break;
        const QString candidate = QDir(data).filePath(tail.join(QLatin1Char('/')));
        if (QFileInfo(candidate).isFile() && isInside(candidate, data)) {
            QMutexLocker lock(&c.mutex);
            c.assets.insert(path, candidate);
            return candidate;
        }
    }
    name = name.section(QLatin1Char('/'), -1);
    if (!name.isEmpty()) {
        for (const QString &folder : assetFolders()) {
            if (folder == QLatin1String("meetings"))
                continue;
            const QString candidate = QDir(QDir(data).filePath(folder)).filePath(name);
            if (QFileInfo::exists(candidate)) {
                QMutexLocker lock(&c.mutex);
                c.assets.insert(path, candidate);
                return candidate;
            }
        }
    }
    // Never hand back an existing file outside the data folder: it would be opened as an asset.
    return exists ? QString() : path;
}

// ---- lifecycle ----

QString AppDb::dbPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_dbPath;
}

bool AppDb::isOpen() const
{
    return const_cast<AppDb *>(this)->submitRaw([this] { return m_conn != nullptr; }).result();
}

QCoro::Task<> AppDb::db()
{
    auto opening = run([](Sql &) {});
    co_await opening;
}

QCoro::Task<> AppDb::close()
{
    auto closing = submitRaw([this] {
        StoreReader::instance().forget();
        m_conn.reset();
    });
    co_await closing;
}

void AppDb::shutDown()
{
    // Marked first, so that a job queued behind the close cannot open the file again.
    submitRaw([this] {
        markRetired(this);
        StoreReader::instance().forget();
        m_conn.reset();
    }).waitForFinished();
    m_worker->retire();
}

QCoro::Task<> AppDb::replaceFile(QString source)
{
    auto replacing = submitRaw([this, source] {
        const QString path = QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db"));
        const QString copy = path + QStringLiteral(".restoring");
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove(fs::path(copy.toStdString()), ec);
        if (!fs::copy_file(fs::path(source.toStdString()), fs::path(copy.toStdString()), ec))
            throw SqlError(QStringLiteral("Could not copy %1: %2").arg(source, QString::fromStdString(ec.message())));
        StoreReader::instance().forget();
        m_conn.reset(); // the last connection: closing it leaves every committed change in the file
        for (const char *suffix : {"-wal", "-shm", "-journal"}) {
            const fs::path stale((path + QLatin1String(suffix)).toStdString());
            if (fs::exists(stale, ec) && !fs::remove(stale, ec)) {
                fs::remove(fs::path(copy.toStdString()), ec);
                throw SqlError(QStringLiteral("Could not remove %1").arg(QString::fromStdString(stale.string())));
            }
        }
        fs::rename(fs::path(copy.toStdString()), fs::path(path.toStdString()), ec);
        if (ec) {
            const QString why = QString::fromStdString(ec.message());
            fs::remove(fs::path(copy.toStdString()), ec);
            throw SqlError(QStringLiteral("Could not replace %1: %2").arg(path, why));
        }
    });
    co_await replacing;
}

QCoro::Task<> AppDb::refuseWrites(QString message)
{
    auto refusing = submitRaw([this, message] {
        m_writeRefusal = message;
        if (m_conn)
            m_conn->execScript(QStringLiteral("PRAGMA query_only = 1"));
    });
    co_await refusing;
    writeRefusal.set(message);
}

QCoro::Task<> AppDb::allowWrites()
{
    auto allowing = submitRaw([this] {
        m_writeRefusal.clear();
        if (m_conn)
            m_conn->execScript(QStringLiteral("PRAGMA query_only = 0"));
    });
    co_await allowing;
    writeRefusal.set(QVariant());
}

Sql &AppDb::connection()
{
    if (isRetired(this))
        throw SqlError(QStringLiteral("The store was closed."));
    if (!m_conn)
        openOnWorker();
    return *m_conn;
}

void AppDb::openOnWorker()
{
    // Initialise the engine the way every open does: an in-memory database, opened and closed.
    prepareEngine();
    {
        sqlite3 *mem = nullptr;
        sqlite3_open(":memory:", &mem);
        sqlite3_close(mem);
    }
    const QString dir = dataDir();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        throw SqlError(QStringLiteral("Could not create the data folder %1").arg(dir));
    restore_journal::settle(dir); // a restore cut off by a crash is finished or undone first
    const QString path = QDir(dir).filePath(QStringLiteral("vexo_portal.db"));
    {
        QMutexLocker lock(&m_pathMutex);
        m_dbPath = path;
    }
    auto conn = std::make_unique<Sql>(path);
    int version = conn->userVersion();
    if (version != kSchemaVersion) {
        Transaction tx(*conn, "BEGIN EXCLUSIVE");
        version = conn->userVersion();
        if (version > kSchemaVersion)
            throw SqlError(downgradeMessage(version));
        if (version == 0)
            schema::create(*conn);
        else if (version < kSchemaVersion)
            schema::upgrade(*conn, version);
        conn->setUserVersion(kSchemaVersion);
        tx.commit();
    }
    // A guard row can only be left by a process that died mid-merge; the instance lock means no
    // other writer is running, so stamping and tombstones must be on again.
    try {
        if (conn->scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toLongLong() > 0)
            conn->exec(QStringLiteral("DELETE FROM sync_guard"));
    } catch (const SqlError &) {
    }
    // Up to 4 MiB of pages stay cached between reads, twice the engine's default: the loaders
    // read through indexes, whose pages fit, and a walk over a larger table passes through the
    // cache instead of keeping a copy of the table beside the file system's own.
    conn->execScript(QStringLiteral("PRAGMA cache_size = -4096"));
    if (!m_writeRefusal.isEmpty())
        conn->execScript(QStringLiteral("PRAGMA query_only = 1"));
    // The assistant reads the file through a connection of its own, whose statements stop after
    // 5 seconds; a write that meets its read lock waits for it instead of failing.
    sqlite3_busy_timeout(conn->handle(), 10000);
    m_conn = std::move(conn);
    schema::_ensureTags(*m_conn);
    schema::_ensureIndexes(*m_conn);
}

// ---- settings and counters ----

QCoro::Task<std::optional<QString>> AppDb::getSetting(QString key)
{
    settings::checkKey(key);
    auto job = run([key](Sql &sql) -> std::optional<QString> {
        const NamedSettingsRead named([&] { return QStringList{settings::changeOf(key)}; });
        auto row = sql.queryOne(QStringLiteral("SELECT value FROM settings WHERE key=?"), {key});
        if (!row)
            return std::nullopt;
        return row->optText(u"value"); // a null value (from a peer or an import) is no value
    });
    co_return co_await job;
}

QCoro::Task<> AppDb::setSetting(QString key, QString value)
{
    settings::checkKey(key);
    auto job = run([key, value](Sql &sql) {
        sql.exec(QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"), {key, value});
        noteSettingWritten(key);
    });
    co_await job;
}

QCoro::Task<> AppDb::deleteSetting(QString key)
{
    settings::checkKey(key);
    auto job = run([key](Sql &sql) {
        sql.execScript(QStringLiteral("PRAGMA secure_delete = ON"));
        try {
            sql.exec(QStringLiteral("DELETE FROM settings WHERE key=?"), {key});
        } catch (...) {
            sql.execScript(QStringLiteral("PRAGMA secure_delete = OFF"));
            throw;
        }
        sql.execScript(QStringLiteral("PRAGMA secure_delete = OFF"));
        noteSettingWritten(key);
    });
    co_await job;
}

QCoro::Task<QMap<QString, QString>> AppDb::settingsWithPrefix(QString prefix)
{
    settings::checkPrefix(prefix);
    auto job = run([prefix](Sql &sql) {
        const NamedSettingsRead named([&] { return QStringList{settings::changeOf(prefix) + u'*'}; });
        QMap<QString, QString> out;
        for (const Row &r :
             sql.query(QStringLiteral("SELECT key, value FROM settings WHERE key LIKE ?"), {prefix + QLatin1Char('%')}))
            out.insert(r.text(u"key"), r.text(u"value"));
        return out;
    });
    co_return co_await job;
}

AppDb::JobWrites::JobWrites(AppDb &db, Sql &sql) : m_db(db), m_sql(sql)
{
    m_sql.collectWrites(&m_notes.written);
    detail::swapJobNotes(&m_notes);
}

AppDb::JobWrites::~JobWrites()
{
    detail::swapJobNotes(nullptr);
    m_sql.collectWrites(nullptr);
    if (!m_notes.written.isEmpty())
        m_db.queueNotice(m_notes);
}

namespace {

// The written tables, each refined by the finer names the job gave it.
QStringList noticeTables(const JobNotes &notes)
{
    QStringList tables;
    for (const QString &t : notes.written) {
        bool refined = false;
        for (const QString &f : notes.finer)
            if (f.size() > t.size() && f.at(t.size()) == u'/' && f.startsWith(t)) {
                refined = true;
                if (!tables.contains(f))
                    tables.append(f);
            }
        if (!refined)
            tables.append(t);
    }
    return tables;
}

bool writesData(const JobNotes &notes)
{
    if (notes.keepStamp || notes.merged)
        return false;
    for (const QString &t : notes.written)
        if (t != table::kSettings)
            return true;
    // Settings only: the user's data unless every key written is named and the device's own.
    const QString prefix = table::kSettings + u'/';
    bool named = false;
    for (const QString &f : notes.finer) {
        if (!f.startsWith(prefix))
            continue;
        named = true;
        if (!AppDb::_isDeviceLocalKey(f.mid(prefix.size())))
            return true;
    }
    return !named;
}

void addMissing(QStringList &into, const QStringList &from)
{
    for (const QString &t : from)
        if (!into.contains(t))
            into.append(t);
}

} // namespace

void AppDb::queueNotice(const JobNotes &notes)
{
    Notice notice{noticeTables(notes), writesData(notes), notes.merged};
    QMutexLocker lock(&m_noticeMutex);
    if (notes.hold) {
        if (m_hasHeld) {
            addMissing(m_held.tables, notice.tables);
            m_held.touch = m_held.touch || notice.touch;
            m_held.merged = m_held.merged && notice.merged;
        } else {
            m_held = std::move(notice);
            m_hasHeld = true;
        }
        return;
    }
    if (m_hasHeld) {
        QStringList tables = std::exchange(m_held.tables, {});
        addMissing(tables, notice.tables);
        notice.tables = std::move(tables);
        notice.touch = notice.touch || m_held.touch;
        notice.merged = notice.merged && m_held.merged;
        m_hasHeld = false;
    }
    // Notices no event loop delivers (yet) must not make the list grow without end: past a few,
    // the newest are said as one.
    if (m_notices.size() >= 64) {
        Notice &last = m_notices.last();
        addMissing(last.tables, notice.tables);
        last.touch = last.touch || notice.touch;
        last.merged = last.merged && notice.merged;
    } else {
        m_notices.append(std::move(notice));
    }
    if (!std::exchange(m_deliveryPosted, true))
        QMetaObject::invokeMethod(
            this, [this] { _deliverNotices(); }, Qt::QueuedConnection);
}

void deliverStoreNotices(AppDb *db)
{
    if (db && QThread::currentThread() == db->thread())
        db->_deliverNotices();
}

void AppDb::_deliverNotices()
{
    QList<Notice> notices;
    {
        QMutexLocker lock(&m_noticeMutex);
        notices = std::exchange(m_notices, {});
        m_deliveryPosted = false;
    }
    for (Notice &n : notices) {
        // The notice is delivered to the slots of this thread before advance() returns.
        const detail::DeliveringNotice delivering(std::move(n.tables), n.merged);
        advance(n.touch);
    }
}

void AppDb::_bump(bool touch)
{
    // Anything may have changed: what the jobs wrote meanwhile is said with it.
    {
        QMutexLocker lock(&m_noticeMutex);
        m_notices.clear();
        m_hasHeld = false;
        m_held = {};
    }
    const detail::DeliveringNotice delivering({}, false);
    advance(touch);
}

void AppDb::_announce(QStringList tables, bool touch, bool merged)
{
    const detail::DeliveringNotice delivering(std::move(tables), merged);
    advance(touch);
}

void AppDb::advance(bool touch)
{
    changed.advance();
    if (touch) {
        _touchData();
        dataChanged.advance();
    }
}

void AppDb::_touchData()
{
    const QDateTime now = Clock::current();
    if (m_lastDataStamp.msecsTo(now) / 1000 > 1) {
        m_lastDataStamp = now;
        const QString stamp = localIso(now);
        // Queued behind the write that caused it; its failure is not reported.
        submitRaw([this, stamp] {
            try {
                if (m_conn)
                    m_conn->exec(QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"),
                                 {backup_settings::kDataRev.name(), stamp});
            } catch (...) {
            }
        });
    }
}

bool AppDb::_isDeviceLocalKey(const QString &key) { return settings::isDeviceLocal(key); }

} // namespace vexo
