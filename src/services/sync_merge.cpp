#include "services/sync_merge.h"

#include "core/app_db.h"
#include "core/ops/sync_ops.h"
#include "services/backup.h"
#include "services/sync_keys.h"

namespace vexo {

QString MergeResult::newerNote() const
{
    if (newerRows <= 0)
        return {};
    return QStringLiteral("%1 record(s) from a newer version of VeXo Portal were skipped \u2014 update this copy.")
        .arg(newerRows);
}

QCoro::Task<MergeResult> SyncMerge::mergeDataset(QJsonObject document)
{
    const QJsonValue tables = document.value(QStringLiteral("tables"));
    if (!tables.isObject())
        throw sync_ops::DocumentError(sync_ops::notAnExportMessage());
    co_return co_await mergeTables(tables.toObject());
}

QCoro::Task<MergeResult> SyncMerge::mergeText(QByteArray text)
{
    const QJsonObject tables = co_await BackupService::decodeOffThread(std::move(text), sync_ops::notAnExportMessage());
    co_return co_await mergeTables(tables);
}

QCoro::Task<MergeResult> SyncMerge::mergeTables(QJsonObject tables)
{
    AppDb &db = AppDb::instance();
    auto job = db.run([tables](Sql &sql) {
        return sync_ops::mergeTables(sql, tables, sync_ops::KeyFilter(&sync_keys::keptByMerge));
    });
    const sync_ops::MergeCounts counts = co_await job;
    db._bump(false);
    co_return MergeResult{counts.changes, counts.newerRows};
}

} // namespace vexo
