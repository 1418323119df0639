// Merging another installation's document into this database record by record.
#include "core/ops/sync_rows.h"
#include "core/schema.h"
#include "core/settings/setting.h"
#include "core/store_changes.h"
#include "core/tables.h"

#include <QJsonArray>
#include <QSet>
#include <map>

namespace vexo {

using namespace ops;
using namespace ops::detail;

namespace {

class Merger {
public:
    Merger(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal)
        : m_sql(sql), m_tables(tables), m_keep(keepLocal)
    {
        const QStringList &synced = schema::syncedTables();
        m_synced = QSet<QString>(synced.cbegin(), synced.cend());
    }

    MergeCounts run()
    {
        applyTombstones();
        readTombstones();
        for (const QString &t : tableOrder())
            mergeTable(t);
        settleDanglingLinks();
        mergeSettings();
        return m_counts;
    }

    // Counts `table` (or "settings/<key>") among what the merge changed, once. The rows go
    // through raw statements, so this also tells the job's change notice what they changed.
    void touch(const QString &name)
    {
        if (m_named.contains(name))
            return;
        m_named.insert(name);
        m_counts.tables << name;
        if (name.startsWith(table::kSettings + u'/')) {
            m_sql.noteRawWrite(table::kSettings);
            noteSettingWritten(name.mid(table::kSettings.size() + 1));
        } else {
            m_sql.noteRawWrite(name);
        }
    }

private:
    struct Local {
        qint64 rowid;
        QString updatedAt;
    };
    using UidMap = QHash<QString, Local>;

    TableInfo &info(const QString &table)
    {
        auto it = m_info.find(table);
        if (it == m_info.end())
            it = m_info.emplace(table, loadInfo(m_sql, table)).first;
        return it->second;
    }

    // uid → (rowid, updatedAt) of a local table, read once and kept current by every write of
    // this merge. For the tables that others link to, the rowid is the integer id.
    UidMap &uids(const QString &table)
    {
        auto it = m_uids.find(table);
        if (it != m_uids.end())
            return it->second;
        UidMap map;
        if (info(table).uidCol >= 0) {
            const bool stamped = info(table).updatedCol >= 0;
            StmtPtr st = prepareRaw(
                m_sql, QStringLiteral("SELECT rowid, uid, %1 FROM %2")
                           .arg(stamped ? QStringLiteral("updatedAt") : QStringLiteral("NULL"), quoted(table)));
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
                if (sqlite3_column_type(st.get(), 1) != SQLITE_TEXT)
                    continue;
                const QString uid = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)),
                                                      sqlite3_column_bytes(st.get(), 1));
                if (map.contains(uid))
                    continue; // the first match stands
                const auto *u = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2));
                map.insert(uid, {sqlite3_column_int64(st.get(), 0),
                                 u ? QString::fromUtf8(u, sqlite3_column_bytes(st.get(), 2)) : QString()});
            }
            if (rc != SQLITE_DONE)
                m_sql.fail(rc, table);
        }
        return m_uids.emplace(table, std::move(map)).first->second;
    }

    // The other side's id → uid of a table, from the document's rows.
    const QHash<qint64, QString> &remoteIds(const QString &table)
    {
        auto it = m_remote.find(table);
        if (it != m_remote.end())
            return it->second;
        QHash<qint64, QString> map;
        for (const QJsonValue &v : m_tables.value(table).toArray()) {
            const QJsonObject o = v.toObject();
            const QJsonValue uid = o.value(kUid);
            const auto id = exactInteger(o.value(kId));
            if (uid.isString() && id && !map.contains(*id))
                map.insert(*id, uid.toString());
        }
        return m_remote.emplace(table, std::move(map)).first->second;
    }

    // The local id for the other side's id of a row of `parent`, if both are known.
    std::optional<qint64> translate(const QString &parent, const QJsonValue &remote)
    {
        const auto id = exactInteger(remote);
        if (!id)
            return std::nullopt;
        const auto &remoteMap = remoteIds(parent);
        const auto r = remoteMap.constFind(*id);
        if (r == remoteMap.cend())
            return std::nullopt;
        const UidMap &local = uids(parent);
        const auto l = local.constFind(r.value());
        if (l == local.cend())
            return std::nullopt;
        return l->rowid;
    }

    // The other side's deletions. A row changed here at or after a deletion survives it, and
    // then the deletion is void here: a tombstone beside a live row would outlive the row's
    // next deletion with an older time. Of two deletions of one row the later time is kept.
    // Rows that others depend on come last, once the deletions of their dependents are known.
    void applyTombstones()
    {
        const QJsonArray stones = m_tables.value(kTombstones).toArray();
        if (stones.isEmpty())
            return;
        QList<std::tuple<QString, QString, QString>> later; // uid, table, deletedAt
        for (const QJsonValue &v : stones) {
            const QJsonObject o = v.toObject();
            const QJsonValue uidV = o.value(kUid), tblV = o.value(QStringLiteral("tbl"));
            if (!uidV.isString() || !tblV.isString())
                continue;
            const QString uid = uidV.toString(), tbl = tblV.toString();
            const QString deletedAt = textOf(o.value(QStringLiteral("deletedAt")));
            if (!m_synced.contains(tbl))
                continue;
            if (dependentsOf(tbl).isEmpty())
                applyStone(uid, tbl, deletedAt);
            else
                later.append({uid, tbl, deletedAt});
        }
        for (const auto &[uid, tbl, deletedAt] : later)
            applyStone(uid, tbl, deletedAt);
    }

    void applyStone(const QString &uid, const QString &tbl, const QString &deletedAt)
    {
        if (info(tbl).exists()) {
            UidMap &local = uids(tbl);
            const auto it = local.find(uid);
            if (it != local.end()) {
                const qint64 rowid = it->rowid;
                // Records that cannot stand without this one go with the deletion when they were
                // last changed before it, even when this row itself outlives it (changed at or
                // after it). One changed at or after it keeps this row alive here, and the other
                // side takes it back with that record (see comingBack).
                bool kept = !(it->updatedAt < deletedAt);
                for (const DependentLink &d : dependentsOf(tbl))
                    kept = kept || hasDependent(d, rowid, deletedAt, true);
                for (const DependentLink &d : dependentsOf(tbl))
                    dropDependents(d, rowid, deletedAt);
                if (kept)
                    return;
                m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(tbl)), {rowid});
                local.erase(it);
                ++m_counts.changes;
                touch(tbl);
                writeStone(uid, tbl, deletedAt);
                return;
            }
        }
        // Identities are unique across tables and a tombstone deletes its identity everywhere: one
        // that names the wrong table for a row that lives here in another would leave that row
        // alive beside its own tombstone. Only a damaged or hostile document says that; it is ignored.
        if (livesInAnotherTable(uid, tbl))
            return;
        writeStone(uid, tbl, deletedAt);
    }

    bool livesInAnotherTable(const QString &uid, const QString &tbl)
    {
        for (const QString &t : std::as_const(m_synced))
            if (t != tbl && info(t).exists() && uids(t).contains(uid))
                return true;
        return false;
    }

    void writeStone(const QString &uid, const QString &tbl, const QString &deletedAt)
    {
        if (!m_stoneWrite)
            m_stoneWrite =
                prepareRaw(m_sql, QStringLiteral("INSERT INTO tombstones (uid, tbl, deletedAt) VALUES (?, ?, ?) "
                                                 "ON CONFLICT (uid) DO UPDATE SET tbl = excluded.tbl, "
                                                 "deletedAt = excluded.deletedAt WHERE tombstones.deletedAt "
                                                 "IS NULL OR excluded.deletedAt > tombstones.deletedAt"));
        sqlite3_stmt *ins = m_stoneWrite.get();
        bindJson(ins, 1, QJsonValue(uid));
        bindJson(ins, 2, QJsonValue(tbl));
        bindJson(ins, 3, QJsonValue(deletedAt));
        const int rc = sqlite3_step(ins);
        if (rc == SQLITE_DONE && sqlite3_changes(m_sql.handle()) > 0)
            touch(kTombstones); // a deletion already known here with the same time writes nothing
        sqlite3_reset(ins);
        if (rc != SQLITE_DONE)
            m_sql.fail(rc, kTombstones);
    }

    // A link whose row cannot stand without its parent (a build without its project, a set
    // without its exercise, an attachment without its owner).
    struct DependentLink {
        QString child;
        QString column;
        QString entityType; // attachments: the owner's type; otherwise empty
    };

    // The condition that selects the dependents of parent row ?1 (and, for attachments, owner type ?2).
    static QString dependentWhere(const DependentLink &d)
    {
        return d.entityType.isEmpty() ? QStringLiteral("%1 = ?").arg(quoted(d.column))
                                      : QStringLiteral("%1 = ? AND entityType = ?").arg(quoted(d.column));
    }
    static QVariantList dependentArgs(const DependentLink &d, qint64 rowid)
    {
        QVariantList args{rowid};
        if (!d.entityType.isEmpty())
            args << d.entityType;
        return args;
    }

    const QList<DependentLink> &dependentsOf(const QString &parent)
    {
        auto it = m_dependents.find(parent);
        if (it != m_dependents.end())
            return it->second;
        QList<DependentLink> out;
        for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
            for (const Link &l : *list)
                if (l.parent == parent && !l.nullable && !looseChildTables().contains(l.table) &&
                    info(l.table).index.contains(l.column) && info(l.table).updatedCol >= 0)
                    out.append({l.table, l.column, {}});
        for (const QString &type : attachmentOwnerTypes())
            if (ownerTableOf(type) == parent && info(kAttachments).updatedCol >= 0)
                out.append({kAttachments, QStringLiteral("entityId"), type});
        return m_dependents.emplace(parent, std::move(out)).first->second;
    }

    // Whether parent row `rowid` has a dependent changed at or after `since` (or before it).
    bool hasDependent(const DependentLink &d, qint64 rowid, const QString &since, bool atOrAfter)
    {
        QVariantList args = dependentArgs(d, rowid);
        args << since;
        return m_sql
            .queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 LIMIT 1")
                          .arg(quoted(d.child), dependentWhere(d),
                               atOrAfter ? QStringLiteral("updatedAt >= ?")
                                         : QStringLiteral("(updatedAt IS NULL OR updatedAt < ?)")),
                      args)
            .has_value();
    }

    // Deletes the dependents of parent row `rowid` last changed before `deletedAt`, each leaving
    // a tombstone of that time so the other side drops its copies too.
    void dropDependents(const DependentLink &d, qint64 rowid, const QString &deletedAt)
    {
        QVariantList args = dependentArgs(d, rowid);
        args << deletedAt;
        const QList<Row> rows = m_sql.query(
            QStringLiteral("SELECT rowid AS r, uid FROM %1 WHERE %2 AND (updatedAt IS NULL OR updatedAt < ?)")
                .arg(quoted(d.child), dependentWhere(d)),
            args);
        for (const Row &r : rows) {
            m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d.child)), {r.integer(u"r")});
            ++m_counts.changes;
            touch(d.child);
            const QString uid = r.text(u"uid");
            if (!uid.isEmpty())
                writeStone(uid, d.child, deletedAt);
        }
        if (!rows.isEmpty())
            m_uids.erase(d.child);
    }

    // A parent deleted here comes back when the document holds it changed at or after the
    // deletion, or holds a dependent of it so changed (and not deleted here since): the
    // dependent cannot stand alone, and the change must not be lost. Either way the parent's
    // dependents changed before the deletion stay deleted: their tombstones are written here and
    // travel back. Answers the parents that come back only for a dependent.
    QSet<QString> comingBack(const QString &parent)
    {
        QSet<QString> needed;
        const QList<DependentLink> &deps = dependentsOf(parent);
        if (deps.isEmpty() || m_tombs.isEmpty())
            return needed;
        QSet<QString> back;
        for (const QJsonValue &v : m_tables.value(parent).toArray()) {
            const QJsonObject o = v.toObject();
            const QString uid = textOf(o.value(kUid));
            const auto tomb = m_tombs.constFind(uid);
            if (!uid.isEmpty() && tomb != m_tombs.cend() && !(tomb.value() > textOf(o.value(kUpdatedAt))))
                back.insert(uid);
        }
        const QHash<qint64, QString> &remote = remoteIds(parent);
        struct Doomed {
            QString uid, child, parentUid;
        };
        QList<Doomed> older;
        for (const DependentLink &d : deps) {
            for (const QJsonValue &v : m_tables.value(d.child).toArray()) {
                const QJsonObject o = v.toObject();
                if (!d.entityType.isEmpty() && textOf(o.value(QStringLiteral("entityType"))) != d.entityType)
                    continue;
                const auto id = exactInteger(o.value(d.column));
                const QJsonValue uidV = o.value(kUid);
                if (!id || !uidV.isString())
                    continue;
                const QString parentUid = remote.value(*id);
                const auto tomb = m_tombs.constFind(parentUid);
                if (parentUid.isEmpty() || tomb == m_tombs.cend())
                    continue;
                const QString updatedAt = textOf(o.value(kUpdatedAt));
                const auto own = m_tombs.constFind(uidV.toString());
                if (own != m_tombs.cend() && own.value() > updatedAt)
                    continue; // deleted here after its last change
                if (updatedAt >= tomb.value())
                    needed.insert(parentUid);
                else
                    older.append({uidV.toString(), d.child, parentUid});
            }
        }
        for (const Doomed &d : older) {
            if (!needed.contains(d.parentUid) && !back.contains(d.parentUid))
                continue;
            const QString deletedAt = m_tombs.value(d.parentUid);
            if (info(d.child).exists()) {
                UidMap &local = uids(d.child);
                const auto it = local.find(d.uid);
                if (it != local.end() && it->updatedAt < deletedAt) {
                    m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d.child)), {it->rowid});
                    local.erase(it);
                    ++m_counts.changes;
                    touch(d.child);
                }
            }
            writeStone(d.uid, d.child, deletedAt);
            m_tombs.insert(d.uid, deletedAt);
        }
        return needed;
    }

    // After the tables: a link left pointing at no row (its parent deleted by this merge, or
    // earlier here, where deleting a project or an exercise leaves such links behind) is settled
    // the same way on both sides. A record that can stand alone is kept without its parent,
    // stamped now so that the other side learns it; one that cannot is deleted, with a tombstone
    // just after its last change, so that a copy changed later elsewhere still wins.
    void settleDanglingLinks()
    {
        const auto missing = [](const Link &l) {
            return QStringLiteral("%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 p WHERE p.id = %3.%1)")
                .arg(quoted(l.column), quoted(l.parent), quoted(l.table));
        };
        const auto usable = [this](const Link &l) {
            return info(l.table).exists() && info(l.parent).exists() && info(l.table).index.contains(l.column) &&
                   info(l.table).updatedCol >= 0;
        };
        // The records that go first, so that links to them are cleared in the same pass.
        for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
            for (const Link &l : *list)
                if (usable(l) && !l.nullable && !looseChildTables().contains(l.table))
                    dropDangling(l.table, missing(l));
        if (info(kAttachments).updatedCol >= 0)
            for (const QString &type : attachmentOwnerTypes())
                if (info(ownerTableOf(type)).exists())
                    dropDangling(kAttachments, QStringLiteral("entityType = '%1' AND NOT EXISTS (SELECT 1 FROM %2 p "
                                                              "WHERE p.id = attachments.entityId)")
                                                   .arg(type, quoted(ownerTableOf(type))));
        const QString now = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now')");
        for (const Link &l : foreignKeyMap()) {
            if (!usable(l) || !(l.nullable || looseChildTables().contains(l.table)))
                continue;
            const int cleared = m_sql.exec(QStringLiteral("UPDATE %1 SET %2 = NULL, updatedAt = %3 WHERE %4")
                                               .arg(quoted(l.table), quoted(l.column), now, missing(l)));
            m_counts.changes += cleared;
            if (cleared > 0)
                touch(l.table);
        }
    }

    void dropDangling(const QString &table, const QString &where)
    {
        const QList<Row> rows = m_sql.query(
            QStringLiteral(
                "SELECT rowid AS r, uid, COALESCE(strftime('%Y-%m-%dT%H:%M:%f', updatedAt, '+0.001 seconds'), "
                "strftime('%Y-%m-%dT%H:%M:%f','now')) AS gone FROM %1 WHERE %2")
                .arg(quoted(table), where));
        for (const Row &r : rows) {
            m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table)), {r.integer(u"r")});
            ++m_counts.changes;
            touch(table);
            if (!r.text(u"uid").isEmpty())
                writeStone(r.text(u"uid"), table, r.text(u"gone"));
        }
    }

    // Whether a link to a parent deleted here, or missing from the other side's full list of
    // parents (deleted there), may be cleared: records that stand alone are kept without it.
    bool parentDeletedHere(const QString &table, const QString &parent, const QJsonValue &remote)
    {
        if (!looseChildTables().contains(table))
            return false;
        const auto id = exactInteger(remote);
        if (!id)
            return false;
        const QString uid = remoteIds(parent).value(*id);
        if (uid.isEmpty()) // the other side lists its parents and this one is not among them: gone there
            return m_tables.value(parent).isArray();
        return m_tombs.contains(uid);
    }

    // The records whose project link is required by the merge but which stand alone without one.
    static const QStringList &looseChildTables()
    {
        static const QStringList tables = {table::kTodos, table::kNotes, table::kReminders, table::kMeetings};
        return tables;
    }

    // A row of the other side changed at or after its deletion here lives again: its tombstone goes.
    void revive(const QString &uid)
    {
        if (m_tombs.remove(uid) && m_sql.exec(QStringLiteral("DELETE FROM tombstones WHERE uid = ?"), {uid}) > 0)
            touch(kTombstones);
    }

    void readTombstones()
    {
        StmtPtr st = prepareRaw(m_sql, QStringLiteral("SELECT uid, deletedAt FROM tombstones"));
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            const auto *u = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0));
            if (!u)
                continue;
            const auto *d = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1));
            m_tombs.insert(QString::fromUtf8(u, sqlite3_column_bytes(st.get(), 0)),
                           d ? QString::fromUtf8(d, sqlite3_column_bytes(st.get(), 1)) : QString());
        }
        if (rc != SQLITE_DONE)
            m_sql.fail(rc, kTombstones);
    }

    // Parents first in their order; then the other synced tables of the document; attachments
    // last, because their owners may be rows of any of those tables.
    QStringList tableOrder() const
    {
        QStringList order;
        for (const QString &p : parentTables())
            if (m_tables.contains(p))
                order << p;
        for (auto it = m_tables.constBegin(); it != m_tables.constEnd(); ++it)
            if (m_synced.contains(it.key()) && !parentTables().contains(it.key()) && it.key() != kAttachments)
                order << it.key();
        if (m_tables.contains(kAttachments))
            order << kAttachments;
        return order;
    }

    // The row of each identity that a merge takes when a document (a damaged one) lists it more
    // than once: the latest change, the last of equals. Taking each in turn made the result depend
    // on what was already here, so merging the same file again changed it again.
    static QHash<QString, qsizetype> latestOfEachUid(const QJsonArray &rows)
    {
        QHash<QString, qsizetype> latest;
        QHash<QString, QString> times;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject o = rows.at(i).toObject();
            const QJsonValue uidV = o.value(kUid);
            if (!uidV.isString())
                continue;
            const QString uid = uidV.toString();
            const QString at = textOf(o.value(QStringLiteral("updatedAt")));
            const auto t = times.constFind(uid);
            if (t == times.cend() || !(at < t.value())) {
                latest.insert(uid, i);
                times.insert(uid, at);
            }
        }
        return latest;
    }

    void mergeTable(const QString &table)
    {
        const QJsonArray rows = m_tables.value(table).toArray();
        if (rows.isEmpty())
            return;
        TableInfo &ti = info(table);
        if (!ti.exists() || ti.uidCol < 0)
            return;
        struct BoundLink {
            int col;
            QString parent;
            bool nullable;
        };
        QList<BoundLink> links;
        for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
            for (const Link &l : *list)
                if (l.table == table && ti.index.contains(l.column))
                    links.append({ti.index.value(l.column), l.parent, l.nullable});
        const bool attachments = table == kAttachments;
        const int typeCol = ti.index.value(QStringLiteral("entityType"), -1);
        const int ownerCol = ti.index.value(QStringLiteral("entityId"), -1);

        const QSet<QString> needed = comingBack(table);
        UidMap &local = uids(table);
        const QHash<QString, qsizetype> latest = latestOfEachUid(rows);
        SpreadRow row;
        QVarLengthArray<int, 48> which;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonValue value = rows.at(i);
            if (!value.isObject())
                continue;
            if (const auto w = latest.constFind(value.toObject().value(kUid).toString());
                w != latest.cend() && w.value() != i)
                continue; // an identity listed twice: only its latest change counts
            // Members this version lacks (a newer one's) are left out; the rest merges.
            if (row.spread(ti, value.toObject()) > 0)
                ++m_counts.newerRows;
            const QJsonValue &uidV = row.vals[ti.uidCol];
            if (!uidV.isString())
                continue;
            const QString uid = uidV.toString();
            const QString updatedAt = ti.updatedCol >= 0 ? textOf(row.vals[ti.updatedCol]) : QString();
            const auto tomb = m_tombs.constFind(uid);
            if (tomb != m_tombs.cend() && tomb.value() > updatedAt && !needed.contains(uid))
                continue; // deleted here after the other side's last change

            bool keep = true;
            for (const BoundLink &l : links) {
                if (!row.present[l.col] || row.vals[l.col].isNull())
                    continue;
                if (const auto id = translate(l.parent, row.vals[l.col]))
                    row.vals[l.col] = QJsonValue(*id);
                else if (l.nullable || parentDeletedHere(table, l.parent, row.vals[l.col]))
                    row.vals[l.col] = QJsonValue(QJsonValue::Null);
                else
                    keep = false;
            }
            if (attachments && typeCol >= 0 && ownerCol >= 0 && row.present[ownerCol]) {
                const QString owner = ownerTableOf(textOf(row.vals[typeCol]));
                const auto id = owner.isEmpty() ? std::nullopt : translate(owner, row.vals[ownerCol]);
                if (id)
                    row.vals[ownerCol] = QJsonValue(*id);
                else
                    keep = false;
            }
            if (!keep)
                continue;

            const auto existing = local.find(uid);
            which.clear();
            if (existing == local.end()) {
                for (int c = 0; c < ti.cols.size(); ++c)
                    if (row.present[c] && c != ti.idCol)
                        which.append(c);
                sqlite3_stmt *st = ti.statement(m_sql, 'O', which);
                row.bindInto(st, which);
                if (stepRow(m_sql, st) && sqlite3_changes(m_sql.handle()) > 0) {
                    local.insert(uid, {sqlite3_last_insert_rowid(m_sql.handle()), updatedAt});
                    ++m_counts.changes;
                    touch(table);
                    revive(uid);
                }
            } else {
                if (!(updatedAt > existing->updatedAt))
                    continue;
                if (ti.idCol >= 0) {
                    row.vals[ti.idCol] = QJsonValue(existing->rowid);
                    row.present[ti.idCol] = true;
                }
                for (int c = 0; c < ti.cols.size(); ++c)
                    if (row.present[c])
                        which.append(c);
                sqlite3_stmt *st = ti.statement(m_sql, 'U', which);
                row.bindInto(st, which);
                sqlite3_bind_int64(st, int(which.size()) + 1, existing->rowid);
                if (stepRow(m_sql, st) && sqlite3_changes(m_sql.handle()) > 0) {
                    existing->updatedAt = updatedAt;
                    ++m_counts.changes;
                    touch(table);
                    revive(uid);
                }
            }
        }
    }

    void mergeSettings()
    {
        const QJsonArray rows = m_tables.value(kSettings).toArray();
        if (rows.isEmpty())
            return;
        TableInfo &ti = info(kSettings);
        QHash<QString, QString> local;
        for (const Row &r : m_sql.query(QStringLiteral("SELECT key, updatedAt FROM settings")))
            local.insert(r.text(u"key"), r.text(u"updatedAt"));
        StmtPtr write = prepareRaw(
            m_sql, QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES (?, ?, ?)"));
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            const QJsonValue keyV = o.value(kKey);
            if (!keyV.isString())
                continue;
            for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
                if (!ti.index.contains(it.key())) {
                    ++m_counts.newerRows; // only key, value and updatedAt are taken
                    break;
                }
            }
            const QString key = keyV.toString();
            if (key.isEmpty())
                continue;
            if (m_keep && m_keep(key))
                continue;
            const QString updatedAt = textOf(o.value(kUpdatedAt));
            const auto it = local.constFind(key);
            if (it != local.cend() && !(updatedAt > it.value()))
                continue;
            bindJson(write.get(), 1, keyV);
            bindJson(write.get(), 2, o.value(QStringLiteral("value")));
            bindJson(write.get(), 3, o.value(kUpdatedAt)); // absent: the trigger stamps now
            const int rc = sqlite3_step(write.get());
            sqlite3_reset(write.get());
            if (rc != SQLITE_DONE)
                m_sql.fail(rc, kSettings);
            local.insert(key, updatedAt);
            ++m_counts.changes;
            touch(settings::changeOf(key));
        }
    }

    Sql &m_sql;
    const QJsonObject &m_tables;
    const KeyFilter &m_keep;
    QSet<QString> m_synced;
    // Node-based maps: references handed out stay valid while others are added.
    std::map<QString, TableInfo> m_info;
    std::map<QString, UidMap> m_uids;
    std::map<QString, QHash<qint64, QString>> m_remote;
    QHash<QString, QString> m_tombs;
    std::map<QString, QList<DependentLink>> m_dependents;
    StmtPtr m_stoneWrite;
    MergeCounts m_counts;
    QSet<QString> m_named; // what m_counts.tables holds
};

} // namespace

MergeCounts ops::detail::mergeTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal,
                                     const QDateTime &latest)
{
    checkDocument(tables, notAnExportMessage(), keepLocal, latest);
    const QString limit = stampLimit(latest);
    const QList<std::pair<QString, QString>> ahead = futureStamps(sql, limit);
    return underGuard(sql, [&] {
        // A row of ours stamped ahead would win against every honest change the document brings.
        const SettledStamps settled = settleStamps(sql, ahead, limit);
        MergeCounts counts = Merger(sql, tables, keepLocal).run();
        for (const QString &t : settled.tables)
            if (!counts.tables.contains(t))
                counts.tables << t;
        return counts;
    });
}

} // namespace vexo
