// What the backup service's files share: the database's file name in a backup, error texts, the
// off-thread runner, the whole-file write and the export document's writer (which folder sync's
// exchange file uses too).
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

class QIODevice;

namespace vexo {
class Sql;
}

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

// Writes the export document (secret keys left out) to `out` as it is read, in pieces: false when
// a piece could not be written. On the store's worker, inside its job.
bool writeDocumentTo(Sql &sql, const QString &exportedAt, QIODevice &out, qint64 *rowCount = nullptr);

// Writes the export document to `path` as it is read, on the store's worker, replacing the file
// only once all of it is written: a large database is never held whole in memory. Answers the
// rows written; throws BackupError with the reason the file could not be written.
QCoro::Task<qint64> writeDocumentFile(QString path);

} // namespace vexo::backup_shared
