// Scheduled backups of the database and the asset folders. Not built yet: the check finds
// nothing due and the status stays "off".
#pragma once

#include "services/service_status.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class BackupService {
public:
    // The path of a new backup folder, or none. Without `force` only when one is due and the
    // data changed since the last backup. Failures are not caught here.
    static QCoro::Task<std::optional<QString>> runIfDue(bool force = false);
    static ServiceStatus &status();
};

} // namespace vexo
