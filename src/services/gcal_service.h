// Subscribed iCal calendar feeds. Not built yet: a refresh reports that nothing was fetched and
// the status stays "off".
#pragma once

#include "services/service_status.h"

#include <qcoro/qcorotask.h>

namespace vexo {

struct GCalRefreshResult {
    QString status;
};

class GCalService {
public:
    static QCoro::Task<GCalRefreshResult> refresh();
    static ServiceStatus &status();
};

} // namespace vexo
