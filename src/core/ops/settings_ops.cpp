/*
 * Each function runs its writes as one store job inside one transaction, and the second also
 * compares every stored text with the one its edit started from before choosing what to write.
 */
#include "core/ops/settings_ops.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"

namespace vexo {

QCoro::Task<> ops::saveSettings(AppDb &db, QList<std::pair<QString, QString>> values)
{
    auto job = db.run([values](Sql &sql) {
        Transaction tx(sql);
        for (const auto &[key, value] : values)
            settings::storeText(sql, key, value);
        tx.commit();
    });
    co_await job;
}

QCoro::Task<QStringList> ops::saveSettingEdits(AppDb &db, QList<SettingEdit> edits, MergeSetting merge)
{
    QStringList keys;
    for (const SettingEdit &e : edits)
        keys << e.key;
    auto job = db.run([edits, keys, merge](Sql &sql) {
        Transaction tx(sql);
        const settings::Stored stored = settings::getAll(sql, keys);
        QStringList written;
        for (const SettingEdit &e : edits) {
            const QString now = stored.text(e.key).value_or(QString());
            // With base "a" and value "b", a stored "a" or "b" saves "b" without calling merge; a
            // stored "c" saves merge's result.
            const QString text = now == e.base || now == e.value ? e.value : merge(e.key, now, e);
            settings::storeText(sql, e.key, text);
            written << text;
        }
        tx.commit();
        return written;
    });
    co_return co_await job;
}

} // namespace vexo
