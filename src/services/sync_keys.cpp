#include "services/sync_keys.h"

namespace vexo::sync_keys {

const QStringList &syncLocalKeys()
{
    static const QStringList keys = {
        QStringLiteral("sync_host"),       QStringLiteral("sync_code_client"),
        QStringLiteral("sync_auto"),       QStringLiteral("sync_server_on"),
        QStringLiteral("sync_code"),       QStringLiteral("sync_last"),
        QStringLiteral("dash_layout_v1"),  QStringLiteral("dash_layout_mobile_v1"),
        QStringLiteral("window_bounds"),   QStringLiteral("sidebar_compact"),
        QStringLiteral("flutter_path"),    QStringLiteral("backup_dir"),
        QStringLiteral("backup_freq"),     QStringLiteral("backup_last"),
        QStringLiteral("backup_rev"),      QStringLiteral("theme_mode"),
        QStringLiteral("dash_game_picks"), QStringLiteral("sync_live"),
        QStringLiteral("game_scan_dirs"),  QStringLiteral("folder_sync_device"),
    };
    return keys;
}

const QStringList &secretKeys()
{
    static const QStringList keys = {
        QStringLiteral("stt_key"),   QStringLiteral("steamgriddb_key"),  QStringLiteral("tmdb_key"),
        QStringLiteral("sync_code"), QStringLiteral("sync_code_client"),
    };
    return keys;
}

bool isSecretKey(const QString &key)
{
    return key.startsWith(QLatin1String(kSecretPrefix)) || secretKeys().contains(key);
}

const QStringList &deviceAddressKeys()
{
    static const QStringList keys = {
        QStringLiteral("ai_base_ollama"),
        QStringLiteral("ai_base_anthropic"),
        QStringLiteral("ai_base_openai"),
        QStringLiteral("stt_base"),
    };
    return keys;
}

const QStringList &folderSyncKeys()
{
    static const QStringList keys = {
        QStringLiteral("folder_sync_dir"),
        QStringLiteral("folder_sync_auto"),
        QStringLiteral("folder_sync_device"),
    };
    return keys;
}

bool keptByEveryImport(const QString &key)
{
    return isSecretKey(key) || deviceAddressKeys().contains(key) || folderSyncKeys().contains(key);
}

bool keptBySyncImport(const QString &key) { return keptByEveryImport(key) || syncLocalKeys().contains(key); }

bool keptByMerge(const QString &key) { return key == QLatin1String("data_rev") || keptBySyncImport(key); }

} // namespace vexo::sync_keys
