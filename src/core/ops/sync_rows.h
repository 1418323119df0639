// The row machinery that the export, the replacing import and the merge share: names of the
// tables and columns a document meets, raw statements, document values bound to columns, one
// table's prepared writes, and the transaction under the sync guard. Only the sync ops include it.
#pragma once

#include "core/ops/sync_ops.h"
#include "core/tables.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QVarLengthArray>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace vexo::ops::detail {

using table::kAttachments;
using table::kSettings;
using table::kSyncGuard;
using table::kTombstones;
inline const QString kUid = QStringLiteral("uid");
inline const QString kUpdatedAt = QStringLiteral("updatedAt");
inline const QString kId = QStringLiteral("id");
inline const QString kKey = QStringLiteral("key");

// Names come from the database itself; quoting keeps any of them a plain name.
QString quoted(const QString &name);
// The tables of the database; `skipAndroid` leaves out the platform's own.
QStringList tableNames(Sql &sql, bool skipAndroid);
QStringList columnNames(Sql &sql, const QString &table);

// A statement of our own, finalized with its owner.
struct StmtDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

StmtPtr prepareRaw(Sql &sql, const QString &text);

// The exact whole number a JSON number holds, if it holds one.
std::optional<qint64> exactInteger(const QJsonValue &v);
// Binds a document value: numbers keep 64-bit integers exact, objects and arrays (which no
// export writes) are bound as their JSON text.
void bindJson(sqlite3_stmt *st, int index, const QJsonValue &v);
inline QString textOf(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }

// Runs a bound statement once and resets it. A failure that belongs to this row alone (a
// constraint, a type or size the column refuses) answers false while the transaction stands;
// any other failure, or one that ended the transaction, is thrown.
bool stepRow(Sql &sql, sqlite3_stmt *st);

// Runs `body` in one transaction with a sync_guard row, so writes keep the uid and updatedAt
// they bring and deletions leave no tombstones. The guard goes with the commit or the rollback;
// it is cleared once more after a failure in case the transaction had already ended.
template <typename F>
auto underGuard(Sql &sql, F body) -> decltype(body())
{
    try {
        Transaction tx(sql, "BEGIN IMMEDIATE");
        sql.exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
        auto result = body();
        sql.exec(QStringLiteral("DELETE FROM sync_guard"));
        tx.commit();
        return result;
    } catch (...) {
        try {
            sql.exec(QStringLiteral("DELETE FROM sync_guard"));
        } catch (...) {
        }
        throw;
    }
}

// The column layout of one local table, and its prepared writes keyed by the columns they set.
struct TableInfo {
    QString name;
    QStringList cols;
    QHash<QString, int> index;
    int idCol = -1;
    int uidCol = -1;
    int updatedCol = -1;
    std::unordered_map<std::string, StmtPtr> stmts;

    bool exists() const { return !cols.isEmpty(); }

    // "INSERT[ OR IGNORE] INTO t (a, b) VALUES (?, ?)" or "UPDATE t SET a = ?, b = ? WHERE rowid = ?"
    // over the columns of `which`, in that order.
    sqlite3_stmt *statement(Sql &sql, char op, const QVarLengthArray<int, 48> &which);
};

TableInfo loadInfo(Sql &sql, const QString &table);

// One row of the document spread over the local table's columns.
struct SpreadRow {
    QVarLengthArray<QJsonValue, 48> vals;
    QVarLengthArray<bool, 48> present;

    // The members of `row` that are columns of the table; answers how many were not.
    int spread(const TableInfo &info, const QJsonObject &row)
    {
        vals.clear();
        vals.resize(info.cols.size());
        present.resize(info.cols.size());
        std::fill(present.begin(), present.end(), false);
        int unknown = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            const int c = info.index.value(it.key(), -1);
            if (c < 0) {
                ++unknown;
                continue;
            }
            vals[c] = it.value();
            present[c] = true;
        }
        return unknown;
    }
    void bindInto(sqlite3_stmt *st, const QVarLengthArray<int, 48> &which) const
    {
        for (int i = 0; i < which.size(); ++i)
            bindJson(st, i + 1, vals[which[i]]);
    }
};

// This database's change columns holding a time after `limit` (stampLimit's text), and setting
// them to now (no transaction of its own).
QList<std::pair<QString, QString>> futureStamps(Sql &sql, const QString &limit);
SettledStamps settleStamps(Sql &sql, const QList<std::pair<QString, QString>> &found, const QString &limit);
QString stampLimit(const QDateTime &latest);

// Every member of "tables" must be an array of row objects; anything else refuses the whole
// document before a row is written, so a damaged or hostile one is never half merged.
void checkShape(const QJsonObject &tables, const QString &refusal);

} // namespace vexo::ops::detail
