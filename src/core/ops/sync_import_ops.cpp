// Replacing tables from a document, and the settings rows of a database file the store does not
// hold (a restore's staged copy).
#include "core/ops/sync_rows.h"

#include <QJsonArray>
#include <QSet>

namespace vexo::sync_ops {

using namespace detail;

namespace {

// A copy holds the rows another installation kept, and with them links to parents it deleted
// before (a deleted project's builds and reminders, a deleted exercise's history stay until a
// merge settles them). Their ids may lie past every id this database handed out, which the copy
// does not say: a new parent would take one and adopt those rows, which then outlive their
// deletion on every side. Each parent table's id sequence is raised past every id a link holds.
void raiseIdSequences(Sql &sql)
{
    // Per parent table, the queries of the highest id its links and the attachments it owns hold.
    QHash<QString, QStringList> highest;
    const auto add = [&](const QString &parent, const QString &child, const QString &column, const QString &where) {
        if (loadInfo(sql, child).index.contains(column))
            highest[parent]
                << QStringLiteral("SELECT MAX(%1) AS m FROM %2%3").arg(quoted(column), quoted(child), where);
    };
    for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
        for (const Link &l : *list)
            add(l.parent, l.table, l.column, {});
    for (const QString &type : attachmentOwnerTypes())
        add(ownerTableOf(type), kAttachments, QStringLiteral("entityId"),
            QStringLiteral(" WHERE entityType = '%1'").arg(type));
    for (auto it = highest.begin(); it != highest.end(); ++it) {
        const QString &parent = it.key();
        if (!sql.queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? AND "
                                         "sql LIKE '%AUTOINCREMENT%'"),
                          {parent}))
            continue;
        *it << QStringLiteral("SELECT MAX(rowid) AS m FROM %1").arg(quoted(parent));
        const qint64 top =
            sql.scalar(
                   QStringLiteral("SELECT COALESCE(MAX(m), 0) FROM (%1)").arg(it->join(QStringLiteral(" UNION ALL "))))
                .toLongLong();
        if (top <= 0)
            continue;
        if (!sql.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"), {top, parent}))
            sql.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {parent, top});
    }
}

} // namespace

int replaceTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal, const QDateTime &latest)
{
    const QStringList localNames = tableNames(sql, false);
    const QSet<QString> local(localNames.cbegin(), localNames.cend());

    // Check the whole document first: a refusal must come before anything is emptied.
    checkDocument(tables, notAnExportFileMessage(), keepLocal, latest);
    std::vector<TableInfo> plan;
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        const QString name = it.key();
        if (!local.contains(name) || name == kSyncGuard)
            continue;
        TableInfo info = loadInfo(sql, name);
        for (const QJsonValue &row : it.value().toArray()) {
            const QJsonObject obj = row.toObject();
            for (auto m = obj.constBegin(); m != obj.constEnd(); ++m)
                if (!info.index.contains(m.key()))
                    throw DocumentError(newerVersionMessage());
        }
        plan.push_back(std::move(info));
    }

    return underGuard(sql, [&] {
        // This device's settings that no import takes from the document.
        QList<QJsonObject> kept;
        bool settingsReplaced = false;
        if (keepLocal) {
            for (const Row &r : sql.query(QStringLiteral("SELECT key, value, updatedAt FROM settings"))) {
                if (!keepLocal(r.text(u"key")))
                    continue;
                QJsonObject o;
                o.insert(kKey, r.text(u"key"));
                o.insert(QStringLiteral("value"), QJsonValue::fromVariant(r.value(u"value")));
                o.insert(kUpdatedAt, QJsonValue::fromVariant(r.value(u"updatedAt")));
                kept << o;
            }
        }

        int inserted = 0;
        SpreadRow spread;
        QVarLengthArray<int, 48> which;
        for (TableInfo &info : plan) {
            const bool isSettings = info.name == kSettings;
            settingsReplaced = settingsReplaced || isSettings;
            const int keyCol = info.index.value(kKey, -1);
            sql.exec(QStringLiteral("DELETE FROM %1").arg(quoted(info.name)));
            for (const QJsonValue &value : tables.value(info.name).toArray()) {
                spread.spread(info, value.toObject());
                if (isSettings && keyCol >= 0) {
                    const QJsonValue &key = spread.vals[keyCol];
                    if (!key.isString() || key.toString().isEmpty())
                        continue; // a setting without a key is no setting
                    if (keepLocal && keepLocal(key.toString()))
                        continue;
                }
                which.clear();
                for (int c = 0; c < info.cols.size(); ++c)
                    if (spread.present[c])
                        which.append(c);
                if (which.isEmpty())
                    continue; // an empty object is no row
                sqlite3_stmt *st = info.statement(sql, 'I', which);
                spread.bindInto(st, which);
                if (stepRow(sql, st) && sqlite3_changes(sql.handle()) > 0)
                    ++inserted;
            }
            info.stmts.clear();
        }
        raiseIdSequences(sql);
        if (settingsReplaced) {
            for (const QJsonObject &o : kept) {
                sql.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES (?, ?, ?)"),
                         {o.value(kKey).toString(), o.value(QStringLiteral("value")).toVariant(),
                          o.value(kUpdatedAt).toVariant()});
            }
        }
        return inserted;
    });
}

QList<std::pair<QString, QString>> readSettingsFromFile(const QString &path, const KeyFilter &pick)
{
    Sql file(path, Sql::Mode::ReadOnly);
    file.execScript(QStringLiteral("PRAGMA busy_timeout = 5000"));
    QList<std::pair<QString, QString>> out;
    for (const Row &r : file.query(QStringLiteral("SELECT key, value FROM settings WHERE key IS NOT NULL")))
        if (pick(r.text(u"key")))
            out.append({r.text(u"key"), r.text(u"value")});
    return out;
}

void writeSettingsToFile(const QString &path, const QList<std::pair<QString, QString>> &rows,
                         const KeyFilter &dropFirst)
{
    Sql file(path);
    Transaction tx(file);
    if (dropFirst)
        for (const Row &r : file.query(QStringLiteral("SELECT key FROM settings WHERE key IS NOT NULL")))
            if (dropFirst(r.text(u"key")))
                file.exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {r.text(u"key")});
    for (const auto &[key, value] : rows)
        file.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, value});
    tx.commit();
}

} // namespace vexo::sync_ops
