/*
 * Turns the database into the JSON export document and back. Exports read on the store's worker,
 * either into one byte array or piece by piece into a file that takes its name only once whole.
 * Imports meet in replaceFrom, which decodes on the thread pool, checks and snapshots when asked
 * to, replaces the tables in one store job and only then announces the change. importJson wraps
 * that path in a sync pause.
 */
#include "services/backup.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/sync_ops.h"
#include "core/store_changes.h"
#include "services/backup_shared.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <qcoro/qcorofuture.h>

namespace vexo {

using namespace backup_shared;

// QSaveFile writes beside the target and renames on commit, so a failure at any step leaves an
// existing file at `path` as it was.
void backup_shared::writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw BackupError(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which puts its own error text in place of the cause.
        const QString why = out.errorString();
        out.cancelWriting();
        throw BackupError(why);
    }
    if (!out.commit())
        throw BackupError(out.errorString());
}

// A piece that `out` takes only in part counts as failed. On false the cause is left in
// out.errorString(), where writeDocumentFile looks for it.
bool backup_shared::writeDocumentTo(Sql &sql, const QString &exportedAt, QIODevice &out, qint64 *rowCount)
{
    return ops::detail::writeExportDocument(
        sql, exportedAt, [](const QString &key) { return sync_keys::isSecretKey(key); },
        [&out](QByteArrayView piece) { return out.write(piece.data(), piece.size()) == piece.size(); }, rowCount);
}

// The job hands a file error back as text, an empty one meaning success, and it becomes a
// BackupError after the await. If the database read throws instead, the uncommitted QSaveFile is
// destroyed and `path` keeps its old content.
QCoro::Task<qint64> backup_shared::writeDocumentFile(QString path)
{
    const QString at = localIso(Clock::current());
    auto job = AppDb::instance().run([at, path](Sql &sql) -> std::pair<qint64, QString> {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {0, out.errorString()};
        qint64 rows = 0;
        if (!writeDocumentTo(sql, at, out, &rows)) {
            const QString why = out.errorString();
            out.cancelWriting();
            return {0, why};
        }
        if (!out.commit())
            return {0, out.errorString()};
        return {rows, QString()};
    });
    const auto [rows, failure] = co_await job;
    if (!failure.isEmpty())
        throw BackupError(failure);
    co_return rows;
}

QJsonObject BackupService::decodeTables(const QByteArray &text, const QString &missingTables)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        throw ops::DocumentError(err.errorString());
    // Valid JSON that is not an object, such as [1, 2], gives an empty object here, so it ends in
    // `missingTables` like a document without the member.
    const QJsonValue tables = doc.object().value(QStringLiteral("tables"));
    if (!tables.isObject())
        throw ops::DocumentError(missingTables);
    return tables.toObject();
}

// The arguments are taken by value because the caller's own may be gone while this is suspended.
// An error thrown on the pool comes out of the co_await.
QCoro::Task<QJsonObject> BackupService::decodeOffThread(QByteArray text, QString missingTables)
{
    auto decoding = QtConcurrent::run([text, missingTables] { return decodeTables(text, missingTables); });
    co_return co_await decoding;
}

QCoro::Task<QByteArray> BackupService::exportString()
{
    const QString at = localIso(Clock::current());
    auto job = AppDb::instance().run([at](Sql &sql) {
        return ops::detail::exportDocument(sql, at, [](const QString &key) { return sync_keys::isSecretKey(key); });
    });
    co_return co_await job;
}

QCoro::Task<std::shared_ptr<QTemporaryFile>> BackupService::exportTempFile()
{
    const QString dir = AppDb::dataDir();
    QDir().mkpath(dir);
    // If the write below throws, the last reference goes with this frame and the temporary file is
    // removed.
    auto file = std::make_shared<QTemporaryFile>(QDir(dir).filePath(QStringLiteral("sync-out-XXXXXX.json")));
    if (!file->open())
        throw BackupError(QStringLiteral("Could not write the sync document: %1").arg(file->errorString()));
    file->close(); // written under its name; removed by name with the object
    co_await writeDocumentFile(file->fileName());
    co_return file;
}

QCoro::Task<int> BackupService::replaceFrom(QByteArray text, bool snapshotFirst)
{
    const QJsonObject tables = co_await decodeOffThread(std::move(text), ops::notAnExportFileMessage());
    const ops::KeyFilter keep(&sync_keys::keptByEveryImport);
    if (snapshotFirst) {
        // A refused document must not push a good snapshot out. Checked off the UI thread: a
        // large document holds many rows.
        QFuture<void> checking = QtConcurrent::run([tables, keep] {
            ops::checkDocument(tables, ops::notAnExportFileMessage(), keep, ops::latestAcceptedStamp());
        });
        // Either await may throw, and both come before the store job, so a refused document or a
        // failed snapshot leaves the tables untouched.
        co_await checking;
        co_await writePreSyncSnapshot();
    }
    AppDb &db = AppDb::instance();
    auto job = db.run([tables, keep](Sql &sql) {
        holdNotice(); // said by the whole-store notice below
        return ops::detail::replaceTables(sql, tables, keep);
    });
    const int inserted = co_await job;
    // Reached only when the job did not throw, so a failed import announces nothing.
    db._bump(false);
    co_return inserted;
}

QCoro::Task<int> BackupService::importString(QByteArray text)
{
    co_return co_await replaceFrom(std::move(text), false);
}

QCoro::Task<int> BackupService::importSynced(QByteArray text) { co_return co_await replaceFrom(std::move(text), true); }

QCoro::Task<qint64> BackupService::exportJson(QString path)
{
    try {
        co_return co_await writeDocumentFile(path);
    } catch (const BackupError &e) {
        // Only file errors gain the path; database errors pass through unchanged.
        throw BackupError(QStringLiteral("Could not write %1: %2").arg(path, QString::fromStdString(e.what())));
    }
}

std::optional<QByteArray> BackupService::readWhole(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = in.readAll();
    // readAll returns what it had read when an error struck, so without this test a cut-off file
    // would pass for a whole one. An empty file is not an error here; the decoder refuses it
    // later.
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

QCoro::Task<int> BackupService::importJson(QString path)
{
    auto reading = QtConcurrent::run([path] { return readWhole(path); });
    std::optional<QByteArray> text = co_await reading;
    // Checked before the pause, so an unreadable file never pauses sync.
    if (!text)
        throw BackupError(QStringLiteral("Could not read %1").arg(QDir::toNativeSeparators(path)));
    // Holds `text` by reference, which is valid because this frame stays suspended until pausedFor
    // ends. It may run only once, since the call moves the bytes out.
    std::function<QCoro::Task<int>()> importing = [&text] { return replaceFrom(std::move(*text), true); };
    co_return co_await sync_pause::pausedFor(sync_pause::Reason::import, std::move(importing));
}

} // namespace vexo
