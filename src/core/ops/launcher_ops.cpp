#include "core/ops/launcher_ops.h"

#include "core/app_db.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/store_changes.h"

namespace vexo {

namespace {
const QString kTable = QStringLiteral("launchers");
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
    return ops::saveEdit(db, kTable, std::move(launcher), std::move(loaded));
}

QCoro::Task<> ops::deleteLauncher(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM launchers WHERE id = ?"), {id}); });
    co_await job;
    bumpTables(db, {kTable});
}

} // namespace vexo
