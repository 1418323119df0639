/*
 * Counts the open to-dos of each project with one grouped query and returns them as a hash.
 */
#include "core/ops/project_counts.h"

#include "core/app_db.h"

namespace vexo {

QString ops::detail::openTodoCountsQuery()
{
    // ix_todos_project_open (projectId, completedAt) serves it without touching the rows.
    return QStringLiteral("SELECT projectId, COUNT(*) AS n FROM todos WHERE completedAt IS NULL AND projectId IS NOT "
                          "NULL GROUP BY projectId");
}

QCoro::Task<QHash<qint64, int>> ops::openTodoCounts(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        QHash<qint64, int> out;
        // GROUP BY yields each projectId once, so no insert overwrites an earlier count. Look up
        // absent projects with a default of 0.
        for (const Row &r : sql.query(detail::openTodoCountsQuery()))
            out.insert(r.integer(u"projectId"), int(r.integer(u"n")));
        return out;
    });
    co_return co_await job;
}

} // namespace vexo
