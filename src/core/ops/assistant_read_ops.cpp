/*
 * Answers the assistant's overview, search and project list with fixed reads on a Sql the caller
 * already holds, so nothing here awaits or starts a job. The simple counts share one helper that
 * turns an SqlError into "none", and the sums and status counts catch the error themselves and
 * fall back to zero or empty. The search works table by table, so that a failing table costs its
 * own hits and not those of the others.
 */
#include "core/ops/assistant_read_ops.h"

#include "core/cents.h"
#include "core/record_io.h"
#include "core/sqlite.h"
#include "core/tables.h"

#include <sqlite3.h>

namespace vexo {

namespace {

// `where` enters the statement as it is, so it must be fixed SQL text, with anything variable
// passed through `params`. An empty optional means the count failed, which a caller can tell from
// a real 0.
std::optional<qint64> count(Sql &sql, const QString &table, const QString &where = {}, const QVariantList &params = {})
{
    try {
        QString q = QStringLiteral("SELECT COUNT(*) c FROM ") + Sql::checkedIdentifier(table);
        if (!where.isEmpty())
            q += QStringLiteral(" WHERE ") + where;
        return sql.scalar(q, params).toLongLong();
    } catch (const SqlError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<qint64> ops::detail::rowCount(Sql &sql, const QString &table) { return count(sql, table); }

std::optional<qint64> ops::detail::openTodoCount(Sql &sql)
{
    return count(sql, table::kTodos, QStringLiteral("completedAt IS NULL"));
}

std::optional<qint64> ops::detail::upcomingEventCount(Sql &sql, const QString &today)
{
    // date() drops the time of day, so an event from earlier today still counts. A startAt that
    // date() cannot read becomes null and is left out.
    return count(sql, table::kEvents, QStringLiteral("date(startAt) >= date(?)"), {today});
}

std::optional<qint64> ops::detail::activeGoalCount(Sql &sql)
{
    return count(sql, table::kGoals, QStringLiteral("status = 'active'"));
}

double ops::detail::ownedInventoryValue(Sql &sql)
{
    try {
        qint64 cents = 0;
        // Each price turns into cents before it is added, so 0.10 and 0.20 make exactly 30 and
        // long sums do not drift.
        for (const Row &r : sql.query(QStringLiteral("SELECT price FROM inventory WHERE ownedFlag = 1")))
            cents += toCents(r.real(u"price", 0));
        return fromCents(cents);
    } catch (const SqlError &) {
        return 0;
    }
}

SubscriptionCosts ops::detail::subscriptionCosts(Sql &sql, const QDate &today)
{
    try {
        // All subscriptions are read, whatever their status; choosing those that count is left to
        // SubscriptionCosts::of.
        return SubscriptionCosts::of(queryRecords<Subscription>(sql, table::kSubscriptions,
                                                                QStringLiteral("SELECT * FROM subscriptions"), {},
                                                                &Subscription::fromRow),
                                     today);
    } catch (const SqlError &) {
        return {};
    }
}

QList<ops::StatusCount> ops::detail::projectStatusCounts(Sql &sql)
{
    QList<StatusCount> out;
    try {
        for (const Row &r :
             sql.query(QStringLiteral("SELECT status, COUNT(*) c FROM projects GROUP BY status ORDER BY c DESC")))
            out.append({r.value(u"status"), r.integer(u"c")});
    } catch (const SqlError &) {
        return {};
    }
    return out;
}

QList<QList<ops::IdTitle>> ops::detail::searchTables(Sql &sql, const QList<ops::SearchedTable> &tables,
                                                     const QString &text, int limit)
{
    const QByteArray pattern = (QLatin1Char('%') + text + QLatin1Char('%')).toUtf8();
    QList<QList<IdTitle>> out;
    out.reserve(tables.size());
    for (const SearchedTable &t : tables) {
        // Added before anything can fail, so that the nth result list answers the nth table even
        // when that table is skipped.
        QList<IdTitle> &hits = out.emplace_back();
        std::optional<Stmt> st;
        try {
            QStringList conds;
            for (const QString &c : t.columns)
                conds << QStringLiteral("COALESCE(%1,'') LIKE ?").arg(Sql::checkedIdentifier(c));
            // Each searched column brings one mark. The limit is written in as a number, which
            // leaves the patterns as the only parameters, numbered from 1.
            st.emplace(sql.prepare(QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 LIMIT %4")
                                       .arg(Sql::checkedIdentifier(t.titleColumn), Sql::checkedIdentifier(t.table),
                                            conds.join(QStringLiteral(" OR ")))
                                       .arg(limit)));
        } catch (const SqlError &) {
            continue; // a missing table: it is skipped
        }
        // Stepped through the C API: ids and titles are read without a QVariant each.
        sqlite3_stmt *h = st->handle();
        // Every mark gets the same pattern. SQLITE_STATIC makes SQLite keep the pointer without
        // copying, so `pattern` must stay alive and unchanged while the rows are stepped.
        for (int b = 1; b <= t.columns.size(); ++b)
            sqlite3_bind_text(h, b, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(h)) == SQLITE_ROW) {
            // The text is fetched before its length, because sqlite3_column_bytes then measures
            // the UTF-8 form just returned. A null pointer becomes a null QString, distinct from
            // an empty title.
            const auto *title = reinterpret_cast<const char *>(sqlite3_column_text(h, 1));
            hits.append(
                {sqlite3_column_int64(h, 0), title ? QString::fromUtf8(title, sqlite3_column_bytes(h, 1)) : QString()});
        }
        // The loop ends on any code but a row; unless that is SQLITE_DONE, the hits gathered so
        // far are incomplete and are dropped.
        if (rc != SQLITE_DONE)
            hits.clear(); // a failure skips the table
    }
    return out;
}

QList<ops::ProjectName> ops::detail::projectNames(Sql &sql)
{
    QList<ProjectName> out;
    for (const Row &r : sql.query(QStringLiteral("SELECT id, name, status FROM projects ORDER BY sortOrder, name")))
        out.append({r.integer(u"id"), r.text(u"name"), r.text(u"status")});
    return out;
}

} // namespace vexo
