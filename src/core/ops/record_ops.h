// The save and delete pattern that most record operations share. Include from .cpp files only.
#pragma once

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/store_changes.h"

namespace vexo::ops {

// Inserts (storing the new id in `rec`) or updates the record's row, then bumps both counters.
// `rec` is the caller's record, which stays alive because the caller awaits at once.
template <typename T>
QCoro::Task<> saveRecord(AppDb &db, QString table, T &rec)
{
    auto job = db.run([table, row = rec.toRow(), id = rec.id](Sql &sql) { return saveRow(sql, table, row, id); });
    rec.id = co_await job;
    bumpTables(db, {table});
}

// Deletes one row by id, then bumps both counters. `table` comes from the code.
inline QCoro::Task<> deleteById(AppDb &db, QString table, qint64 id)
{
    auto job = db.run([table, id](Sql &sql) {
        sql.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id});
    });
    co_await job;
    bumpTables(db, {table});
}

// Every row of one statement as records; malformed rows are skipped and logged once.
template <typename T>
QCoro::Task<QList<T>> listRecords(AppDb &db, QString table, QString query, QVariantList params = {})
{
    auto job =
        db.run([table, query, params](Sql &sql) { return queryRecords<T>(sql, table, query, params, &T::fromRow); });
    co_return co_await job;
}

} // namespace vexo::ops
