// The settings of folder backups and folder sync, and the data stamp both compare: each key with
// its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::backup_settings {

inline constexpr char kBackupDir[] = "backup_dir";   // the folder that receives backups; empty: off
inline constexpr char kBackupFreq[] = "backup_freq"; // "launch", "daily" or "weekly"
inline constexpr char kBackupFreqDefault[] = "daily";
inline constexpr char kBackupLast[] = "backup_last"; // local ISO time of the last backup
inline constexpr char kBackupRev[] = "backup_rev";   // data_rev when the last backup was made
// Local ISO time of the last data change. The store writes it; an import takes the document's,
// so that both sides' revisions agree afterwards, and the merge keeps this device's.
inline constexpr char kDataRev[] = "data_rev";

inline constexpr char kFolderSyncDir[] = "folder_sync_dir";       // the shared folder; empty: none
inline constexpr char kFolderSyncAuto[] = "folder_sync_auto";     // "1": sync at start-up
inline constexpr char kFolderSyncDevice[] = "folder_sync_device"; // this installation's id there
inline constexpr char kFolderSyncLast[] = "folder_sync_last";     // local ISO time of the last good sync

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kBackupDir, nullptr, Scope::DeviceLocal},      {kBackupFreq, kBackupFreqDefault, Scope::DeviceLocal},
    {kBackupLast, nullptr, Scope::DeviceLocal},     {kBackupRev, nullptr, Scope::DeviceLocal},
    {kDataRev, nullptr, Scope::DeviceLocal},        {kFolderSyncDir, nullptr, Scope::DeviceLocal},
    {kFolderSyncAuto, nullptr, Scope::DeviceLocal}, {kFolderSyncDevice, nullptr, Scope::DeviceLocal},
    {kFolderSyncLast, nullptr, Scope::Synced},
};

} // namespace vexo::backup_settings
