// Waiting on a task from code that is not a coroutine itself (tests, benchmarks, main).
#pragma once

#include <QEventLoop>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

namespace detail {
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *err, bool *done, QEventLoop *loop)
{
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *err = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::exception_ptr *err, bool *done, QEventLoop *loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *err = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a nested event loop until the task ends; rethrows what it threw.
template <typename T>
T blockOn(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> out;
    std::exception_ptr err;
    bool done = false;
    detail::drive<T>(std::move(task), &out, &err, &done, &loop);
    if (!done)
        loop.exec();
    if (err)
        std::rethrow_exception(err);
    return std::move(*out);
}

inline void blockOn(QCoro::Task<> task)
{
    QEventLoop loop;
    std::exception_ptr err;
    bool done = false;
    detail::driveVoid(std::move(task), &err, &done, &loop);
    if (!done)
        loop.exec();
    if (err)
        std::rethrow_exception(err);
}

} // namespace vexo
