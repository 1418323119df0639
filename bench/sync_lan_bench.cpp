// One LAN merge between two installations of 100k to-dos, 1k of them changed on each side since
// they parted: this process merges over loopback with a second installation in its own process
// (its export to the other's /merge, the other's merge and export, this side's merge, the asset
// lists). The baseline does the same exports and merges in one process without HTTP: this
// side's export, the other side's merge and export, this side's merge. Goal: the LAN merge takes
// at most 1.5x the baseline.
#include "bench_common.h"
#include "summary_reporter.h"

#include "core/iso_time.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/credential_store.h"
#include "services/sync_client.h"
#include "services/sync_merge.h"
#include "services/sync_service.h"
#include "support/sync_service_probe.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kTodos = 100000;
constexpr int kChanged = 1000;
const QString kCode = QStringLiteral("424242");
int g_round = 0;

QByteArray &baseDocument()
{
    static QByteArray doc;
    return doc;
}

QString folderOf(const QString &name) { return QDir(scratch().path()).filePath(name); }

// Copies the data folder of installation `from` to a new installation `to`.
void copyInstallation(const QString &from, const QString &to)
{
    const QString source = QDir(folderOf(from)).filePath(QStringLiteral("VexoPortal"));
    const QString target = QDir(folderOf(to)).filePath(QStringLiteral("VexoPortal"));
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), QDir(target).filePath(it.fileName()));
    }
}

// Edits `kChanged` to-dos from `first` on, as a user would (the triggers stamp updatedAt).
void editTodos(qint64 first, const QString &side)
{
    AppDb::instance().runBlocking([first, side](Sql &s) {
        Transaction tx(s);
        s.exec(QStringLiteral("UPDATE todos SET title = title || ' (edited on ' || ? || ')' WHERE id >= ? AND id < ?"),
               {side, first, first + kChanged});
        tx.commit();
    });
}

// The common past of both installations, then each one's own edits: "a0" and "b0".
void prepare()
{
    useDataFolder(QStringLiteral("base"));
    AppDb::instance().runBlocking([](Sql &s) {
        Transaction tx(s);
        for (int i = 0; i < kTodos; ++i) {
            TodoRec t = TodoRec::sample(i);
            t.projectId.reset();
            s.insert(QStringLiteral("todos"), t.toRow());
        }
        tx.commit();
    });
    AppDb::resetForTests();
    copyInstallation(QStringLiteral("base"), QStringLiteral("a0"));
    copyInstallation(QStringLiteral("base"), QStringLiteral("b0"));
    useDataFolder(QStringLiteral("a0"));
    editTodos(1, QStringLiteral("a"));
    AppDb::resetForTests();
    useDataFolder(QStringLiteral("b0"));
    editTodos(50001, QStringLiteral("b"));
    AppDb::resetForTests();

    // The common past as a document: it warms a process (its heap, the code paths) with a merge
    // that changes nothing, as a copy that has run for a while is warm.
    useDataFolder(QStringLiteral("base"));
    baseDocument() = blockOn(BackupService::exportString());
    copyInstallation(QStringLiteral("b0"), QStringLiteral("warm"));
    useDataFolder(QStringLiteral("warm"));
    blockOn(SyncMerge::mergeText(baseDocument()));
    blockOn(BackupService::exportString());
    AppDb::resetForTests();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void lanMerge(benchmark::State &state)
{
#ifndef VEXO_SYNC_PEER_PATH
    state.SkipWithError("built without the sync peer (the tests are off)");
    return;
#else
    for (auto _ : state) {
        state.PauseTiming();
        const int round = ++g_round;
        const QString a = QStringLiteral("lan-a-%1").arg(round);
        const QString b = QStringLiteral("lan-b-%1").arg(round);
        copyInstallation(QStringLiteral("a0"), a);
        copyInstallation(QStringLiteral("b0"), b);
        const quint16 port = freePort();
        QProcess peer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), folderOf(b));
        peer.setProcessEnvironment(env);
        peer.start(QStringLiteral(VEXO_SYNC_PEER_PATH), {QStringLiteral("127.0.0.1"), QString::number(port), kCode});
        peer.waitForReadyRead(20000);
        const QByteArray status = peer.readLine().trimmed();
        if (!status.startsWith("running at ")) {
            state.SkipWithError(("the peer did not start: " + status).constData());
            break;
        }
        useDataFolder(a);
        AppDb::instance().runBlocking([](Sql &) {});
        SyncServiceProbe::setEndpoint(QHostAddress::LocalHost, port);
        // The other installation has been running for a while: warm it with a merge of the
        // common past, which changes nothing there.
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        SyncClient warmer(network, QStringLiteral("127.0.0.1"), kCode, port);
        const SyncReply warm =
            blockOn(warmer.request("POST", QStringLiteral("/merge"), std::chrono::seconds(120), baseDocument()));
        if (warm.status != 200) {
            state.SkipWithError("the peer did not take the warming merge");
            break;
        }
        state.ResumeTiming();

        const QString message = blockOn(SyncService::instance().merge(QStringLiteral("127.0.0.1"), kCode, false));

        state.PauseTiming();
        peer.closeWriteChannel();
        peer.waitForFinished(30000);
        if (!message.startsWith(QStringLiteral("Merged \u2014 1000 record(s)"))) {
            state.SkipWithError(("unexpected outcome: " + message.toUtf8()).constData());
            break;
        }
        AppDb::resetForTests();
        state.ResumeTiming();
    }
#endif
}

void inProcess(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const int round = ++g_round;
        const QString a = QStringLiteral("one-a-%1").arg(round);
        const QString b = QStringLiteral("one-b-%1").arg(round);
        copyInstallation(QStringLiteral("a0"), a);
        copyInstallation(QStringLiteral("b0"), b);
        useDataFolder(a);
        AppDb::instance().runBlocking([](Sql &) {});
        state.ResumeTiming();

        const QByteArray mine = blockOn(BackupService::exportString());
        useDataFolder(b);
        blockOn(SyncMerge::mergeText(mine));
        const QByteArray theirs = blockOn(BackupService::exportString());
        useDataFolder(a);
        const MergeResult r = blockOn(SyncMerge::mergeText(theirs));

        state.PauseTiming();
        if (r.changes != kChanged) {
            state.SkipWithError("the merge did not take the other side's edits");
            break;
        }
        AppDb::resetForTests();
        state.ResumeTiming();
    }
}

class LanReporter : public SummaryReporter {
protected:
    void summary() override
    {
        const double lan = timeOf("lan/");
        const double one = timeOf("in-process/");
        if (lan > 0 && one > 0)
            std::printf("merge of 100k to-dos with 1k changed on each side: over loopback %.1f ms, the same exports "
                        "and merges in one process %.1f ms, ratio %.2fx (goal <= 1.5x)\n",
                        lan, one, lan / one);
    }
};

} // namespace

BENCHMARK(lanMerge)->Name("lan/merge 100k to-dos, 1k changed each side")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(inProcess)
    ->Name("in-process/exports and merges 100k to-dos, 1k changed each side")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!scratch().isValid())
        return 1;
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    prepare();
    LanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    AppDb::resetForTests();
    SyncServiceProbe::reset();
    return 0;
}
