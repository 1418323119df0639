// The save and delete pattern that most record operations share. Include from .cpp files only.
#pragma once

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/store_changes.h"

#include <QHash>
#include <QSet>

namespace vexo::ops {

// What a write's change notice names: its table, or the one row it wrote ("<table>/<id>"), so
// that a view keeping that table's rows reads again only the row (refreshRecords).
enum class Notice { table, row };

// Inside the job that wrote row `id`.
inline void noteWritten(const QString &table, qint64 id, Notice notice)
{
    if (notice == Notice::row)
        noteRowWritten(table, id);
}

// Inserts the record's row (when it has no id) or updates it and answers
// the row's id. The record is taken by value, so the caller's copy may go away during the await.
// `target` runs in the same job as the write and picks the row to write (by default the
// record's own id), so a look-up for an existing row leaves no gap for another write.
template <typename T, typename Target>
QCoro::Task<qint64> saveRecord(AppDb &db, QString table, T rec, Target target, Notice notice = Notice::table)
{
    auto job = db.run([table, row = rec.toRow(), id = rec.id, target = std::move(target), notice](Sql &sql) {
        const qint64 saved = saveRow(sql, table, row, target(sql, id));
        noteWritten(table, saved, notice);
        return saved;
    });
    co_return co_await job;
}

template <typename T>
QCoro::Task<qint64> saveRecord(AppDb &db, QString table, T rec, Notice notice = Notice::table)
{
    return saveRecord(
        db, std::move(table), std::move(rec), [](Sql &, std::optional<qint64> id) { return id; }, notice);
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
    co_return co_await job;
}

// An editor's save: the record as the editor loaded it and as it stands after the edit. A new
// record is inserted whole; an existing one has only the columns the edit changed written, so
// that what another write stored meanwhile in the others (a batch's poster, a picked cover, the
// other device's edit that a merge brought) stays. A record whose row is gone throws RecordGone,
// also when the edit changed nothing. Answers
// the row's id.
template <typename T>
QCoro::Task<qint64> saveChanges(AppDb &db, QString table, T loaded, T edited, Notice notice = Notice::table)
{
    if (!edited.id || loaded.id != edited.id)
        co_return co_await saveRecord(db, std::move(table), std::move(edited), notice);
    const QVariantMap changed = changedColumns(loaded.toRow(), edited.toRow());
    const qint64 id = *edited.id;
    auto job = db.run([table, changed, id, notice](Sql &sql) {
        updateRow(sql, table, changed, id);
        noteWritten(table, id, notice);
    });
    co_await job;
    co_return id;
}

// An editor's save as one op: with `loaded` (the record as the editor opened it) only what the
// edit changed is written (saveChanges); without it, the whole record (saveRecord).
template <typename T>
QCoro::Task<qint64> saveEdit(AppDb &db, QString table, T edited, std::optional<T> loaded, Notice notice = Notice::table)
{
    if (loaded)
        return saveChanges(db, std::move(table), std::move(*loaded), std::move(edited), notice);
    return saveRecord(db, std::move(table), std::move(edited), notice);
}

// The row an editor opened, for saveEditedRow inside an op's own job: none for a new record or
// one whose id the edit changed (written whole then).
template <typename T>
std::optional<QVariantMap> loadedRow(const T &edited, const std::optional<T> &loaded)
{
    if (!loaded || !edited.id || loaded->id != edited.id)
        return std::nullopt;
    return loaded->toRow();
}

// Deletes one row by id, the notice names the row or its table. `table` comes from the code.
inline QCoro::Task<> deleteById(AppDb &db, QString table, qint64 id, Notice notice = Notice::table)
{
    auto job = db.run([table, id, notice](Sql &sql) {
        sql.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id});
        noteWritten(table, id, notice);
    });
    co_await job;
}

// Every row of one statement as records; malformed rows are skipped and logged once.
template <typename T>
QCoro::Task<QList<T>> listRecords(AppDb &db, QString table, QString query, QVariantList params = {})
{
    auto job =
        db.run([table, query, params](Sql &sql) { return queryRecords<T>(sql, table, query, params, &T::fromRow); });
    co_return co_await job;
}

// Every row of `table` in the order `orderBy` gives ("ORDER BY title"), as listRecords reads
// them with `SELECT * FROM <table> <orderBy>`, made from `kept` (an earlier such read, in any
// order) with only the rows whose ids are in `changed` read again: the rows' order comes from the
// ids alone, read in that same order. Reads every row when `kept` lacks a row it should hold
// (one a write did not name) or when `changed` holds too many rows to be worth it.
template <typename T>
QCoro::Task<QList<T>> refreshRecords(AppDb &db, QString table, QString orderBy, QList<T> kept, QSet<qint64> changed)
{
    auto job = db.run([table, orderBy, kept = std::move(kept), changed = std::move(changed)](Sql &sql) {
        const QString t = Sql::checkedIdentifier(table);
        const auto everyRow = [&] {
            return queryRecords<T>(sql, table, QStringLiteral("SELECT * FROM %1 %2").arg(t, orderBy), {}, &T::fromRow);
        };
        constexpr qsizetype kMostRows = 200;
        if (changed.size() > kMostRows)
            return everyRow();
        QHash<qint64, qsizetype> keptAt;
        keptAt.reserve(kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (kept[i].id)
                keptAt.insert(*kept[i].id, i);
        QHash<qint64, T> fresh;
        if (!changed.isEmpty()) {
            QStringList marks;
            QVariantList ids;
            for (const qint64 id : changed) {
                marks << QStringLiteral("?");
                ids << id;
            }
            const QList<T> rows = queryRecords<T>(
                sql, table, QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(t, marks.join(u',')), ids,
                &T::fromRow);
            for (const T &r : rows)
                fresh.insert(*r.id, r);
        }
        QList<T> out;
        out.reserve(kept.size() + fresh.size());
        for (const qint64 id : queryIds(sql, QStringLiteral("SELECT id FROM %1 %2").arg(t, orderBy))) {
            if (changed.contains(id)) {
                // A changed row that no longer reads is left out, as a read of every row leaves it.
                if (const auto f = fresh.constFind(id); f != fresh.cend())
                    out << *f;
                continue;
            }
            const auto k = keptAt.constFind(id);
            if (k == keptAt.cend())
                return everyRow();
            out << kept[*k];
        }
        return out;
    });
    co_return co_await job;
}

} // namespace vexo::ops
