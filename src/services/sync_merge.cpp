#include "services/sync_merge.h"

#include "core/app_db.h"
#include "core/ops/sync_ops.h"
#include "core/store_changes.h"
#include "services/backup.h"
#include "services/error_log.h"
#include "services/sync_keys.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace vexo {

QCoro::Task<MergeResult> SyncMerge::mergeDataset(QJsonObject document)
{
    const QJsonValue tables = document.value(QStringLiteral("tables"));
    if (!tables.isObject())
        throw ops::DocumentError(ops::notAnExportMessage());
    co_return co_await mergeTables(tables.toObject());
}

QCoro::Task<MergeResult> SyncMerge::mergeText(QByteArray text, bool snapshotFirst)
{
    const QJsonObject tables = co_await BackupService::decodeOffThread(std::move(text), ops::notAnExportMessage());
    if (snapshotFirst) {
        // A refused document must not push a good snapshot out. Checked off the UI thread: a
        // large document holds many rows.
        QFuture<void> checking = QtConcurrent::run([tables] {
            ops::checkDocument(tables, ops::notAnExportMessage(), ops::KeyFilter(&sync_keys::keptByMerge),
                               ops::latestAcceptedStamp());
        });
        co_await checking;
        co_await BackupService::writePreSyncSnapshot();
    }
    co_return co_await mergeTables(tables);
}

QCoro::Task<int> SyncMerge::settleStamps()
{
    AppDb &db = AppDb::instance();
    auto job = db.run([](Sql &sql) {
        keepDataStamp(); // the times are moved back, nothing the user wrote changed
        return ops::detail::settleFutureStamps(sql, ops::latestAcceptedStamp());
    });
    ops::SettledStamps settled;
    try {
        settled = co_await job;
    } catch (const std::exception &e) {
        // Writes refused (a moved data folder): the document goes as it is, and the other side
        // says which record it refuses.
        ErrorLog::instance().write(QStringLiteral("sync"), QStringLiteral("change times ahead of the clock kept: ") +
                                                               QString::fromUtf8(e.what()));
    }
    co_return settled.rows;
}

QCoro::Task<MergeResult> SyncMerge::mergeTables(QJsonObject tables)
{
    AppDb &db = AppDb::instance();
    auto job = db.run([tables](Sql &sql) {
        markMergedWrites();
        ops::MergeCounts counts = ops::detail::mergeTables(sql, tables, ops::KeyFilter(&sync_keys::keptByMerge));
        // Only what the merge wrote is announced: a poll of a device in step sends no notice at
        // all (its guard row goes with the next one), and a screen reads again only for its own
        // tables.
        if (counts.tables.isEmpty())
            holdNotice();
        return counts;
    });
    const ops::MergeCounts counts = co_await job;
    // Once per count, so that a live sync with a newer peer does not fill the log.
    static int lastLogged = 0;
    if (counts.newerRows > 0 && counts.newerRows != lastLogged)
        ErrorLog::instance().write(QStringLiteral("sync"),
                                   QStringLiteral("%1 merged record(s) carried fields from a newer version; they were "
                                                  "merged without those fields.")
                                       .arg(counts.newerRows));
    lastLogged = counts.newerRows;
    co_return MergeResult{counts.changes, counts.newerRows};
}

} // namespace vexo
