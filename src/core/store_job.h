// A job of the store (AppDb::run): the future of its result, which a coroutine awaits like any
// QFuture, and, when the job wrote rows, its change notice delivered before that coroutine
// resumes (on the store's thread). So the code after `co_await job` sees the counters advanced,
// and no op has to name what it wrote.
#pragma once

#include <QFuture>
#include <QStringList>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// What one job wrote, as SQLite saw it, and what the job said of it (core/store_changes.h).
struct JobNotes {
    QStringList written;    // tables the job's statements wrote rows in
    QStringList finer;      // "<table>/<id>", "settings/<key>": finer names of written tables
    bool hold = false;      // said with the next job's notice
    bool keepStamp = false; // bookkeeping: the data stamp stays
    bool merged = false;    // another device's data wrote the rows
};

// Delivers the queued notices of ended jobs when called on the store's thread.
void deliverStoreNotices(AppDb *db);

template <typename R>
class StoreJob : public QFuture<R> {
public:
    StoreJob(QFuture<R> future, AppDb *db) : QFuture<R>(std::move(future)), m_db(db) {}
    AppDb *store() const { return m_db; }

private:
    AppDb *m_db;
};

template <typename R>
class StoreJobAwaiter {
    using Inner = typename QCoro::detail::awaiter_type<QFuture<R>>::type;

public:
    explicit StoreJobAwaiter(const StoreJob<R> &job) : m_inner(static_cast<const QFuture<R> &>(job)), m_db(job.store())
    {
    }
    bool await_ready() const noexcept { return m_inner.await_ready(); }
    void await_suspend(std::coroutine_handle<> awaiting) { m_inner.await_suspend(awaiting); }
    decltype(auto) await_resume()
    {
        deliverStoreNotices(m_db);
        return m_inner.await_resume();
    }

private:
    Inner m_inner;
    AppDb *m_db;
};

} // namespace vexo

template <typename R>
struct QCoro::detail::awaiter_type<vexo::StoreJob<R>> {
    using type = vexo::StoreJobAwaiter<R>;
};
