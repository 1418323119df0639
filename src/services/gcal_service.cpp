#include "services/gcal_service.h"

namespace vexo {

QCoro::Task<GCalRefreshResult> GCalService::refresh() { co_return GCalRefreshResult{status().text()}; }

ServiceStatus &GCalService::status()
{
    static ServiceStatus s;
    return s;
}

} // namespace vexo
