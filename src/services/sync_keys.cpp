#include "services/sync_keys.h"

#include "core/app_db.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/films_settings.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/shell_settings.h"

namespace vexo::sync_keys {

const QStringList &syncLocalKeys()
{
    static const QStringList keys = {
        QStringLiteral("sync_host"),
        QStringLiteral("sync_code_client"),
        QStringLiteral("sync_auto"),
        QStringLiteral("sync_server_on"),
        QStringLiteral("sync_code"),
        QStringLiteral("sync_last"),
        QStringLiteral("dash_layout_v1"),
        QStringLiteral("dash_layout_mobile_v1"),
        QLatin1String(shell_settings::kWindowBounds),
        QLatin1String(shell_settings::kSidebarCompact),
        QStringLiteral("flutter_path"),
        QLatin1String(kBackupDir),
        QLatin1String(kBackupFreq),
        QLatin1String(kBackupLast),
        QLatin1String(kBackupRev),
        QLatin1String(shell_settings::kThemeMode),
        QStringLiteral("dash_game_picks"),
        QStringLiteral("sync_live"),
        QStringLiteral("game_scan_dirs"),
        QLatin1String(kFolderSyncDevice),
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
        QLatin1String(films_settings::kTmdbBase),
        QLatin1String(films_settings::kTmdbImageBase),
        QLatin1String(films_settings::kItunesBase),
        QLatin1String(gaming_settings::kSteamGridDbBase),
        QLatin1String(gaming_settings::kSteamImageBase),
        QLatin1String(backlog_settings::kBookSearchBase),
        QLatin1String(backlog_settings::kBookCoverBase),
    };
    return keys;
}

const QStringList &folderSyncKeys()
{
    static const QStringList keys = {
        QLatin1String(kFolderSyncDir),
        QLatin1String(kFolderSyncAuto),
        QLatin1String(kFolderSyncDevice),
    };
    return keys;
}

bool keptByEveryImport(const QString &key)
{
    if (key == QLatin1String(kDataRev))
        return false;
    return isSecretKey(key) || deviceAddressKeys().contains(key) || folderSyncKeys().contains(key) ||
           syncLocalKeys().contains(key) || AppDb::_isDeviceLocalKey(key);
}

bool keptByMerge(const QString &key) { return key == QLatin1String(kDataRev) || keptByEveryImport(key); }

} // namespace vexo::sync_keys
