// A second installation for the LAN sync tests and benchmark: serves the data folder that
// LOCALAPPDATA names on <address> <port> with pairing code <code>, prints its server status as
// one line, and runs until its standard input ends.
#include "core/app_db.h"
#include "core/async.h"
#include "services/credential_store.h"
#include "services/sync_service.h"
#include "support/sync_service_probe.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <thread>

using namespace vexo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: sync_peer <address> <port> <code>\n");
        return 2;
    }
    auto secrets = std::make_shared<MemoryCredentialStore>();
    secrets->secrets.insert(QStringLiteral("sync_code"), args[3]);
    CredentialStore::setInstance(secrets);
    SyncServiceProbe::setEndpoint(QHostAddress(args[1]), quint16(args[2].toUInt()));
    blockOn(SyncService::instance().start());
    std::printf("%s\n", SyncService::instance().status.text().toUtf8().constData());
    std::fflush(stdout);
    if (!SyncService::instance().isRunning())
        return 3;

    std::thread stdinWatch([&app] {
        while (std::fgetc(stdin) != EOF) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int rc = app.exec();
    SyncService::instance().stop();
    blockOn(AppDb::instance().close());
    stdinWatch.join();
    return rc;
}
