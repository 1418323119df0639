#include "core/ops/todo_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/records/moment_cols.h"
#include "core/tables.h"

namespace vexo {

namespace {
const QString &kTable = table::kTodos;
// Neighbouring string literals are joined at compile time, which lets this list sit in the middle
// of a QStringLiteral; a QString constant could not.
#define TODO_COLS                                                                                                      \
    "id, title, projectId, onDashboard, boardCol, priority, sortOrder, dueAt, completedAt, createdAt, buildId, recur"
} // namespace

QString ops::detail::todoSelect() { return QStringLiteral("SELECT " TODO_COLS " FROM todos"); }

QString ops::detail::openTodosQuery(bool forProject, const QString &sort, const QString &narrowing)
{
    // SQLite sorts NULL first, so "due" orders by dueAt IS NULL before the date itself: 0 for
    // dated to-dos, 1 for undated ones, which therefore come last.
    QString order;
    if (sort == QLatin1String("priority"))
        order = QStringLiteral("priority DESC, sortOrder");
    else if (sort == QLatin1String("due"))
        order = QStringLiteral("dueAt IS NULL, dueAt, sortOrder");
    else
        order = QStringLiteral("sortOrder, createdAt");
    QString where = forProject ? QStringLiteral("completedAt IS NULL AND projectId = ?")
                               : QStringLiteral("completedAt IS NULL AND (projectId IS NULL OR onDashboard = 1)");
    // AND binds tighter than OR, so without the brackets a narrowing such as "a OR b" would let
    // completed to-dos in through b.
    if (!narrowing.isEmpty())
        where += QStringLiteral(" AND (") + narrowing + QLatin1Char(')');
    // Both places are filled by one arg call, so a "%2" inside the narrowing text is not taken for
    // the order.
    return todoSelect() + QStringLiteral(" WHERE %1 ORDER BY %2").arg(where, order);
}

QCoro::Task<QList<Todo>> ops::openTodos(AppDb &db, std::optional<qint64> projectId, QString sort)
{
    // The same optional decides the query's form and its parameters, and the two must agree: the
    // project form has one placeholder, the dashboard form has none.
    const QString query = detail::openTodosQuery(projectId.has_value(), sort);
    const QVariantList params = projectId ? QVariantList{*projectId} : QVariantList{};
    auto job =
        db.run([query, params](Sql &sql) { return queryRecords<Todo>(sql, kTable, query, params, &Todo::fromRow); });
    co_return co_await job;
}

QCoro::Task<QList<Todo>> ops::completedTodos(AppDb &db, int limit)
{
    auto job = db.run([limit](Sql &sql) {
        return queryRecords<Todo>(sql, kTable,
                                  QStringLiteral("SELECT " TODO_COLS " FROM todos WHERE completedAt IS NOT NULL "
                                                 "ORDER BY completedAt DESC LIMIT ?"),
                                  {limit}, &Todo::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::completedSince(AppDb &db, QDateTime time)
{
    const QString since = localIso(time);
    auto job = db.run([since](Sql &sql) {
        return sql.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt >= ?"), {since}).toLongLong();
    });
    co_return co_await job;
}

// The start is included and the end is not, so a to-do completed exactly where two adjoining
// periods meet belongs to the later one alone.
QCoro::Task<QList<Todo>> ops::completedBetween(AppDb &db, QDateTime from, QDateTime to)
{
    const QVariantList params{localIso(from), localIso(to)};
    auto job = db.run([params](Sql &sql) {
        return queryRecords<Todo>(sql, kTable,
                                  QStringLiteral("SELECT " TODO_COLS
                                                 " FROM todos WHERE completedAt >= ? AND completedAt < ? "
                                                 "ORDER BY completedAt DESC"),
                                  params, &Todo::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<QList<int>> ops::completionsPerDay(AppDb &db)
{
    const QDate today = Clock::current().date();
    // Only the last days' rows: stamps start with their date, and a day of margin covers those
    // written with another zone's offset.
    const QString from = today.addDays(-8).toString(Qt::ISODate);
    auto job = db.run([from](Sql &sql) {
        QStringList stamps;
        for (const Row &r : sql.query(QStringLiteral("SELECT completedAt FROM todos WHERE completedAt >= ?"), {from}))
            stamps << r.text(u"completedAt");
        return stamps;
    });
    const QStringList stamps = co_await job;
    QList<int> counts(7, 0);
    for (const QString &s : stamps) {
        const auto t = parseMoment(s);
        if (!t)
            continue;
        // Calendar days, not elapsed hours: the day after a spring change is only 23 hours long.
        const qint64 k = t->date().daysTo(today);
        // A to-do completed two days ago has k = 2 and adds to slot 4; today's go to slot 6. Rows
        // from the margin give k = 7 or more and times ahead of today a negative k, and neither is
        // counted.
        if (k >= 0 && k < 7)
            ++counts[6 - k];
    }
    co_return counts;
}

QCoro::Task<QList<Todo>> ops::doneTodosForProject(AppDb &db, qint64 projectId)
{
    auto job = db.run([projectId](Sql &sql) {
        return queryRecords<Todo>(sql, kTable,
                                  QStringLiteral("SELECT " TODO_COLS
                                                 " FROM todos WHERE projectId = ? AND completedAt IS NOT NULL "
                                                 "ORDER BY completedAt DESC LIMIT 30"),
                                  {projectId}, &Todo::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveTodo(AppDb &db, Todo todo, std::optional<Todo> loaded)
{
    return ops::saveEdit(db, kTable, std::move(todo), std::move(loaded));
}

QCoro::Task<QList<qint64>> ops::saveTodos(AppDb &db, QList<Todo> todos)
{
    return ops::saveRecords(db, kTable, std::move(todos));
}

QCoro::Task<RemovedRows> ops::deleteTodo(AppDb &db, qint64 id) { return ops::removeRecord(db, kTable, id); }

QCoro::Task<> ops::reorderTodos(AppDb &db, QList<Todo> &todos)
{
    // The list in memory is renumbered before the write and not touched after the await. If the
    // write fails, the caller's list holds the new positions while the table keeps the old ones.
    QVariantList ids;
    for (qsizetype i = 0; i < todos.size(); ++i) {
        todos[i].sortOrder = i;
        ids << optIdValue(todos[i].id);
    }
    auto job = db.run([ids](Sql &sql) {
        Transaction tx(sql);
        for (qsizetype i = 0; i < ids.size(); ++i)
            sql.exec(QStringLiteral("UPDATE todos SET sortOrder = ? WHERE id = ?"), {qint64(i), ids[i]});
        tx.commit();
    });
    co_await job;
}

QCoro::Task<> ops::completeTodos(AppDb &db, QList<qint64> ids, QDateTime at)
{
    // The time is converted once for the whole job, so all the rows get the same stamp. An id
    // without a row updates nothing and does not stop the others.
    auto job = db.run([ids, at = momentValue(at)](Sql &sql) {
        Transaction tx(sql);
        for (const qint64 id : ids)
            sql.exec(QStringLiteral("UPDATE todos SET completedAt = ? WHERE id = ?"), {at, id});
        tx.commit();
    });
    co_await job;
}

} // namespace vexo
