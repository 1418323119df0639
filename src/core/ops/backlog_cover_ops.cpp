#include "core/ops/backlog_cover_ops.h"

#include "core/app_db.h"

namespace vexo {

QCoro::Task<> setBacklogCover(AppDb &db, qint64 id, QString path)
{
    auto job = db.run([id, path](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE backlog SET imagePath = ? WHERE id = ?"), {path, id});
    });
    co_await job;
}

} // namespace vexo
