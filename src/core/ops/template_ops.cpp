/*
 * Reads templates in two shapes, each in its own db.run job: a name-sorted list that never loads
 * the bodies, and one full row by id as a map.
 */
#include "core/ops/template_ops.h"

#include "core/app_db.h"

namespace vexo {

QCoro::Task<QList<TemplateItem>> ops::templateItems(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        QList<TemplateItem> out;
        // The columns are read by position below, so their order here must match the members of
        // TemplateItem.
        Stmt st = sql.prepare(QStringLiteral("SELECT id, name, kind FROM templates ORDER BY name COLLATE NOCASE"));
        while (st.step())
            out.append({st.column(0).toLongLong(), st.column(1).toString(), st.column(2).toString()});
        return out;
    });
    co_return co_await job;
}

QCoro::Task<std::optional<QVariantMap>> ops::templateRow(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) -> std::optional<QVariantMap> {
        const std::optional<Row> row =
            sql.queryOne(QStringLiteral("SELECT id, name, kind, body, createdAt FROM templates WHERE id = ?"), {id});
        if (!row)
            return std::nullopt;
        return row->toMap();
    });
    co_return co_await job;
}

} // namespace vexo
