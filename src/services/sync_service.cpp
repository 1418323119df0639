#include "services/sync_service.h"

namespace vexo {

SyncService &SyncService::instance()
{
    static SyncService s;
    return s;
}

QCoro::Task<> SyncService::start()
{
    m_server = true; // asked for; the server itself comes with LAN sync
    co_return;
}

QCoro::Task<std::optional<QString>> SyncService::autoSyncIfEnabled() { co_return std::nullopt; }

void SyncService::startLive() { m_live = true; }

} // namespace vexo
