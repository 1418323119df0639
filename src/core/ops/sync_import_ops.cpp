// Replacing tables from a document, and the settings rows of a database file the store does not
// hold (a restore's staged copy).
#include "core/ops/sync_rows.h"

#include <QJsonArray>
#include <QSet>

namespace vexo::sync_ops {

using namespace detail;

int replaceTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal)
{
    const QStringList localNames = tableNames(sql, false);
    const QSet<QString> local(localNames.cbegin(), localNames.cend());

    // Check the whole document first: a refusal must come before anything is emptied.
    checkShape(tables, notAnExportFileMessage());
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

void writeSettingsToFile(const QString &path, const QList<std::pair<QString, QString>> &rows)
{
    Sql file(path);
    Transaction tx(file);
    for (const auto &[key, value] : rows)
        file.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, value});
    tx.commit();
}

} // namespace vexo::sync_ops
