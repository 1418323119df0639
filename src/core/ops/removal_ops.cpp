/*
 * Deletes records so that they can be brought back, and brings them back. A delete copies each
 * row, column names included, into a RemovedRows before it goes, and notes the links it clears on
 * rows that stay. The restore walks those tables in the order they were taken, writing rows under
 * one common stamp while it keeps track of ids that changed and rows that failed, so that links
 * can follow. The noted links come last, once every outcome is known. The work runs as jobs on the
 * database object, and the inner functions rely on the transaction their caller holds.
 */
#include "core/ops/removal_ops.h"

#include "core/app_db.h"
#include "core/ops/sync_rows.h"
#include "core/store_changes.h"
#include "core/tables.h"

#include <QSet>
#include <sqlite3.h>

namespace vexo {

// Counts rows alone. Neither `files` nor `relinks` adds to it, so isEmpty() also speaks only of
// rows.
qsizetype RemovedRows::rowCount() const
{
    qsizetype n = 0;
    for (const Table &t : tables)
        n += t.rows.size();
    return n;
}

// Names each table once, in the order of first appearance. Relinked tables follow because their
// rows were changed by the delete even if none was removed.
QStringList RemovedRows::tableNames() const
{
    QStringList out;
    for (const Table &t : tables)
        if (!out.contains(t.name))
            out << t.name;
    for (const Relink &r : relinks)
        if (!out.contains(r.table))
            out << r.table;
    return out;
}

// Relies on takeRecord taking the requested record before what belongs to it, which makes the
// first row that record. An unknown column gives an empty string.
QString RemovedRows::firstText(const QString &column) const
{
    if (tables.isEmpty() || tables.first().rows.isEmpty())
        return {};
    const qsizetype c = tables.first().columns.indexOf(column);
    return c < 0 ? QString() : tables.first().rows.first().at(c).toString();
}

// Runs the same condition twice, first to copy and then to delete, so both must see the same data:
// call it inside a transaction. `where` becomes part of the SQL text, while the values in `params`
// are bound.
int ops::detail::takeRows(Sql &sql, RemovedRows &into, const QString &table, const QString &where,
                          const QVariantList &params)
{
    // Identifiers cannot be bound as parameters, so the name is checked before it goes into the
    // statement.
    const QString name = Sql::checkedIdentifier(table);
    RemovedRows::Table kept{name, {}, {}};
    {
        // The inner block lets the read statement go out of scope before the delete on the same
        // table starts.
        Stmt st = sql.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(name, where));
        st.bindAll(params);
        const int n = st.columnCount();
        // The names travel with the values, so the restore can write by column name and look up
        // positions such as that of `uid`.
        for (int i = 0; i < n; ++i)
            kept.columns << st.columnName(i);
        while (st.step()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << st.column(i);
            kept.rows << std::move(row);
        }
    }
    const int removed = sql.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, where), params);
    // A table that lost nothing is not recorded, so an entry made here has at least one row.
    if (!kept.rows.isEmpty())
        into.tables << std::move(kept);
    return removed;
}

namespace {

// A link column of a restored table and the table it points at.
struct RowLink {
    // Position in the kept table's `columns`, and so in each of its rows as well.
    int column;
    QString parent;
    // Decides what a lost parent means: true clears the link, false keeps the whole row out.
    bool nullable;
};

// Gathers the links from both link lists and drops those whose column the kept rows do not have.
// The positions hold only for the table passed in.
QList<RowLink> linksOf(const RemovedRows::Table &t)
{
    QList<RowLink> out;
    for (const QList<ops::Link> *list : {&ops::foreignKeyMap(), &ops::extraLinks()})
        for (const ops::Link &l : *list)
            if (l.table == t.name && t.columns.contains(l.column))
                out.append({int(t.columns.indexOf(l.column)), l.parent, l.nullable});
    return out;
}

// SQLite keeps the primary code in the low byte of an extended one. A unique violation is 2067,
// and 2067 & 0xff is 19, which is SQLITE_CONSTRAINT.
bool isConstraint(const SqlError &e) { return (e.code() & 0xff) == SQLITE_CONSTRAINT; }

} // namespace

// Handles each row by itself: links are adjusted first, then the row is updated in place, inserted
// under a new id or inserted under its old one. A row refused by a constraint is counted and
// passed over, while other SQL errors leave the function and end the whole restore.
RestoreResult ops::detail::restoreRows(Sql &sql, const RemovedRows &removed)
{
    RestoreResult out;
    // One stamp for the whole Undo: now, and never before a deletion it takes back, so that the
    // merge (a row changed at or after its deletion lives) keeps it on every device.
    QString stamp = sql.scalar(QStringLiteral("SELECT strftime('%Y-%m-%dT%H:%M:%f','now')")).toString();
    // Raises the stamp to the latest deletion among the kept rows. The times are compared as text,
    // which works because their fields run from year down to milliseconds at fixed width. With now
    // at 10:00:00.000 and a tombstone of 10:00:05.000 from a clock running ahead, all rows get
    // 10:00:05.000.
    for (const RemovedRows::Table &t : removed.tables) {
        const int uid = int(t.columns.indexOf(QStringLiteral("uid")));
        if (uid < 0)
            continue;
        for (const QVariantList &row : t.rows) {
            const QString deletedAt =
                sql.scalar(QStringLiteral("SELECT deletedAt FROM tombstones WHERE uid = ?"), {row.at(uid)}).toString();
            if (deletedAt > stamp)
                stamp = deletedAt;
        }
    }
    QHash<QString, QHash<qint64, qint64>> moved; // table → id at the delete → id now
    QHash<QString, QSet<qint64>> lost;           // table → ids that did not come back
    // `moved` and `lost` know only the tables already walked. The requested record's table comes
    // first, so the rows that belong to it find its outcome there.
    for (const RemovedRows::Table &t : removed.tables) {
        const QString table = Sql::checkedIdentifier(t.name);
        const int idCol = int(t.columns.indexOf(QStringLiteral("id")));
        const int uidCol = int(t.columns.indexOf(QStringLiteral("uid")));
        const int stampCol = int(t.columns.indexOf(QStringLiteral("updatedAt")));
        // An attachment names its owner by type and id, so the parent table differs from row to
        // row and is worked out per row below. For other tables -1 switches this off.
        const int ownerType = t.name == table::kAttachments ? int(t.columns.indexOf(QStringLiteral("entityType"))) : -1;
        const int ownerId = ownerType >= 0 ? int(t.columns.indexOf(QStringLiteral("entityId"))) : -1;
        QList<RowLink> links = linksOf(t);
        QStringList names, marks, sets;
        for (const QString &c : t.columns) {
            names << Sql::checkedIdentifier(c);
            marks << QStringLiteral("?");
            sets << Sql::checkedIdentifier(c) + QStringLiteral(" = ?");
        }
        // The three lists run parallel to the columns. Taking the same position out of each, and
        // later out of the values, keeps placeholders and values in step.
        QStringList namesNoId = names, marksNoId = marks, setsNoId = sets;
        if (idCol >= 0) {
            namesNoId.removeAt(idCol);
            marksNoId.removeAt(idCol);
            setsNoId.removeAt(idCol);
        }
        const auto insertOf = [&](const QStringList &n, const QStringList &m) {
            return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, n.join(QLatin1Char(',')), m.join(QLatin1Char(',')));
        };
        const QString insertAll = insertOf(names, marks), insertNew = insertOf(namesNoId, marksNoId);
        // The row id is the last placeholder, so it has to be appended after the column values.
        const QString update =
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, setsNoId.join(QLatin1Char(',')));
        for (const QVariantList &kept : t.rows) {
            QVariantList row = kept;
            const qint64 oldId = idCol >= 0 ? row.at(idCol).toLongLong() : 0;
            // Links follow their parents: to the id the parent has now, or, when it did not come
            // back, cleared where the record stands alone and otherwise the record stays out.
            bool out_ = false;
            // A null link stays as it is. An id found in neither map also stays, since its parent
            // either kept its id or was not touched by this restore. If project 7 came back as 12,
            // a note with projectId 7 is written with 12.
            const auto follow = [&](int column, const QString &parent, bool nullable) {
                if (column < 0 || row.at(column).isNull())
                    return;
                const qint64 was = row.at(column).toLongLong();
                if (lost.value(parent).contains(was)) {
                    if (nullable)
                        row[column] = QVariant();
                    else
                        out_ = true;
                } else if (const auto m = moved.constFind(parent); m != moved.cend() && m->contains(was)) {
                    row[column] = m->value(was);
                }
            };
            for (const RowLink &l : links)
                follow(l.column, l.parent, l.nullable);
            // The owner counts as not nullable: an attachment whose owner is lost stays out too.
            if (ownerId >= 0)
                follow(ownerId, ops::ownerTableOf(row.at(ownerType).toString()), false);
            if (out_) {
                ++out.notBack;
                // Entering the row here passes the loss on, so rows of later tables that point at
                // it are cleared or left out in turn.
                lost[t.name].insert(oldId);
                continue;
            }
            const QVariant uid = uidCol >= 0 ? row.at(uidCol) : QVariant();
            // Only the copy gets the new stamp. `kept` still has the time of the last change
            // before the delete, which the comparison below needs.
            if (stampCol >= 0)
                row[stampCol] = stamp;
            try {
                // The same identity here again (a merge brought it meanwhile): the later change wins.
                std::optional<Row> here;
                if (!uid.isNull())
                    here = sql.queryOne(
                        QStringLiteral("SELECT rowid AS r, updatedAt AS u FROM %1 WHERE uid = ?").arg(table), {uid});
                if (here) {
                    const qint64 at = here->integer(u"r");
                    // Recorded before the write below, which may still fail. That does no harm,
                    // because `lost` is asked before `moved` wherever a link is followed.
                    if (idCol >= 0)
                        moved[t.name].insert(oldId, at);
                    // Only a strictly later kept row overwrites the one that is here. With equal
                    // times the present row stays and counts as keptNewer.
                    if (stampCol >= 0 && !(kept.at(stampCol).toString() > here->text(u"u"))) {
                        ++out.keptNewer;
                        // It keeps its own values, and finds again the parent this Undo brings
                        // back when the merge had to leave it without one.
                        for (const RowLink &l : links)
                            if (!row.at(l.column).isNull())
                                sql.exec(
                                    QStringLiteral("UPDATE %1 SET %2 = ?, updatedAt = ? WHERE rowid = ? AND %2 IS NULL")
                                        .arg(table, Sql::checkedIdentifier(t.columns.at(l.column))),
                                    {row.at(l.column), stamp, at});
                    } else {
                        // The update leaves the id alone, so the row keeps the one it has now and
                        // takes the other values from the kept copy.
                        QVariantList params = row;
                        if (idCol >= 0)
                            params.removeAt(idCol);
                        params << at;
                        sql.exec(update, params);
                        ++out.restored;
                    }
                } else if (idCol >= 0 &&
                           sql.queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(table), {oldId})) {
                    // Its id went to another row meanwhile: a new one, and what points at it follows.
                    QVariantList params = row;
                    params.removeAt(idCol);
                    sql.exec(insertNew, params);
                    // Has to follow the insert directly, since another insert on this connection
                    // would change the answer.
                    moved[t.name].insert(oldId, sql.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong());
                    ++out.restored;
                } else {
                    // The old id is free, or the table has no id column, so the row goes back
                    // exactly under its kept columns.
                    sql.exec(insertAll, row);
                    ++out.restored;
                }
            } catch (const SqlError &e) {
                // A constraint concerns this row alone, so the others go on. Anything else, such
                // as a full disk, is passed to the caller.
                if (!isConstraint(e))
                    throw;
                ++out.notBack;
                lost[t.name].insert(oldId);
                continue;
            }
            // Reached both for rows written back and for those kept as newer. Rows that did not
            // come back have left through `continue`, so their tombstones remain.
            if (!uid.isNull())
                sql.exec(QStringLiteral("DELETE FROM tombstones WHERE uid = ?"), {uid});
        }
    }
    // Done after all tables, because the parent's final id is known only then. A link whose parent
    // was lost stays empty.
    for (const RemovedRows::Relink &r : removed.relinks) {
        if (lost.value(r.parent).contains(r.value))
            continue;
        // Falls back to the old id when the parent did not move.
        const qint64 value = moved.value(r.parent).value(r.value, r.value);
        // The IS NULL test spares a link that was set to something else since the delete, and a
        // record that has gone meanwhile simply matches nothing.
        sql.exec(QStringLiteral("UPDATE %1 SET %2 = ?, updatedAt = ? WHERE id = ? AND %2 IS NULL")
                     .arg(Sql::checkedIdentifier(r.table), Sql::checkedIdentifier(r.column)),
                 {value, stamp, r.id});
    }
    return out;
}

QCoro::Task<RestoreResult> ops::restoreRemoved(AppDb &db, RemovedRows removed)
{
    if (removed.isEmpty())
        co_return RestoreResult{};
    auto job = db.run([removed = std::move(removed)](Sql &sql) {
        // Under the sync guard the rows keep the identities and the stamp given here.
        return ops::detail::underGuard(sql, [&] { return ops::detail::restoreRows(sql, removed); });
    });
    co_return co_await job;
}

// Takes the requested record first and its dependants after it, the order that firstText and
// restoreRows build on. Links and file paths are read before the rows holding them are deleted. An
// id that does not exist takes no row of its own.
RemovedRows ops::detail::takeRecord(Sql &sql, const QString &table, qint64 id)
{
    RemovedRows removed;
    const QVariantList byId{id};
    const auto take = [&](const QString &t, const QString &where, const QVariantList &params) {
        ops::detail::takeRows(sql, removed, t, where, params);
    };
    // The files a project file row keeps; deleted from disk only once the Undo is too late.
    const auto keepFiles = [&](const QString &where, const QVariantList &params) {
        // Only the paths are collected. This has to run before the project_files rows are taken,
        // as they are the source.
        for (const Row &r : sql.query(QStringLiteral("SELECT path FROM project_files WHERE %1").arg(where), params))
            removed.files << r.text(u"path");
    };
    if (table == table::kProjects) {
        keepFiles(QStringLiteral("projectId = ?"), byId);
        // To-dos outside the project that name one of its builds stay, without it.
        const QString outside = QStringLiteral("buildId IN (SELECT id FROM builds WHERE projectId = ?) AND "
                                               "(projectId IS NULL OR projectId <> ?)");
        // Must come before the update, which wipes buildId, and before the builds go, since the
        // condition looks them up. Deleting project 3 with build 7 while to-do 20 of project 5
        // names that build notes to-do 20 with value 7. The separate test for a null projectId is
        // needed because NULL <> 3 is not true in SQL.
        for (const Row &r : sql.query(QStringLiteral("SELECT id, buildId FROM todos WHERE %1").arg(outside), {id, id}))
            removed.relinks.append(
                {table::kTodos, QStringLiteral("buildId"), r.integer(u"id"), table::kBuilds, r.integer(u"buildId")});
        sql.exec(QStringLiteral("UPDATE todos SET buildId = NULL WHERE %1").arg(outside), {id, id});
        take(table, QStringLiteral("id = ?"), byId);
        for (const QString &child :
             {table::kTodos, table::kNotes, table::kReminders, table::kBuilds, table::kProjectFiles})
            take(child, QStringLiteral("projectId = ?"), byId);
        take(table::kAttachments, QStringLiteral("entityType = 'project' AND entityId = ?"), byId);
    } else if (table == table::kBuilds) {
        // Here the to-dos of the build's own project stay as well, so all that name the build are
        // noted and then unlinked.
        for (const Row &r : sql.query(QStringLiteral("SELECT id FROM todos WHERE buildId = ?"), byId))
            removed.relinks.append({table::kTodos, QStringLiteral("buildId"), r.integer(u"id"), table::kBuilds, id});
        sql.exec(QStringLiteral("UPDATE todos SET buildId = NULL WHERE buildId = ?"), byId);
        take(table, QStringLiteral("id = ?"), byId);
    } else if (table == table::kProjectFiles) {
        keepFiles(QStringLiteral("id = ?"), byId);
        take(table, QStringLiteral("id = ?"), byId);
    } else if (table == table::kFinEntries) {
        take(table, QStringLiteral("id = ?"), byId);
        take(table::kAttachments, QStringLiteral("entityType = 'fin_entry' AND entityId = ?"), byId);
    } else if (table == table::kGoals) {
        take(table, QStringLiteral("id = ?"), byId);
        take(table::kGoalMilestones, QStringLiteral("goalId = ?"), byId);
    } else {
        // Other kinds own nothing that is taken along, so the row goes alone.
        take(table, QStringLiteral("id = ?"), byId);
    }
    return removed;
}

// Runs takeRecord in a transaction of its own and hands back what it kept, which restoreRemoved
// accepts as it is.
QCoro::Task<RemovedRows> ops::removeRecord(AppDb &db, QString table, qint64 id, bool rowNotice)
{
    auto job = db.run([table, id, rowNotice](Sql &sql) {
        Transaction tx(sql);
        RemovedRows removed = ops::detail::takeRecord(sql, table, id);
        tx.commit();
        // Comes after the commit, so a delete that fails with an exception announces no row.
        if (rowNotice)
            noteRowWritten(table, id);
        return removed;
    });
    co_return co_await job;
}

} // namespace vexo
