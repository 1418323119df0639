// What the backup service's files share: the database's file name in a backup, error texts, the
// off-thread runner and the whole-file write.
#pragma once

#include "services/backup.h"

#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

namespace vexo::backup_shared {

inline const QString &dbFileName()
{
    static const QString n = QStringLiteral("vexo_portal.db");
    return n;
}

inline QString whatOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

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

// Writes `bytes` over `path` through a temporary file. Throws BackupError.
void writeWhole(const QString &path, const QByteArray &bytes);

// Writes the export document to `path` as it is read, on the store's worker, replacing the file
// only once all of it is written: a large database is never held whole in memory. Answers the
// rows written; throws BackupError with the reason the file could not be written.
QCoro::Task<qint64> writeDocumentFile(QString path);

} // namespace vexo::backup_shared
