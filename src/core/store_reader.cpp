#include "core/store_reader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vexo {

namespace {

using Guard = StoreReader::Guard;

// A write of the store holds its lock for milliseconds: wait for it rather than fail. A trusted
// read waits longer, as its job on the worker would otherwise fail.
constexpr int kGuardedBusyMs = 2000;
constexpr int kTrustedBusyMs = 5000;

bool readable(const Guard &guard, const char *table)
{
    return table && guard.readable.contains(QString::fromUtf8(table), Qt::CaseInsensitive);
}

// A name read that is no table of the file: a CTE, a subquery or a table-valued function. The
// functions that show the file's insides are refused with the tables.
bool ownName(const Guard &guard, const char *table)
{
    if (!table)
        return false;
    const QString name = QString::fromUtf8(table).toLower();
    return !guard.fileTables.contains(name) && !name.startsWith(QLatin1String("sqlite_")) &&
           !name.startsWith(QLatin1String("pragma_")) && name != QLatin1String("dbstat");
}

// Reads of the listed tables, the functions and CTEs that reads use, and table_info.
int authorize(void *ctx, int action, const char *a, const char *b, const char *, const char *)
{
    auto *guard = static_cast<Guard *>(ctx);
    if (guard->open)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Denied unless listed: a table added by a newer version, by the user or by another
        // program is closed like the settings. A CTE's or a subquery's own reads are checked
        // where they reach a table.
        if (readable(*guard, a) || ownName(*guard, a))
            return SQLITE_OK;
        // Preparing a statement that uses a table-valued function such as json_each checks the
        // schema table's row ids as part of registering it.
        if (qstrcmp(a, "sqlite_master") == 0 && qstrcmp(b, "ROWID") == 0)
            return SQLITE_OK;
        guard->deniedTable = QString::fromUtf8(a ? a : "");
        return SQLITE_DENY;
    case SQLITE_UPDATE:
        // The same registration, on a connection that is opened read-only: nothing is written.
        return qstrcmp(a, "sqlite_master") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
        return qstricmp(a, "table_info") == 0 && readable(*guard, b) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

int progress(void *ctx)
{
    auto *guard = static_cast<Guard *>(ctx);
    if (Guard::Clock::now() < guard->deadline)
        return 0;
    guard->timedOut = true;
    return 1;
}

} // namespace

StoreReader &StoreReader::instance()
{
    static StoreReader reader;
    return reader;
}

StoreReader::~StoreReader()
{
    m_worker.post([this] { closeConnection(); });
}

// Guarded statements may run for seconds: the thread that runs them gives way to the interface
// and to the store's worker whenever they want the processor.
void StoreReader::lowerThisThreadsPriority()
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
}

Sql &StoreReader::enter(const QString &path, const Limits *limits)
{
    const int generation = m_generation.load();
    if (m_conn && (m_path != path || m_openedGeneration != generation))
        closeConnection();
    if (!m_conn) {
        auto c = std::make_unique<Sql>(path, Sql::Mode::ReadOnly);
        try {
            c->execScript(QStringLiteral("PRAGMA query_only = 1"));
        } catch (const SqlError &) {
        }
        // Trusted reads scan a few whole tables (the alert list's); 16 MiB keeps the pages they
        // come back to without holding a copy of every table the process ever walked.
        c->execScript(QStringLiteral("PRAGMA cache_size = -16384"));
        sqlite3 *h = c->handle();
        m_defaultValueLimit = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1);
        c->guardWith(&authorize, &m_guard);
        sqlite3_progress_handler(h, 100000, &progress, &m_guard);
        m_conn = std::move(c);
        m_path = path;
        m_openedGeneration = generation;
    }
    sqlite3 *h = m_conn->handle();
    m_guard.timedOut = false;
    m_guard.deniedTable.clear();
    if (limits) {
        m_guard.open = true;
        m_guard.fileTables.clear();
        for (const Row &r :
             m_conn->query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')")))
            m_guard.fileTables.insert(r.text(u"name").toLower());
        m_guard.readable = limits->readable;
        m_guard.open = false;
        m_guard.deadline = Guard::Clock::now() + limits->timeLimit;
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, limits->valueLimit);
        sqlite3_busy_timeout(h, kGuardedBusyMs);
    } else {
        m_guard.open = true;
        m_guard.deadline = Guard::Clock::time_point::max();
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, m_defaultValueLimit);
        sqlite3_busy_timeout(h, kTrustedBusyMs);
    }
    return *m_conn;
}

void StoreReader::leave()
{
    m_guard.deadline = Guard::Clock::time_point::max();
    m_guard.open = true;
}

void StoreReader::closeConnection()
{
    std::unique_ptr<Sql> old = std::move(m_conn);
    m_path.clear();
    try {
        old.reset();
    } catch (...) {
    }
}

void StoreReader::beside(Sql &sql, const std::function<void(Sql &)> &side, const std::function<void(Sql &)> &main)
{
    Sql *conn = nullptr;
    if (m_free.tryAcquire()) {
        try {
            conn = &enter(sql.path(), nullptr);
        } catch (const SqlError &) {
            leave();
            m_free.release(); // the side reads go to the worker's connection instead
        }
    }
    const auto attempt = [](const std::function<void(Sql &)> &fn, Sql &on) {
        try {
            fn(on);
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    };
    QFuture<std::exception_ptr> sideJob;
    if (conn)
        sideJob = QtConcurrent::run([conn, &side, &attempt] { return attempt(side, *conn); });
    // The side job always ends before this call does, also when main fails: the connection must
    // be idle when the next job, or the store's close, comes. Waiting on a side job that has not
    // started yet runs it here, which is as correct.
    const std::exception_ptr mainFailed = attempt(main, sql);
    std::exception_ptr sideFailed;
    if (conn) {
        sideFailed = sideJob.result();
        leave();
        m_free.release();
    } else if (!mainFailed) {
        sideFailed = attempt(side, sql);
    }
    for (const std::exception_ptr &error : {mainFailed, sideFailed})
        if (error)
            std::rethrow_exception(error);
}

void StoreReader::forget()
{
    ++m_generation;
    if (m_free.tryAcquire()) {
        closeConnection();
        m_free.release();
    }
}

void StoreReader::close()
{
    m_free.acquire();
    closeConnection();
    m_free.release();
}

} // namespace vexo
