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

QCoro::Task<QStringList> ops::saveSettingEdits(AppDb &db, QList<SettingEdit> edits, MergeSetting merge)
{
    QStringList names, keys;
    bool data = false;
    for (const SettingEdit &e : edits) {
        names << settings::changeOf(e.key);
        keys << e.key;
        data = data || !AppDb::_isDeviceLocalKey(e.key);
    }
    auto job = db.run([edits, keys, merge](Sql &sql) {
        Transaction tx(sql);
        const settings::Stored stored = settings::getAll(sql, keys);
        QStringList written;
        for (const SettingEdit &e : edits) {
            const QString now = stored.text(e.key).value_or(QString());
            const QString text = now == e.base || now == e.value ? e.value : merge(e.key, now, e);
            settings::storeText(sql, e.key, text);
            written << text;
        }
        tx.commit();
        return written;
    });
    QStringList written = co_await job;
    bumpTables(db, names, data);
    co_return written;
}

} // namespace vexo
