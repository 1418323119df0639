#include "core/ops/settings_ops.h"

#include "core/app_db.h"
#include "core/settings/registry.h"
#include "core/store_changes.h"

namespace vexo {

void ops::detail::writeSetting(Sql &sql, const QString &key, const QString &value)
{
    settings::checkKey(key);
    sql.exec(QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"), {key, value});
}

QString ops::detail::settingName(const QString &key) { return QStringLiteral("settings/") + key; }

QCoro::Task<> ops::saveSettings(AppDb &db, QList<std::pair<QString, QString>> values)
{
    QStringList names;
    bool data = false;
    for (const auto &[key, value] : values) {
        names << detail::settingName(key);
        data = data || !AppDb::_isDeviceLocalKey(key);
    }
    auto job = db.run([values](Sql &sql) {
        Transaction tx(sql);
        for (const auto &[key, value] : values)
            detail::writeSetting(sql, key, value);
        tx.commit();
    });
    co_await job;
    bumpTables(db, names, data);
}

} // namespace vexo
