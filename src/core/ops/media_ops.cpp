#include "core/ops/media_ops.h"

#include "core/app_db.h"

namespace vexo {

QCoro::Task<> setMediaImagePath(AppDb &db, qint64 id, QString path)
{
    auto job = db.run([id, path](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE media SET imagePath = ? WHERE id = ?"), {path, id});
    });
    co_await job;
}

} // namespace vexo
