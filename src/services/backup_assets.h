// The asset mirror of a folder backup (services/backup.h), apart from the backup's schedule so
// that its file walk keeps its own file.
#pragma once

#include <QString>
#include <optional>

namespace vexo::backup_assets {

struct MirrorStats {
    qint64 files = 0;
    qint64 linked = 0; // hard links to the previous backup; the rest were copied
};

// Mirrors the asset folders of `dataDir` into `target`, linking files unchanged in `previous`
// (same size, modification times within 1 s); pauses 4 ms before every 64th file of a folder.
// Never enters `skip` (the backup folder, when it lies inside the data folder). Throws BackupError.
MirrorStats mirrorAssets(const QString &dataDir, const QString &target, const std::optional<QString> &previous,
                         const QString &skip = {});

} // namespace vexo::backup_assets
