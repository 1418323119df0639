/*
 * Reads the launchers in one store job and passes saves and deletes to the shared record helpers,
 * all with the same table name.
 */
#include "core/ops/launcher_ops.h"

#include "core/app_db.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

namespace {
const QString &kTable = table::kLaunchers;
}

QCoro::Task<QList<Launcher>> ops::launchers(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        return queryRecords<Launcher>(sql, kTable, QStringLiteral("SELECT * FROM launchers ORDER BY name"), {},
                                      &Launcher::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveLauncher(AppDb &db, Launcher launcher, std::optional<Launcher> loaded)
{
    // No co_await here: saveEdit's own task is returned, so both records are moved on rather than
    // copied.
    return ops::saveEdit(db, kTable, std::move(launcher), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteLauncher(AppDb &db, qint64 id) { return ops::removeRecord(db, kTable, id); }

} // namespace vexo
