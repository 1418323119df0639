// The settings that export, import and merge treat apart from the rest: what stays on this
// device and what never leaves it. Each list is spelled here once.
#pragma once

#include <QString>
#include <QStringList>

namespace vexo::sync_keys {

// ---- the settings of folder backups (all device-local) ----
inline constexpr char kBackupDir[] = "backup_dir";   // the folder that receives backups; empty: off
inline constexpr char kBackupFreq[] = "backup_freq"; // "launch", "daily" (the default) or "weekly"
inline constexpr char kBackupLast[] = "backup_last"; // local ISO time of the last backup
inline constexpr char kBackupRev[] = "backup_rev";   // data_rev when the last backup was made
inline constexpr char kDataRev[] = "data_rev";       // local ISO time of the last data change
inline constexpr char kBackupFreqDefault[] = "daily";

// ---- the settings of folder sync ----
inline constexpr char kFolderSyncDir[] = "folder_sync_dir";       // the shared folder; empty: none
inline constexpr char kFolderSyncAuto[] = "folder_sync_auto";     // "1": sync at start-up
inline constexpr char kFolderSyncDevice[] = "folder_sync_device"; // this installation's id there
inline constexpr char kFolderSyncLast[] = "folder_sync_last";     // local ISO time of the last good sync

// The 20 settings of this device that no import or merge takes from another device: sync,
// backup, window, layout, theme, the runner's tool path, the game-scan folders and the
// folder-sync device id.
const QStringList &syncLocalKeys();

// Secrets: never written into an export, never written by an import or a merge. This device's
// rows (where one still exists) are kept through every import.
const QStringList &secretKeys();                   // stt_key, steamgriddb_key, tmdb_key, sync_code, …
inline constexpr char kSecretPrefix[] = "ai_key_"; // one key per assistant provider
bool isSecretKey(const QString &key);

// Addresses of services this device talks to (some of them are sent this device's keys), and
// the shared folder and identity of folder sync: places and identities of this device.
const QStringList &deviceAddressKeys(); // ai_base_ollama, …, stt_base, films_tmdb_base, …
const QStringList &folderSyncKeys();    // folder_sync_dir, folder_sync_auto, folder_sync_device

// Kept with this device's value (or absence) by every import — the JSON file's, a pull, a
// received push — so that no document steers this device: secrets, addresses, folder sync,
// syncLocalKeys and every key the store treats as device-local (AppDb::_isDeviceLocalKey)
// except data_rev, which an import takes so that both sides' revisions agree afterwards.
bool keptByEveryImport(const QString &key);
// Never taken from the other side by the merge: the imports' keys and data_rev.
bool keptByMerge(const QString &key);

} // namespace vexo::sync_keys
