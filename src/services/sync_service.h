// LAN sync with a paired installation: the HTTP server, automatic and live merges. Not built
// yet: every call does nothing and the status stays "off".
#pragma once

#include "services/service_status.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class SyncService : public QObject {
    Q_OBJECT
public:
    static SyncService &instance();

    // Starts the LAN server when it is not running; never throws; the status tells the outcome.
    QCoro::Task<> start();
    // One merge with the paired device when automatic sync is on and configured and the last
    // automatic merge is more than 44 s ago; a status text, or none.
    QCoro::Task<std::optional<QString>> autoSyncIfEnabled();
    // Listens for local data changes and polls the paired device; only the first call counts.
    void startLive();

    ServiceStatus status;
    bool liveStarted() const { return m_live; }
    bool serverStarted() const { return m_server; }

private:
    SyncService() = default;
    bool m_live = false;
    bool m_server = false;
};

} // namespace vexo
