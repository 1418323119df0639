#include "core/ops/dashboard_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"

namespace vexo {

QCoro::Task<MoneyTotals> moneyTotals(AppDb &db, QDateTime from, QDateTime to)
{
    auto job = db.run([from = localIso(from), to = localIso(to)](Sql &sql) {
        MoneyTotals m;
        for (const Row &r : sql.query(QStringLiteral("SELECT kind, TOTAL(amount) AS total FROM fin_entries "
                                                     "WHERE date >= ? AND date < ? GROUP BY kind"),
                                      {from, to})) {
            const QString kind = r.text(u"kind");
            if (kind == QLatin1String("Income"))
                m.income = r.real(u"total");
            else if (kind == QLatin1String("Expense"))
                m.expenses = r.real(u"total");
        }
        return m;
    });
    co_return co_await job;
}

QCoro::Task<ProjectActivity> projectActivity(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        ProjectActivity out;
        for (const Row &r :
             sql.query(QStringLiteral("SELECT projectId, COUNT(*) AS n FROM todos WHERE projectId IS NOT NULL "
                                      "AND completedAt IS NULL GROUP BY projectId")))
            out.open.insert(qint64(r.real(u"projectId")), qint64(r.real(u"n")));
        for (const Row &r : sql.query(QStringLiteral(
                 "SELECT projectId, MAX(m) AS m FROM ("
                 " SELECT projectId, MAX(COALESCE(completedAt, createdAt)) AS m FROM todos WHERE projectId IS NOT NULL "
                 "GROUP BY projectId"
                 " UNION ALL"
                 " SELECT projectId, MAX(updatedAt) AS m FROM notes WHERE projectId IS NOT NULL GROUP BY projectId"
                 ") GROUP BY projectId")))
            out.last.insert(qint64(r.real(u"projectId")), r.text(u"m"));
        return out;
    });
    co_return co_await job;
}

QCoro::Task<CompletedCounts> completedCounts(AppDb &db, QDateTime week, QDateTime month, QDateTime year)
{
    const QString w = localIso(week), m = localIso(month), y = localIso(year);
    const QString from = std::min({w, m, y});
    auto job = db.run([w, m, y, from](Sql &sql) {
        CompletedCounts c;
        const auto row =
            sql.queryOne(QStringLiteral("SELECT TOTAL(completedAt >= ?) AS w, TOTAL(completedAt >= ?) AS m, "
                                        "TOTAL(completedAt >= ?) AS y FROM todos WHERE completedAt >= ?"),
                         {w, m, y, from});
        if (row) {
            c.week = qint64(row->real(u"w"));
            c.month = qint64(row->real(u"m"));
            c.year = qint64(row->real(u"y"));
        }
        return c;
    });
    co_return co_await job;
}

} // namespace vexo
