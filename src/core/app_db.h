// The data store: the one SQLite database of the process, its settings and change counters,
// and the paths of the data folder. SQL runs on one worker thread of the store's own, in the
// order in which calls are issued; callers on the UI thread await the results.
#pragma once

#include "core/observable.h"
#include "core/sqlite.h"
#include "core/store_job.h"
#include "core/store_worker.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace vexo {

inline constexpr int kSchemaVersion = 44;

// Record operations are plain functions taking the store, one header per domain
// (core/ops/<domain>_ops.h), so that a change to one domain's ops rebuilds only their callers.
class AppDb : public QObject {
    Q_OBJECT
public:
    static AppDb &instance();
    // Tests: forget the process instance and the cached paths, so the next use starts afresh.
    static void resetForTests();
    ~AppDb() override;

    // ---- paths (data folder and assets) ----
    static QString baseDir();
    static QString dataDir();
    static QString subDir(const QString &name);
    static QString resolveAsset(const QString &path);
    static const QStringList &assetFolders(); // the ten asset sub-folders

    // ---- lifecycle ----
    // Opens the database when it is not open yet (creating or upgrading it); throws on failure.
    QCoro::Task<> db();
    QCoro::Task<> close();
    // At the end of the process, before static destruction: the jobs already queued finish, the
    // file is closed and the worker ends; any job asked for later fails at once.
    void shutDown();
    QString dbPath() const;
    bool isOpen() const;

    // ---- restore and moving the data folder ----
    // Replaces the database file with a copy of `source` (a checked backup): the copy is made
    // beside the file first, then the connection is closed (committed work is already in the
    // file), the stale -wal, -shm and -journal files are removed, so none of them can be applied
    // to the new file, and the copy is renamed over the file. The next job opens (and, when older,
    // upgrades) the new file. On failure before the rename the old file stays in use.
    QCoro::Task<> replaceFile(QString source);
    // From the next job on, every write fails with `message` (SqlError); reads go on, also after
    // a reopen. While the data folder is copied elsewhere, nothing may be written here and lost.
    // writeRefusal holds the message on the interface thread (null while writes are allowed).
    QCoro::Task<> refuseWrites(QString message);
    QCoro::Task<> allowWrites();
    ObservableValue writeRefusal;

    // Runs fn(Sql&) on the store's worker, opening the database first when needed; callers
    // co_await the job. g++ 12 destroys a lambda that is written inside a co_await operand
    // twice, so a coroutine first stores the job in a local (auto job = run(...);) and then
    // awaits the local; tests/lint checks the tree for the unsafe form.
    // When the job wrote rows, its change notice (the tables SQLite saw it write, see
    // core/store_changes.h) is delivered on the store's thread before an awaiting coroutine there
    // resumes, or from the event loop when nothing awaits the job there.
    template <typename F>
    auto run(F fn) -> StoreJob<std::invoke_result_t<F &, Sql &>>
    {
        using R = std::invoke_result_t<F &, Sql &>;
        auto fut = submitRaw([this, fn = std::move(fn)]() mutable -> R {
            return guarded<R>(
                [&]() -> R {
                    Sql &sql = connection();
                    const JobWrites collecting(*this, sql);
                    return fn(sql);
                },
                m_writeRefusal);
        });
        return StoreJob<R>(std::move(fut), this);
    }
    // Blocking form for code that has no event loop to await on (benchmarks, child processes).
    // The future is the worker's promise: waiting on it runs nothing on the calling thread.
    // On the store's thread, the job's change notice is delivered before it returns.
    template <typename F>
    auto runBlocking(F fn) -> std::invoke_result_t<F &, Sql &>
    {
        auto fut = run(std::move(fn));
        fut.waitForFinished();
        deliverStoreNotices(this);
        if constexpr (!std::is_void_v<std::invoke_result_t<F &, Sql &>>)
            return fut.result();
    }

    // ---- settings and change counters ----
    // Coroutines take their arguments by value: the caller need not keep them alive.
    QCoro::Task<std::optional<QString>> getSetting(QString key);
    QCoro::Task<> setSetting(QString key, QString value);
    // Deletes the row and overwrites its bytes in the file: used for values that must not linger.
    QCoro::Task<> deleteSetting(QString key);
    QCoro::Task<QMap<QString, QString>> settingsWithPrefix(QString prefix);
    // The whole-store notice (a restore, an import): anything may have changed. The notices of
    // jobs not delivered yet are said with it.
    void _bump(bool touch = true);
    void _touchData();
    // One job's change notice, waiting to be delivered on the store's thread.
    struct Notice {
        QStringList tables;
        bool touch = true;   // the user's data changed: dataChanged and the data stamp advance
        bool merged = false; // another device's data wrote the rows
    };
    // Delivers the notices of the jobs that ended, in the order they ended (store's thread).
    void _deliverNotices();
    // Delivers one notice naming `tables` now: tests and benchmarks announce made-up writes.
    void _announce(QStringList tables, bool touch = true, bool merged = false);
    static bool _isDeviceLocalKey(const QString &key);

    ObservableInt changed;     // every write
    ObservableInt dataChanged; // writes of the user's data

private:
    AppDb();
    Sql &connection(); // worker thread only
    // While one job runs: collects the tables its statements wrote rows in (and what the job
    // said of them, core/store_changes.h) and, when it ends, queues its change notice.
    class JobWrites {
    public:
        JobWrites(AppDb &db, Sql &sql);
        ~JobWrites();
        JobWrites(const JobWrites &) = delete;
        JobWrites &operator=(const JobWrites &) = delete;

    private:
        AppDb &m_db;
        Sql &m_sql;
        JobNotes m_notes;
    };
    void queueNotice(const JobNotes &notes);
    void advance(bool touch);
    // A job on the worker that does not open the database. The future comes from a promise, not
    // from QtConcurrent::run: waiting on a QtConcurrent future whose job has not started yet runs
    // the job on the waiting thread, which would put two threads on the one connection and run
    // jobs out of order.
    template <typename F>
    auto submitRaw(F fn) -> QFuture<std::invoke_result_t<F &>>
    {
        using R = std::invoke_result_t<F &>;
        auto promise = std::make_shared<QPromise<R>>();
        auto task = std::make_shared<F>(std::move(fn)); // std::function wants a copyable callable
        QFuture<R> future = promise->future();
        promise->start();
        m_worker->post([promise, task] {
            try {
                if constexpr (std::is_void_v<R>)
                    (*task)();
                else
                    promise->addResult((*task)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }
    void openOnWorker();
    // SQLITE_READONLY: a write while query_only is on.
    static constexpr int kReadOnlyCode = 8;
    template <typename R, typename Body>
    static R guarded(Body &&body, const QString &writeRefusal)
    {
        try {
            return body();
        } catch (const SqlError &e) {
            if (!writeRefusal.isEmpty() && (e.code() & 0xff) == kReadOnlyCode)
                throw SqlError(writeRefusal, e.code());
            throw;
        } catch (const std::exception &e) {
            throw SqlError(QString::fromUtf8(e.what()));
        }
    }

    std::unique_ptr<StoreWorker> m_worker;
    std::unique_ptr<Sql> m_conn; // touched on the worker only
    QString m_writeRefusal;      // worker only: non-empty while writes are refused
    mutable QMutex m_pathMutex;
    QString m_dbPath;
    QDateTime m_lastDataStamp;
    QMutex m_noticeMutex;
    QList<Notice> m_notices; // queued by jobs, taken by _deliverNotices
    Notice m_held;           // jobs that hold their notice (holdNotice) for the next one
    bool m_hasHeld = false;
    bool m_deliveryPosted = false;
};

// The message a database written by a newer version is refused with.
QString downgradeMessage(int storedVersion);

} // namespace vexo
