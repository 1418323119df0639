// Runs a blocking job on the thread pool and awaits it; what the job throws reaches the awaiting
// coroutine unchanged (the pool would otherwise wrap it).
#pragma once

#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace vexo {

template <typename F>
QCoro::Task<> onWorker(F fn)
{
    auto job = QtConcurrent::run([fn = std::move(fn)]() mutable -> std::exception_ptr {
        try {
            fn();
            return {};
        } catch (...) {
            return std::current_exception();
        }
    });
    const std::exception_ptr error = co_await job;
    if (error)
        std::rethrow_exception(error);
}

} // namespace vexo
