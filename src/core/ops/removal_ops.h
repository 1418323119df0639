// What a delete took with it, kept so that its Undo puts every row back as it was: the same ids
// (so the builds, files, reminders and goals that point at a restored row find it again), the
// same sync identities and the same stamps.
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

    qsizetype rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // The names of the tables that lost rows, for the change notice of the delete and its undo.
    QStringList tableNames() const;
};

namespace ops {

// On the store's worker, inside the deleting transaction: deletes the rows of `table` that
// `where` (a condition with ? placeholders, written in code) picks, keeping them in `into` first.
// Answers the number of rows deleted.
int takeRows(Sql &sql, RemovedRows &into, const QString &table, const QString &where, const QVariantList &params);

// Puts every kept row back in one transaction, all or nothing: a row whose id is taken again
// fails the whole restore. The tombstones the delete left go, so that no sync deletes the rows
// a second time.
QCoro::Task<> restoreRemoved(AppDb &db, RemovedRows removed);

} // namespace ops

} // namespace vexo
