// The sync service's private parts, for the tests, the test peer and the benchmark, which run
// several installations on one machine and step live sync by hand.
#pragma once

#include "services/sync_service.h"

#include <optional>
#include <utility>

namespace vexo {

struct SyncServiceProbe {
    // Binds the server to `address` (instead of every IPv4 address) and uses `port` for the
    // server and for requests to the other device.
    static void setEndpoint(const QHostAddress &address, quint16 port)
    {
        SyncService::instance().setEndpoint(address, port);
    }
    // Stops everything and forgets all state (the endpoint too).
    static void reset() { SyncService::instance().reset(); }
    // Background steps (polls, live merges, moving old codes) still running.
    static int liveJobs() { return SyncService::instance().m_liveJobs; }
    // Connections the running server holds open.
    static int openConnections()
    {
        const auto &server = SyncService::instance().m_server;
        return server ? server->openConnections() : 0;
    }
    static const GuessBackoff &backoff() { return SyncService::instance().m_backoff; }
    // A request's head with `code` from `from` through the server's code check; true when it passed.
    static bool tryCode(const QByteArray &code, const QHostAddress &from)
    {
        HttpRequest head;
        head.method = "GET";
        head.path = QStringLiteral("/info");
        head.peer = from;
        head.headers.insert("x-sync-code", code);
        return !SyncService::instance().gate(head).has_value();
    }
    static QCoro::Task<> pollRemote() { return SyncService::instance()._pollRemote(); }
    static QCoro::Task<> liveMerge(std::optional<QString> peerRev = std::nullopt)
    {
        return SyncService::instance()._liveMerge(std::move(peerRev));
    }
};

} // namespace vexo
