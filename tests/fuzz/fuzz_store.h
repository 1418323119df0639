// A fresh database with the whole schema for every input: made once in memory, then copied page
// by page into the working connection, so that a finding repeats whatever ran before it.
#pragma once

#include "core/schema.h"
#include "core/sqlite.h"

#include <QStringList>
#include <memory>
#include <sqlite3.h>

namespace vexo::fuzz {

inline Sql &freshStore()
{
    static Sql *empty = [] {
        auto *sql = new Sql(QStringLiteral(":memory:"));
        schema::create(*sql);
        schema::_ensureTags(*sql);
        schema::_ensureIndexes(*sql);
        return sql;
    }();
    static Sql *work = new Sql(QStringLiteral(":memory:"));
    sqlite3_backup *copy = sqlite3_backup_init(work->handle(), "main", empty->handle(), "main");
    sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    return *work;
}

// Every table's row count, in name order: a refused document must leave them as they were.
inline QList<qint64> rowCounts(Sql &sql)
{
    QList<qint64> counts;
    for (const QString &t : schema::allTableNames())
        counts << sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Sql::checkedIdentifier(t))).toLongLong();
    return counts;
}

// The rules every store must keep after a write from outside: the file is sound, the guard that
// turns off stamping is gone, identities are unique and no live row carries a deleted identity.
inline QString storeProblem(Sql &sql)
{
    if (sql.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
        return QStringLiteral("quick_check failed");
    if (sql.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toLongLong() != 0)
        return QStringLiteral("sync_guard left behind");
    for (const QString &table : schema::syncedTables()) {
        const QString t = Sql::checkedIdentifier(table);
        if (sql.scalar(QStringLiteral("SELECT COUNT(uid) - COUNT(DISTINCT uid) FROM %1").arg(t)).toLongLong() != 0)
            return table + QStringLiteral(": duplicate uids");
        if (sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 JOIN tombstones ON tombstones.uid = %1.uid").arg(t))
                .toLongLong() != 0)
            return table + QStringLiteral(": a live row with a tombstone");
    }
    return {};
}

} // namespace vexo::fuzz
