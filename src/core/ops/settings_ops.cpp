#include "core/ops/settings_ops.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/store_changes.h"

namespace vexo {

QCoro::Task<> ops::saveSettings(AppDb &db, QList<std::pair<QString, QString>> values)
{
    QStringList names;
    bool data = false;
    for (const auto &[key, value] : values) {
        names << settings::changeOf(key);
        data = data || !AppDb::_isDeviceLocalKey(key);
    }
    auto job = db.run([values](Sql &sql) {
        Transaction tx(sql);
        for (const auto &[key, value] : values)
            settings::storeText(sql, key, value);
        tx.commit();
    });
    co_await job;
    bumpTables(db, names, data);
}

} // namespace vexo
