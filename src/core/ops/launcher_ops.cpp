#include "core/ops/launcher_ops.h"

#include "core/app_db.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/store_changes.h"

namespace vexo {

namespace {
const QString kTable = QStringLiteral("launchers");
}

QCoro::Task<QList<Launcher>> LauncherOps::launchers()
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([](Sql &sql) {
        return queryRecords<Launcher>(sql, kTable, QStringLiteral("SELECT * FROM launchers ORDER BY name"), {},
                                      &Launcher::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> LauncherOps::saveLauncher(Launcher launcher)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kTable, std::move(launcher));
}

QCoro::Task<> LauncherOps::deleteLauncher(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM launchers WHERE id = ?"), {id}); });
    co_await job;
    bumpTables(db, {kTable});
}

} // namespace vexo
