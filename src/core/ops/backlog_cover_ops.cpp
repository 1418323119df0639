#include "core/ops/backlog_cover_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/store_changes.h"
#include "core/tables.h"

namespace vexo {

namespace {

// The one row, so that the shelf reads only it again. A batch's covers go with the next notice:
// the batch shows them itself as they come.
QCoro::Task<> writeCover(AppDb &db, qint64 id, QString path, bool batch)
{
    auto job = db.run([id, path, batch](Sql &sql) {
        updateRow(sql, table::kBacklog, {{QStringLiteral("imagePath"), path}}, id);
        noteRowWritten(table::kBacklog, id);
        if (batch)
            holdNotice();
    });
    co_await job;
}

} // namespace

QCoro::Task<> ops::setBacklogCover(AppDb &db, qint64 id, QString path)
{
    return writeCover(db, id, std::move(path), true);
}

QCoro::Task<> ops::storeBacklogCover(AppDb &db, qint64 id, QString path)
{
    return writeCover(db, id, std::move(path), false);
}

} // namespace vexo
