#include "core/ops/launcher_ops.h"

#include "core/app_db.h"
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

QCoro::Task<> LauncherOps::saveLauncher(Launcher &launcher)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([row = launcher.toRow(), id = launcher.id](Sql &sql) { return saveRow(sql, kTable, row, id); });
    launcher.id = co_await job;
    bumpTables(db, {kTable});
}

QCoro::Task<> LauncherOps::deleteLauncher(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM launchers WHERE id = ?"), {id}); });
    co_await job;
    bumpTables(db, {kTable});
}

} // namespace vexo
