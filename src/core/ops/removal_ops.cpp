#include "core/ops/removal_ops.h"

#include "core/app_db.h"
#include "core/ops/sync_rows.h"
#include "core/store_changes.h"

namespace vexo {

qsizetype RemovedRows::rowCount() const
{
    qsizetype n = 0;
    for (const Table &t : tables)
        n += t.rows.size();
    return n;
}

QStringList RemovedRows::tableNames() const
{
    QStringList out;
    for (const Table &t : tables)
        if (!out.contains(t.name))
            out << t.name;
    return out;
}

int ops::takeRows(Sql &sql, RemovedRows &into, const QString &table, const QString &where, const QVariantList &params)
{
    const QString name = Sql::checkedIdentifier(table);
    RemovedRows::Table kept{name, {}, {}};
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(name, where));
        st.bindAll(params);
        const int n = st.columnCount();
        for (int i = 0; i < n; ++i)
            kept.columns << st.columnName(i);
        while (st.step()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << st.column(i);
            kept.rows << std::move(row);
        }
    }
    const int removed = sql.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, where), params);
    if (!kept.rows.isEmpty())
        into.tables << std::move(kept);
    return removed;
}

QCoro::Task<> ops::restoreRemoved(AppDb &db, RemovedRows removed)
{
    if (removed.isEmpty())
        co_return;
    const QStringList touched = removed.tableNames();
    auto job = db.run([removed = std::move(removed)](Sql &sql) {
        // Under the sync guard the rows keep the identities and stamps they bring, as an import's do.
        sync_ops::detail::underGuard(sql, [&] {
            for (const RemovedRows::Table &t : removed.tables) {
                QStringList names, marks;
                for (const QString &c : t.columns) {
                    names << Sql::checkedIdentifier(c);
                    marks << QStringLiteral("?");
                }
                const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(Sql::checkedIdentifier(t.name), names.join(QLatin1Char(',')),
                                                marks.join(QLatin1Char(',')));
                const int uid = int(t.columns.indexOf(QStringLiteral("uid")));
                for (const QVariantList &row : t.rows) {
                    sql.exec(insert, row);
                    if (uid >= 0 && !row.at(uid).isNull())
                        sql.exec(QStringLiteral("DELETE FROM tombstones WHERE uid = ?"), {row.at(uid)});
                }
            }
            return 0;
        });
    });
    co_await job;
    bumpTables(db, touched);
}

} // namespace vexo
