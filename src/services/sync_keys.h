// The settings that export, import and merge treat apart from the rest, as the settings registry
// classes them: what stays on this device and what never leaves it.
#pragma once

#include "core/settings/backup_settings.h"

#include <QString>

namespace vexo::sync_keys {

// The keys of folder backups and folder sync, under the names their callers use.
using backup_settings::kBackupDir;
using backup_settings::kBackupFreq;
using backup_settings::kBackupLast;
using backup_settings::kBackupRev;
using backup_settings::kDataRev;
using backup_settings::kFolderSyncAuto;
using backup_settings::kFolderSyncDevice;
using backup_settings::kFolderSyncDir;
using backup_settings::kFolderSyncLast;

// Secrets: never written into an export, never written by an import or a merge. This device's
// rows (where one still exists) are kept through every import.
bool isSecretKey(const QString &key);

// Kept with this device's value (or absence) by every import — the JSON file's, a pull, a
// received push — so that no document steers this device: every device-local and secret key
// except data_rev, which an import takes so that both sides' revisions agree afterwards.
bool keptByEveryImport(const QString &key);
// Never taken from the other side by the merge: the imports' keys and data_rev.
bool keptByMerge(const QString &key);

} // namespace vexo::sync_keys
