// The backup service's private parts, for the tests, the crash child and the benchmark that
// watch its background work.
#pragma once

#include "services/backup.h"

namespace vexo {

struct BackupServiceProbe {
    // Waits until the pruning a backup started in the background has finished.
    static void waitForPruning() { BackupService::_waitForPruning(); }
    // Scheduled checks finished since the process started.
    static int scheduledChecks() { return BackupService::_scheduledChecks(); }
};

} // namespace vexo
