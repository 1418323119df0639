// The save and delete pattern that most record operations share. Include from .cpp files only.
#pragma once

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/store_changes.h"

namespace vexo::ops {

// Inserts the record's row (when it has no id) or updates it, bumps both counters and answers
// the row's id. The record is taken by value, so the caller's copy may go away during the await.
// `target` runs in the same job as the write and picks the row to write (by default the
// record's own id), so a look-up for an existing row leaves no gap for another write.
template <typename T, typename Target>
QCoro::Task<qint64> saveRecord(AppDb &db, QString table, T rec, Target target)
{
    auto job = db.run([table, row = rec.toRow(), id = rec.id, target = std::move(target)](Sql &sql) {
        return saveRow(sql, table, row, target(sql, id));
    });
    const qint64 id = co_await job;
    bumpTables(db, {table});
    co_return id;
}

template <typename T>
QCoro::Task<qint64> saveRecord(AppDb &db, QString table, T rec)
{
    return saveRecord(db, std::move(table), std::move(rec), [](Sql &, std::optional<qint64> id) { return id; });
}

// Many records of one table saved in one transaction, all or none, with one change notice;
// answers their row ids in order.
template <typename T>
QCoro::Task<QList<qint64>> saveRecords(AppDb &db, QString table, QList<T> recs)
{
    QList<std::pair<QVariantMap, std::optional<qint64>>> rows;
    rows.reserve(recs.size());
    for (const T &rec : recs)
        rows.append({rec.toRow(), rec.id});
    auto job = db.run([table, rows = std::move(rows)](Sql &sql) {
        QList<qint64> ids;
        ids.reserve(rows.size());
        Transaction tx(sql);
        for (const auto &[row, id] : rows)
            ids.append(saveRow(sql, table, row, id));
        tx.commit();
        return ids;
    });
    QList<qint64> ids = co_await job;
    if (!ids.isEmpty())
        bumpTables(db, {table});
    co_return ids;
}

// An editor's save: the record as the editor loaded it and as it stands after the edit. A new
// record is inserted whole; an existing one has only the columns the edit changed written, so
// that what another write stored meanwhile in the others (a batch's poster, cover or season
// count) stays. Bumps both counters when anything was written; answers the row's id.
template <typename T>
QCoro::Task<qint64> saveChanges(AppDb &db, QString table, T loaded, T edited)
{
    if (!edited.id || loaded.id != edited.id)
        co_return co_await saveRecord(db, std::move(table), std::move(edited));
    const QVariantMap before = loaded.toRow(), after = edited.toRow();
    QVariantMap changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.key() != QLatin1String("id") && before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    const qint64 id = *edited.id;
    if (changed.isEmpty())
        co_return id;
    auto job = db.run([table, changed, id](Sql &sql) { sql.update(table, changed, QStringLiteral("id = ?"), {id}); });
    co_await job;
    bumpTables(db, {table});
    co_return id;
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
