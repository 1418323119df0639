#include "core/ops/backlog_cover_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/store_changes.h"
#include "core/tables.h"

namespace vexo {

QCoro::Task<> ops::setBacklogCover(AppDb &db, qint64 id, QString path)
{
    auto job = db.run([id, path](Sql &sql) {
        updateRow(sql, table::kBacklog, {{QStringLiteral("imagePath"), path}}, id);
    });
    co_await job;
}

QCoro::Task<> ops::storeBacklogCover(AppDb &db, qint64 id, QString path)
{
    auto write = setBacklogCover(db, id, path);
    co_await std::move(write);
    // The one row, so that the shelf reads only it again.
    bumpTables(db, {QStringLiteral("backlog/") + QString::number(id)});
}

} // namespace vexo
