#include "services/backup.h"

namespace vexo {

QCoro::Task<std::optional<QString>> BackupService::runIfDue(bool force)
{
    Q_UNUSED(force);
    co_return std::nullopt;
}

ServiceStatus &BackupService::status()
{
    static ServiceStatus s;
    return s;
}

} // namespace vexo
