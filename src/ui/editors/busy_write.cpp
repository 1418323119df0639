/*
 * Both overloads follow the same path and differ only in the result they pass on; `busy` is a
 * reference into `owner`, so after the wait it may be written only while the QPointer is still
 * set.
 */
#include "ui/editors/busy_write.h"

namespace vexo {

QCoro::Task<bool> awaitWhileBusy(QPointer<QObject> owner, bool &busy, QCoro::Task<> write)
{
    busy = true;
    try {
        co_await std::move(write);
    } catch (...) {
        if (owner)
            busy = false;
        throw;
    }
    if (!owner)
        co_return false;
    busy = false;
    co_return true;
}

QCoro::Task<std::optional<qint64>> awaitWhileBusy(QPointer<QObject> owner, bool &busy, QCoro::Task<qint64> save)
{
    busy = true;
    qint64 id = 0;
    try {
        id = co_await std::move(save);
    } catch (...) {
        if (owner)
            busy = false;
        throw;
    }
    if (!owner)
        co_return std::nullopt;
    busy = false;
    co_return id;
}

} // namespace vexo
