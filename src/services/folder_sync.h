// Sync through a shared folder. Not built yet: the automatic run does nothing and the status
// stays "off".
#pragma once

#include "services/service_status.h"

#include <qcoro/qcorotask.h>

namespace vexo {

class FolderSync : public QObject {
    Q_OBJECT
public:
    static FolderSync &instance();
    // One folder sync when folder_sync_auto is "1" and folder_sync_dir is set; errors are dropped.
    QCoro::Task<> autoSyncIfEnabled();

    ServiceStatus status;

private:
    FolderSync() = default;
};

} // namespace vexo
