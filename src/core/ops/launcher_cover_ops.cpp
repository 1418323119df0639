/*
 * Hands updateRow a one-column map inside a store job, so no stale copy of the whole launcher is
 * written.
 */
#include "core/ops/launcher_cover_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

QCoro::Task<> ops::setLauncherImage(AppDb &db, qint64 id, QString path)
{
    auto job = db.run([id, path](Sql &sql) {
        updateRow(sql, table::kLaunchers, {{QStringLiteral("imagePath"), path}}, id);
    });
    co_await job;
}

} // namespace vexo
