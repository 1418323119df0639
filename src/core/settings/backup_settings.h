// The settings of folder backups and folder sync, and the data stamp both compare: each key with
// its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::backup_settings {

using settings::Scope;
using settings::Setting;

// The folder that receives backups; empty: off.
inline constexpr Setting<QString> kBackupDir{"backup_dir", nullptr, Scope::DeviceLocal};
// "launch", "daily" or "weekly"; any other value acts like "daily".
inline constexpr Setting<QString> kBackupFreq{"backup_freq", "daily", Scope::DeviceLocal};
// Local ISO time of the last backup.
inline constexpr Setting<QString> kBackupLast{"backup_last", nullptr, Scope::DeviceLocal};
// Data_rev at the last backup.
inline constexpr Setting<QString> kBackupRev{"backup_rev", nullptr, Scope::DeviceLocal};
// Local ISO time of the last data change. The store writes it; an import takes the document's,
// so that both sides' revisions agree afterwards, and the merge keeps this device's.
inline constexpr Setting<QString> kDataRev{"data_rev", nullptr, Scope::DeviceLocal};

// The shared folder; empty: none.
inline constexpr Setting<QString> kFolderSyncDir{"folder_sync_dir", nullptr, Scope::DeviceLocal};
// "1": sync at start-up.
inline constexpr Setting<bool> kFolderSyncAuto{"folder_sync_auto", false, Scope::DeviceLocal};
// This installation's id in the shared folder.
inline constexpr Setting<QString> kFolderSyncDevice{"folder_sync_device", nullptr, Scope::DeviceLocal};
// Local ISO time of the last good sync.
inline constexpr Setting<QString> kFolderSyncLast{"folder_sync_last", nullptr, Scope::Synced};

inline constexpr settings::KeyRow kTable[] = {
    kBackupDir,     kBackupFreq,     kBackupLast,       kBackupRev,      kDataRev,
    kFolderSyncDir, kFolderSyncAuto, kFolderSyncDevice, kFolderSyncLast,
};

} // namespace vexo::backup_settings
