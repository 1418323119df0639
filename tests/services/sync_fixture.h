// Two installations in one test: each "device" is its own data folder, and the store is
// pointed at one of them at a time, as a new process would be.
#pragma once

#include "core/async.h"
#include "support/test_env.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexo::test {

class TwoDeviceTest : public StoreTest {
protected:
    // Switches the store to the data folder of `device` ("A", "B", …), creating it on first use.
    void useDevice(const QString &device)
    {
        const QString base = QDir(m_tmp->path()).filePath(device);
        QDir().mkpath(base);
        qputenv("LOCALAPPDATA", base.toLocal8Bit());
        AppDb::resetForTests();
    }

    // Empties every table (seeds included) without leaving tombstones.
    void clearAll()
    {
        sql([](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
            for (const Row &r : s.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                       "AND name NOT LIKE 'sqlite_%' AND name <> 'sync_guard'")))
                s.execScript(QStringLiteral("DELETE FROM \"%1\"").arg(r.text(u"name")));
            s.exec(QStringLiteral("DELETE FROM sync_guard"));
        });
    }

    // Runs one statement under the guard, so the uid and updatedAt it writes stay as written.
    void guarded(const QString &statement, const QVariantList &params = {})
    {
        sql([statement, params](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
            s.exec(statement, params);
            s.exec(QStringLiteral("DELETE FROM sync_guard"));
        });
    }

    QList<QVariantMap> rows(const QString &table, const QString &order = QStringLiteral("rowid"))
    {
        return sql([table, order](Sql &s) {
            QList<QVariantMap> out;
            for (const Row &r : s.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order)))
                out << r.toMap();
            return out;
        });
    }
    qint64 count(const QString &table)
    {
        return sql([table](Sql &s) {
            return s.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
        });
    }
    std::optional<QVariantMap> rowByUid(const QString &table, const QString &uid)
    {
        return sql([table, uid](Sql &s) -> std::optional<QVariantMap> {
            auto r = s.queryOne(QStringLiteral("SELECT * FROM \"%1\" WHERE uid = ?").arg(table), {uid});
            return r ? std::optional<QVariantMap>(r->toMap()) : std::nullopt;
        });
    }
    std::optional<QString> setting(const QString &key)
    {
        return sql([key](Sql &s) -> std::optional<QString> {
            auto r = s.queryOne(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
            return r ? std::optional<QString>(r->text(u"value")) : std::nullopt;
        });
    }
    void setSettingRow(const QString &key, const QString &value, const QString &updatedAt)
    {
        guarded(QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES (?, ?, ?)"),
                {key, value, updatedAt});
    }

    static QJsonObject tablesOf(const QByteArray &text)
    {
        return QJsonDocument::fromJson(text).object().value(QStringLiteral("tables")).toObject();
    }
    static QJsonObject document(const QJsonObject &tables)
    {
        return QJsonObject{{QStringLiteral("app"), QStringLiteral("VexoPortal")}, {QStringLiteral("tables"), tables}};
    }
    static QByteArray text(const QJsonObject &tables)
    {
        return QJsonDocument(document(tables)).toJson(QJsonDocument::Compact);
    }
};

} // namespace vexo::test
