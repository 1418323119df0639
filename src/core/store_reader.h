// The store's one read-only connection beside the worker's, on a thread of its own. It serves two
// kinds of reads:
//  - guarded jobs (the assistant's): an authorizer lets them read only the listed tables, and
//    only through SELECT, the functions and CTEs that reads use, and table_info of those tables;
//    a statement is stopped after a time limit and one value may hold only so many bytes. Their
//    thread gives way to the interface and to the worker, as such reads may run for seconds.
//  - the second half of a store job that splits independent reads over two threads (beside()):
//    while the job runs on the worker nothing can write, so both connections see the same data.
// The connection is opened read-only with query_only on, on the file the store has open, and
// opened afresh when that changes or the store forgets it (a close, a restore).
#pragma once

#include "core/app_db.h"
#include "core/sqlite.h"
#include "core/store_worker.h"

#include <QFuture>
#include <QPromise>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <thread>
#include <type_traits>

namespace vexo {

class StoreReader {
public:
    // What a guarded job may do.
    struct Limits {
        QStringList readable; // the tables it may read, in any case
        std::chrono::milliseconds timeLimit{5000};
        int valueLimit = 1 << 20; // bytes in one value
    };

    // What the connection's authorizer and progress handler share with the job that runs.
    struct Guard {
        using Clock = std::chrono::steady_clock;
        Clock::time_point deadline = Clock::time_point::max();
        bool timedOut = false;
        QString deniedTable; // the last table the authorizer refused
        QStringList readable;
        // The names of the file's own tables and views, lower-cased, read before each guarded
        // job: a name the authorizer meets that is none of them is a CTE's or a subquery's.
        QSet<QString> fileTables;
        bool open = true; // a trusted read, or the reader's own: everything is allowed
    };

    static StoreReader &instance();
    ~StoreReader();
    StoreReader(const StoreReader &) = delete;
    StoreReader &operator=(const StoreReader &) = delete;

    // Runs fn(Sql &, const Guard &) on the reader's thread, guarded by `limits`, on the file the
    // store has open (the store is opened first, so that the file exists and is upgraded). The
    // guard tells a failed statement's cause: the time limit, or the table that was refused.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F &, Sql &, const Guard &>> guarded(Limits limits, F fn);

    // Inside a store job, with the worker's connection: side(reader) runs on a pool thread while
    // main(sql) runs here, and both have ended on return. When the reader is in use or cannot
    // open, side runs on `sql` after main, and not at all when main failed. The first failure,
    // main's before side's, is rethrown.
    void beside(Sql &sql, const std::function<void(Sql &)> &side, const std::function<void(Sql &)> &main);

    // The store's file closes or is replaced: the connection is closed now when no job uses it,
    // else after that job; the next job opens the file afresh. Never waits.
    void forget();
    // Closes the connection, waiting for a job that uses it.
    void close();

private:
    StoreReader() = default;
    // Both with m_free held. enter opens or reopens the connection and sets it up for a guarded
    // job (limits given) or a trusted read; leave disarms the guard.
    Sql &enter(const QString &path, const Limits *limits);
    void leave();
    void closeConnection();
    static void lowerThisThreadsPriority();

    QSemaphore m_free{1}; // held by the job that uses the connection, on whichever thread
    std::atomic<int> m_generation{0};
    Guard m_guard;
    std::unique_ptr<Sql> m_conn;
    QString m_path;
    int m_openedGeneration = 0;
    int m_defaultValueLimit = 0;
    StoreWorker m_worker; // declared last: ends first, running what is still queued
};

template <typename F>
QCoro::Task<std::invoke_result_t<F &, Sql &, const StoreReader::Guard &>> StoreReader::guarded(Limits limits, F fn)
{
    using R = std::invoke_result_t<F &, Sql &, const Guard &>;
    co_await AppDb::instance().db();
    const QString path = AppDb::instance().dbPath();
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    m_worker.post([this, promise, path, limits = std::move(limits), fn = std::move(fn)]() mutable {
        static const bool lowered = (lowerThisThreadsPriority(), true);
        Q_UNUSED(lowered);
        {
            m_free.acquire();
            struct Leave {
                StoreReader &r;
                ~Leave()
                {
                    r.leave();
                    r.m_free.release();
                }
            } leaving{*this};
            try {
                Sql &sql = enter(path, &limits);
                if constexpr (std::is_void_v<R>)
                    fn(sql, m_guard);
                else
                    promise->addResult(fn(sql, m_guard));
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    co_return co_await future;
}

} // namespace vexo
