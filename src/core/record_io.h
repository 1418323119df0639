// Shared pieces of the per-table operations: saving a record's row and reading lists leniently.
#pragma once

#include "core/sqlite.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace vexo {

// A save of an existing record whose row is no longer there (a merge, an import or another
// window deleted it): nothing is written, and nothing may be reported as saved.
class RecordGone : public SqlError {
public:
    RecordGone();
    void raise() const override { throw *this; }
    RecordGone *clone() const override { return new RecordGone(*this); }
};

// Inserts `row` when `id` is empty (the id key is dropped) and returns the new row id;
// otherwise updates the row with that id with all keys and returns the id. Throws RecordGone
// when no row has that id.
qint64 saveRow(Sql &sql, const QString &table, QVariantMap row, std::optional<qint64> id);
// Updates only the columns of `changed` in the row with that id; throws RecordGone when no row
// has that id (also when `changed` is empty).
void updateRow(Sql &sql, const QString &table, const QVariantMap &changed, qint64 id);
// The columns of `after` (the id aside) whose values differ from `before`.
QVariantMap changedColumns(const QVariantMap &before, const QVariantMap &after);
// An editor's row written inside a job of its own: a new one (no `id`) is inserted whole; an
// existing one has only the columns that differ from `loaded` (the row as the editor opened
// it) written, or every column without it. Throws RecordGone when the row is gone; answers the
// row's id.
qint64 saveEditedRow(Sql &sql, const QString &table, QVariantMap row, std::optional<qint64> id,
                     const std::optional<QVariantMap> &loaded);

// Where a skipped row is reported. The error log installs itself here at start-up; until then
// (and in headless tests) skipped rows go to qWarning.
using SkippedRowSink = std::function<void(const QString &tag, const QString &message)>;
void setSkippedRowSink(SkippedRowSink sink);
// Reports a row that could not be read, once per table and row id for the life of the process.
void reportSkippedRow(const QString &table, const Row &row, const QString &why);

// Converts rows to records; a row whose conversion throws RowError (a required column that is
// not text, a strictly parsed moment that does not parse, malformed JSON that must parse) is
// skipped and reported, and the rest are returned.
template <typename T, typename Conv>
QList<T> readRecords(const QString &table, const QList<Row> &rows, Conv &&fromRow)
{
    QList<T> out;
    out.reserve(rows.size());
    for (const Row &r : rows) {
        try {
            out.append(fromRow(r));
        } catch (const RowError &e) {
            reportSkippedRow(table, r, e.message());
        }
    }
    return out;
}

// Reads the rows of one statement straight into records, without the intermediate list.
template <typename T, typename Conv>
QList<T> queryRecords(Sql &sql, const QString &table, const QString &query, const QVariantList &params, Conv &&fromRow)
{
    Stmt st = sql.prepare(query);
    st.bindAll(params);
    QList<T> out;
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        if (!names)
            names = st.columnNames();
        const Row r = st.liveRow(names); // read in place: only the columns fromRow asks for
        try {
            out.append(fromRow(r));
        } catch (const RowError &e) {
            reportSkippedRow(table, r, e.message());
        }
    }
    return out;
}

// The first column of every row of `query`, as whole numbers, in the order it gives (ids).
QList<qint64> queryIds(Sql &sql, const QString &query, const QVariantList &params = {});

// Steps a statement and hands each row that the record read accepts to `take`, until it answers false.
template <typename T>
void eachRecord(Sql &sql, const QString &table, const QString &query, const QVariantList &params,
                const std::function<bool(const T &)> &take)
{
    Stmt st = sql.prepare(query);
    st.bindAll(params);
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        if (!names)
            names = st.columnNames();
        const Row r = st.liveRow(names);
        try {
            if (!take(T::fromRow(r)))
                return;
        } catch (const RowError &e) {
            reportSkippedRow(table, r, e.message());
        }
    }
}

} // namespace vexo
