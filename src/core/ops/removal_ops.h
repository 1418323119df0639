// What a delete took with it, kept so that its Undo puts every row back: the same ids where they
// are free (so the builds, files, reminders and goals that point at a restored row find it
// again) and the same sync identities, stamped as a change made at the Undo.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;
class Sql;

struct RemovedRows {
    struct Table {
        QString name;
        QStringList columns;
        QList<QVariantList> rows;
    };
    QList<Table> tables; // in the order they were removed
    // Files of the data folder the delete leaves on disk for the Undo; they go once it is too late.
    QStringList files;
    // Links of records that stay which the delete cleared (a to-do of another project pointing
    // at a build that went): the Undo sets them again.
    struct Relink {
        QString table;
        QString column;
        qint64 id;
        QString parent;
        qint64 value;
    };
    QList<Relink> relinks;

    qsizetype rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // The names of the tables that lost rows, for the change notice of the delete and its undo.
    QStringList tableNames() const; // relinked tables too
    // The text of `column` in the first row removed (the record the delete was asked for).
    QString firstText(const QString &column) const;
};

// What an Undo could not put back as it was: rows of the same identity a merge brought meanwhile
// with a later change (kept as they are), and rows that could not go back at all (a constraint,
// or a parent that could not).
struct RestoreResult {
    qsizetype restored = 0;
    qsizetype keptNewer = 0;
    qsizetype notBack = 0;
};

namespace ops {

// On the store's worker, inside the deleting transaction: deletes the rows of `table` that
// `where` (a condition with ? placeholders, written in code) picks, keeping them in `into` first.
// Answers the number of rows deleted.
namespace detail {
int takeRows(Sql &sql, RemovedRows &into, const QString &table, const QString &where, const QVariantList &params);
} // namespace detail

// Puts the kept rows back in one transaction. An Undo is a change made now: each row is stamped
// with this moment (never earlier than its deletion), so that a device holding the deletion takes
// it back at the next merge, and its tombstone goes. A row of the same identity that is here again
// keeps the later of the two; a row whose id is taken by another gets a new id, and the rows
// that point at it follow.
QCoro::Task<RestoreResult> restoreRemoved(AppDb &db, RemovedRows removed);

namespace detail {
// The restore on the store's worker, inside the caller's transaction under the sync guard.
RestoreResult restoreRows(Sql &sql, const RemovedRows &removed);
// Takes row `id` of `table` and, for the kinds that own others, what goes with it.
RemovedRows takeRecord(Sql &sql, const QString &table, qint64 id);
} // namespace detail

// Deletes one record with what belongs to it, answered for the Undo, in one transaction. With
// `rowNotice` the change notice names the record's own row ("books/<id>") in place of its table,
// for the lists that read again only the rows named.
QCoro::Task<RemovedRows> removeRecord(AppDb &db, QString table, qint64 id, bool rowNotice = false);

} // namespace ops

} // namespace vexo
