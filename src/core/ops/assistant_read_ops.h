// The assistant's fixed reads of the user's data: the counts and sums of its overview, the
// free-text search over the data sections and the projects' names. Statements for a job on the
// store's guarded reader (StoreReader), which runs them within its time limit and table list;
// a read that fails gives its "nothing" value, so that one missing or odd table leaves the rest
// of an answer standing.
#pragma once

#include "core/records/finance.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace vexo {
class Sql;
}

namespace vexo::ops {

struct StatusCount {
    QVariant status; // as stored, null included
    qint64 count = 0;
};
struct SearchedTable {
    QString table;
    QString titleColumn;
    QStringList columns; // the text columns searched
};
struct IdTitle {
    qint64 id = 0;
    QString title; // null when the title is null
};
struct ProjectName {
    qint64 id = 0;
    QString name;
    QString status;
};

namespace detail {

// ---- the overview ----

// The number of rows of a table; none when it cannot be read.
std::optional<qint64> rowCount(Sql &sql, const QString &table);
std::optional<qint64> openTodoCount(Sql &sql);
// Events whose start falls on `today` (a day key) or later.
std::optional<qint64> upcomingEventCount(Sql &sql, const QString &today);
std::optional<qint64> activeGoalCount(Sql &sql);
// The summed price of the inventory that is owned, added in whole cents; 0 when none or
// unreadable.
double ownedInventoryValue(Sql &sql);
// What the active subscriptions cost, by the one rule of every view (SubscriptionCosts); none
// when unreadable.
SubscriptionCosts subscriptionCosts(Sql &sql, const QDate &today);
// Projects per status, most first; empty when unreadable.
QList<StatusCount> projectStatusCounts(Sql &sql);

// ---- search ----

// Per table, up to `limit` rows whose columns contain `text` (LIKE, so ASCII letters in any
// case), in the table's own order; empty for a table that is missing or fails. The statements
// stay prepared on the connection, as a search runs all of them.
QList<QList<IdTitle>> searchTables(Sql &sql, const QList<SearchedTable> &tables, const QString &text, int limit);

// ---- projects ----

// Every project in the projects' list order (sortOrder, then name), read leniently.
QList<ProjectName> projectNames(Sql &sql);

} // namespace detail
} // namespace vexo::ops
