/*
 * Answers the dashboard's blocks, each with one store job, so that a page and its total, or habits
 * and their days, are read together. Moments are turned into local ISO text before the job starts
 * and compared as text with the stored columns. Which open to-dos belong to the dashboard is
 * decided twice, by kOnDashboard for counting and moving and by openTodosQuery for the rows shown,
 * and the two must agree. Only moving a to-do writes.
 */
#include "core/ops/dashboard_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/note_columns.h"
#include "core/ops/todo_ops.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

// The days gather under their habit's id. A habit with no day from fromDay on is still listed in
// habits but gets no entry in days.
QCoro::Task<HabitLog> ops::habitDaysSince(AppDb &db, QString fromDay)
{
    auto job = db.run([fromDay](Sql &sql) {
        HabitLog log;
        log.habits = detail::habitsInOrder(sql);
        for (const Row &r :
             sql.query(QStringLiteral("SELECT habitId, day FROM habit_log WHERE day >= ? ORDER BY habitId"), {fromDay}))
            log.days[r.integer(u"habitId")].insert(r.text(u"day"));
        return log;
    });
    co_return co_await job;
}

QCoro::Task<std::optional<Meeting>> ops::latestMeeting(AppDb &db)
{
    // The same order as ops::meetings, cut to one row, so only one transcript is loaded. The id
    // settles equal start times, and an empty table gives nullopt.
    auto job = db.run([](Sql &sql) {
        const QList<Meeting> found = queryRecords<Meeting>(
            sql, table::kMeetings,
            QStringLiteral("SELECT id, title, projectId, startedAt, durationSec, audioPath, transcript, notes, "
                           "attendees, createdAt FROM meetings ORDER BY startedAt DESC, id DESC LIMIT 1"),
            {}, &Meeting::fromRow);
        return found.isEmpty() ? std::nullopt : std::optional<Meeting>(found.first());
    });
    co_return co_await job;
}

QCoro::Task<ProjectActivity> ops::projectActivity(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        ProjectActivity out;
        // A project without open to-dos gets no row here, so its id is absent from open rather
        // than mapped to 0.
        for (const Row &r :
             sql.query(QStringLiteral("SELECT projectId, COUNT(*) AS n FROM todos WHERE projectId IS NOT NULL "
                                      "AND completedAt IS NULL GROUP BY projectId")))
            out.open.insert(qint64(r.real(u"projectId")), qint64(r.real(u"n")));
        // A to-do counts by its completion, or by its creation while open; a note by its last
        // change. The outer MAX joins both halves into one row per project: a to-do completed on 9
        // May and a note changed on 12 May give 12 May.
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

QCoro::Task<CompletedCounts> ops::completedCounts(AppDb &db, QDateTime week, QDateTime month, QDateTime year)
{
    const QString w = localIso(week), m = localIso(month), y = localIso(year);
    // The earliest bound is not always the year's: on 1 January 2025, a Wednesday, a week begun on
    // Monday falls on 30 December 2024. A to-do completed that Monday then counts for the week but
    // for neither month nor year.
    const QString from = std::min({w, m, y});
    auto job = db.run([w, m, y, from](Sql &sql) {
        CompletedCounts c;
        // Each comparison yields 0 or 1, so its total is a count. TOTAL gives 0.0 when no row
        // matches, where SUM would give NULL. Open to-dos drop out in the WHERE, as a NULL
        // completedAt satisfies no comparison.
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

QCoro::Task<CompletedPage> ops::completedPage(AppDb &db, QDateTime from, QDateTime to, int offset, int limit,
                                              bool withTotal)
{
    const QString query =
        ops::detail::todoSelect() + QStringLiteral(" WHERE completedAt >= ? AND completedAt < ? "
                                                   "ORDER BY completedAt DESC, id DESC LIMIT ? OFFSET ?");
    auto job = db.run([query, lo = localIso(from), hi = localIso(to), offset, limit, withTotal](Sql &sql) {
        CompletedPage page;
        // The SQL has LIMIT before OFFSET, so limit is bound first, the reverse of the parameter
        // order above.
        page.rows = queryRecords<Todo>(sql, table::kTodos, query, {lo, hi, limit, offset}, &Todo::fromRow);
        if (withTotal)
            page.total =
                sql.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt >= ? AND completedAt < ?"),
                           {lo, hi})
                    .toLongLong();
        return page;
    });
    co_return co_await job;
}

namespace {
// The parentheses are needed because AND binds tighter than OR: without them a completed to-do
// with onDashboard = 1 would count too.
const QString kOnDashboard = QStringLiteral("completedAt IS NULL AND (projectId IS NULL OR onDashboard = 1)");
} // namespace

QCoro::Task<TodoPage> ops::dashboardTodoPage(AppDb &db, QString sort, int offset, int limit)
{
    const QString query = ops::detail::openTodosQuery(false, sort) + QStringLiteral(" LIMIT ? OFFSET ?");
    auto job = db.run([query, offset, limit](Sql &sql) {
        TodoPage page;
        page.rows = queryRecords<Todo>(sql, table::kTodos, query, {limit, offset}, &Todo::fromRow);
        page.total = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE ") + kOnDashboard).toLongLong();
        return page;
    });
    co_return co_await job;
}

QCoro::Task<QList<Todo>> ops::dashboardTodosDue(AppDb &db, QDateTime before, int limit)
{
    // The extra condition brings the first placeholder and LIMIT the second, hence before and then
    // limit in the binding. A to-do due exactly at before is left out.
    const QString query = ops::detail::openTodosQuery(false, QStringLiteral("manual"),
                                                      QStringLiteral("dueAt IS NOT NULL AND dueAt < ?")) +
                          QStringLiteral(" LIMIT ?");
    auto job = db.run([query, before = localIso(before), limit](Sql &sql) {
        return queryRecords<Todo>(sql, table::kTodos, query, {before, limit}, &Todo::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<> ops::moveDashboardTodo(AppDb &db, qint64 id, int to)
{
    auto job = db.run([id, to](Sql &sql) {
        struct Place {
            qint64 id, sortOrder;
        };
        // The place `to` counts in this order, so it has to match the "manual" order in which the
        // block shows its rows.
        QList<Place> order;
        for (const Row &r : sql.query(QStringLiteral("SELECT id, sortOrder FROM todos WHERE ") + kOnDashboard +
                                      QStringLiteral(" ORDER BY sortOrder, createdAt")))
            order.append({r.integer(u"id"), r.integer(u"sortOrder")});
        qsizetype from = -1;
        for (qsizetype i = 0; i < order.size() && from < 0; ++i)
            if (order[i].id == id)
                from = i;
        // The to-do may have been completed, deleted or taken off the dashboard meanwhile; the
        // order then stays as stored.
        if (from < 0)
            return;
        // Among four to-dos, -1 becomes 0 and 99 becomes 3. The list holds at least the found row,
        // so the upper bound is never negative.
        order.move(from, std::clamp<qsizetype>(to, 0, order.size() - 1));
        // Places are renumbered from 0 in one transaction, so that no half-shifted order is
        // stored. With A, B, C, D at 0 to 3, moving D to 1 writes D = 1, B = 2 and C = 3 and
        // leaves A alone. Equal or gapped numbers are evened out on the way.
        Transaction tx(sql);
        for (qsizetype i = 0; i < order.size(); ++i)
            if (order[i].sortOrder != i)
                sql.exec(QStringLiteral("UPDATE todos SET sortOrder = ? WHERE id = ?"), {qint64(i), order[i].id});
        tx.commit();
    });
    co_await job;
}

QCoro::Task<NotePage> ops::dashboardNotePage(AppDb &db, QString query, std::optional<QString> folder, int offset,
                                             int limit, bool withTotals)
{
    // The condition and params grow in step: each placeholder added needs its value appended at
    // the same point. Texts from the user are only bound, never pasted into the SQL.
    QString where = QStringLiteral("projectId IS NULL");
    QVariantList params;
    if (folder) {
        where += QStringLiteral(" AND folder = ?");
        params << *folder;
    }
    if (!query.isEmpty()) {
        where += QStringLiteral(" AND folded_contains(text, ?)");
        params << query;
    }
    const QString select =
        QStringLiteral("SELECT %1 FROM notes WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?")
            .arg(QLatin1String(ops::detail::kNoteColumns), where, QLatin1String(ops::detail::kNoteOrder));
    params << limit << offset;
    auto job = db.run([select, params, withTotals](Sql &sql) {
        NotePage page;
        page.rows = queryRecords<Note>(sql, table::kNotes, select, params, &Note::fromRow);
        // The recursive query starts at the smallest folder name and asks each time for the next
        // larger one. With notes in Home, Work and Work it yields Home, Work and a NULL, which
        // ends the walk and is filtered out.
        if (withTotals) {
            page.total = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE projectId IS NULL")).toLongLong();
            // One step of the folder index per folder, however many notes each holds.
            for (const Row &r : sql.query(QStringLiteral(
                     "WITH RECURSIVE f(folder) AS (SELECT MIN(folder) FROM notes WHERE projectId IS NULL AND "
                     "folder > '' UNION ALL SELECT (SELECT MIN(folder) FROM notes WHERE projectId IS NULL AND "
                     "folder > f.folder) FROM f WHERE f.folder IS NOT NULL) SELECT folder FROM f WHERE folder IS "
                     "NOT NULL")))
                page.folders << r.text(u"folder");
            std::sort(page.folders.begin(), page.folders.end()); // by character codes
        }
        return page;
    });
    co_return co_await job;
}

} // namespace vexo
