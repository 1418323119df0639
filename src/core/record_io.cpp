/*
 * Writes records to their tables, turning an update that matches no row into RecordGone, and
 * reports rows that could not be read. An editor's save enters at saveEditedRow: with both an id
 * and the loaded row it narrows the write through changedColumns, otherwise saveRow inserts or
 * updates every column. Skipped rows go to the installed sink, or to qWarning without one; the
 * sink and the set of rows already reported share one mutex.
 */
#include "core/record_io.h"

#include <QMutex>
#include <QSet>
#include <QtGlobal>
#include <sqlite3.h>

namespace vexo {

namespace {
QMutex g_mutex;
SkippedRowSink g_sink;
QSet<QString> g_reported;
} // namespace

RecordGone::RecordGone()
    : SqlError(QStringLiteral("it no longer exists: it was deleted on the other device or in another window. What "
                              "you typed is still here"))
{
}

qint64 saveRow(Sql &sql, const QString &table, QVariantMap row, std::optional<qint64> id)
{
    row.remove(QStringLiteral("id"));
    if (!id)
        return sql.insert(table, row);
    updateRow(sql, table, row, *id);
    return *id;
}

void updateRow(Sql &sql, const QString &table, const QVariantMap &changed, qint64 id)
{
    // An UPDATE that matched no row changed nothing: the record is gone, and the caller hears it.
    if (changed.isEmpty()) {
        // A table name cannot be a bound parameter, so it passes checkedIdentifier before it goes
        // into the SQL text.
        const QString query = QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table));
        if (queryIds(sql, query, {id}).isEmpty())
            throw RecordGone();
        return;
    }
    if (sql.update(table, changed, QStringLiteral("id = ?"), {id}) == 0)
        throw RecordGone();
}

QVariantMap changedColumns(const QVariantMap &before, const QVariantMap &after)
{
    QVariantMap changed;
    // A column absent from `before` reads as an invalid variant, so a real value for it counts as
    // changed; a column found only in `before` is ignored.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.key() != QLatin1String("id") && before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

qint64 saveEditedRow(Sql &sql, const QString &table, QVariantMap row, std::optional<qint64> id,
                     const std::optional<QVariantMap> &loaded)
{
    if (!id || !loaded)
        return saveRow(sql, table, std::move(row), id);
    updateRow(sql, table, changedColumns(*loaded, row), *id);
    return *id;
}

void setSkippedRowSink(SkippedRowSink sink)
{
    QMutexLocker lock(&g_mutex);
    g_sink = std::move(sink);
}

void reportSkippedRow(const QString &table, const Row &row, const QString &why)
{
    const QString id = row.value(u"id").toString();
    // Rows without an id share one key per table, so only the first of them is reported.
    const QString key = table + QLatin1Char('#') + id;
    SkippedRowSink sink;
    {
        QMutexLocker lock(&g_mutex);
        if (g_reported.contains(key))
            return;
        g_reported.insert(key);
        // The sink is copied so that it runs after the lock is released: one that reported a row
        // itself would otherwise deadlock on this non-recursive mutex.
        sink = g_sink;
    }
    const QString message =
        QStringLiteral("skipped %1 row %2: %3").arg(table, id.isEmpty() ? QStringLiteral("?") : id, why);
    if (sink)
        sink(QStringLiteral("row"), message);
    else
        qWarning("%s", qPrintable(message));
}

QList<qint64> queryIds(Sql &sql, const QString &query, const QVariantList &params)
{
    Stmt st = sql.prepare(query);
    st.bindAll(params);
    QList<qint64> out;
    while (st.step())
        out << sqlite3_column_int64(st.handle(), 0);
    return out;
}

} // namespace vexo
