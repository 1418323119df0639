// Helpers of the LAN sync tests: free ports, raw HTTP requests, a scripted peer, timers driven by
// the test and a second installation in its own process.
#pragma once

#include "core/clock.h"
#include "services/credential_store.h"
#include "services/lan_http_server.h"
#include "services/sync_service.h"
#include "services/timer_source.h"
#include "support/sync_service_probe.h"
#include "sync_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <qcoro/qcorosignal.h>

namespace vexo::test {

// The peer program built beside the tests.
QString syncPeerPath();

// Spins the event loop until `done` holds or `ms` have passed; returns `done()`.
inline bool spinUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

// A port that is free on both 127.0.0.1 and 127.0.0.2 right now.
inline quint16 freePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer a;
        if (!a.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            continue;
        QTcpServer b;
        if (b.listen(QHostAddress(QStringLiteral("127.0.0.2")), a.serverPort()))
            return a.serverPort();
    }
    return 0;
}

// One raw HTTP exchange, started at once and read to the end of the connection.
class RawCall {
public:
    // `from`: the address on this machine the call comes from (any when empty).
    RawCall(quint16 port, const QByteArray &request, const QString &host = QStringLiteral("127.0.0.1"),
            const QString &from = QString())
    {
        if (!from.isEmpty())
            m_socket.bind(QHostAddress(from), 0);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_in += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_done = true; });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                m_done = true;
        });
        QObject::connect(&m_socket, &QTcpSocket::connected, [this, request] { m_socket.write(request); });
        m_socket.connectToHost(QHostAddress(host), port);
    }
    // Waits for the answer; the status (0 when none came) and the body.
    int status()
    {
        wait();
        return m_in.mid(9, 3).toInt();
    }
    QByteArray body()
    {
        wait();
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : m_in.mid(end + 4);
    }
    QByteArray head()
    {
        wait();
        return m_in.left(m_in.indexOf("\r\n\r\n"));
    }
    bool done() const { return m_done; }

private:
    void wait()
    {
        spinUntil([this] { return m_done; });
    }
    QTcpSocket m_socket;
    QByteArray m_in;
    bool m_done = false;
};

inline QByteArray httpRequest(const QByteArray &method, const QByteArray &target, const QByteArray &code,
                              const QByteArray &body = {})
{
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: test\r\n";
    if (!code.isNull())
        r += "x-sync-code: " + code + "\r\n";
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return r;
}

// A peer whose answers the test scripts: by "METHOD /path", every request recorded. A handler
// may hold its answer until `release` is called.
class FakePeer {
public:
    using Script = std::function<HttpResponse(const HttpRequest &)>;

    explicit FakePeer(quint16 port, const QString &address = QStringLiteral("127.0.0.2"))
        : m_server(nullptr, [this](HttpRequest r) { return answer(std::move(r)); })
    {
        listening = m_server.listen(QHostAddress(address), port);
    }
    void on(const QByteArray &route, Script script) { m_scripts[route] = std::move(script); }
    void on(const QByteArray &route, int status, const QByteArray &body = {},
            const QByteArray &type = "application/json; charset=utf-8")
    {
        on(route, [=](const HttpRequest &) { return HttpResponse{status, type, body}; });
    }
    void holdAnswers(bool hold) { m_hold = hold; }
    void release()
    {
        m_hold = false;
        Q_EMIT m_gate.changed(QString());
    }
    int count(const QByteArray &route) const
    {
        int n = 0;
        for (const HttpRequest &r : requests)
            n += r.method + ' ' + r.path.toUtf8() == route;
        return n;
    }

    QList<HttpRequest> requests;
    bool listening = false;

private:
    QCoro::Task<HttpResponse> answer(HttpRequest r)
    {
        requests.append(r);
        while (m_hold) {
            auto released = qCoro(&m_gate, &ServiceStatus::changed);
            co_await released;
        }
        const auto it = m_scripts.find(r.method + ' ' + r.path.toUtf8());
        co_return it == m_scripts.end() ? HttpResponse::empty(404) : it->second(r);
    }

    LanHttpServer m_server;
    std::map<QByteArray, Script> m_scripts;
    bool m_hold = false;
    ServiceStatus m_gate; // a signal to wake held answers
};

// Timers that fire only when the test moves time on; the clock moves with them.
class ManualTimers : public TimerSource, public std::enable_shared_from_this<ManualTimers> {
public:
    explicit ManualTimers(std::shared_ptr<FixedClock> clock) : m_clock(std::move(clock)) {}

    std::unique_ptr<ServiceTimer> make(std::function<void()> fire, bool repeating) override
    {
        auto state = std::make_shared<State>();
        state->fire = std::move(fire);
        state->repeating = repeating;
        m_timers.push_back(state);
        return std::make_unique<Handle>(state, this);
    }

    // Moves time on by `ms`, firing every timer that falls due in order; after each firing the
    // work it started gets up to `settleMs` of real time to finish (while `busy` holds).
    void advance(qint64 ms, const std::function<bool()> &busy = {}, int settleMs = 5000)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            std::shared_ptr<State> next;
            for (const auto &weak : m_timers)
                if (auto t = weak.lock(); t && t->due >= 0 && t->due <= target && (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            moveTo(next->due);
            next->due = next->repeating ? next->due + next->interval : -1;
            next->fire();
            QCoreApplication::processEvents();
            if (busy)
                spinUntil([&] { return !busy(); }, settleMs);
        }
        moveTo(target);
    }
    qint64 now() const { return m_now; }

private:
    struct State {
        std::function<void()> fire;
        bool repeating = false;
        qint64 interval = 0;
        qint64 due = -1;
    };
    class Handle : public ServiceTimer {
    public:
        Handle(std::shared_ptr<State> s, ManualTimers *owner) : m_state(std::move(s)), m_owner(owner) {}
        void start(std::chrono::milliseconds interval) override
        {
            m_state->interval = interval.count();
            m_state->due = m_owner->m_now + interval.count();
        }
        void stop() override { m_state->due = -1; }
        bool isActive() const override { return m_state->due >= 0; }

    private:
        std::shared_ptr<State> m_state;
        ManualTimers *m_owner;
    };
    void moveTo(qint64 t)
    {
        if (t > m_now) {
            m_clock->advanceMs(t - m_now);
            m_now = t;
        }
    }

    std::shared_ptr<FixedClock> m_clock;
    qint64 m_now = 0;
    std::vector<std::weak_ptr<State>> m_timers;
};

// A second installation in its own process, serving the data folder under `localAppData` on
// `address`:`port` with pairing code `code` until stopped.
class PeerProcess {
public:
    bool start(const QString &localAppData, const QString &address, quint16 port, const QString &code)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), localAppData);
        m_process.setProcessEnvironment(env);
        m_process.start(syncPeerPath(), {address, QString::number(port), code});
        if (!m_process.waitForStarted(10000))
            return false;
        spinUntil([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 20000);
        statusLine = QString::fromUtf8(m_process.readLine()).trimmed();
        return statusLine.startsWith(QLatin1String("running at "));
    }
    // Ends the peer (its store closed) and waits for it.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
        m_process.waitForFinished(5000);
        // The peer closes its store on the way out; a crash there would pass unseen otherwise.
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit) << "the peer crashed on exit";
    }
    ~PeerProcess() { stop(); }

    QString statusLine;

private:
    QProcess m_process;
};

// A test of sync: this device ("A") is the test process, its credential store in memory, its
// server (when started) on 127.0.0.1 at a port chosen now.
class SyncTest : public TwoDeviceTest {
protected:
    void SetUp() override
    {
        TwoDeviceTest::SetUp();
        useDevice(QStringLiteral("A"));
        secrets = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(secrets);
        SyncServiceProbe::reset();
        port = freePort();
        ASSERT_NE(port, 0);
        SyncServiceProbe::setEndpoint(QHostAddress(QStringLiteral("127.0.0.1")), port);
    }
    void TearDown() override
    {
        // Background steps must not outlive this test's store.
        spinUntil([] { return SyncServiceProbe::liveJobs() == 0 && !SyncService::instance().clientBusy(); }, 5000);
        SyncServiceProbe::reset();
        TimerSource::set(nullptr);
        CredentialStore::setInstance(nullptr);
        TwoDeviceTest::TearDown();
    }
    SyncService &sync() { return SyncService::instance(); }
    QString deviceBase(const QString &device) const { return QDir(m_tmp->path()).filePath(device); }
    QString deviceData(const QString &device) const
    {
        return QDir(deviceBase(device)).filePath(QStringLiteral("VexoPortal"));
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives a file a modification time, in milliseconds since the epoch.
    static void setModified(const QString &path, qint64 ms)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime));
    }
    static qint64 modifiedMs(const QString &path) { return QFileInfo(path).lastModified().toMSecsSinceEpoch(); }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void startServer()
    {
        blockOn(sync().start());
        ASSERT_TRUE(sync().isRunning()) << sync().status.text().toStdString();
    }
    QByteArray code() { return blockOn(sync().pairingCode()).toUtf8(); }

    std::shared_ptr<MemoryCredentialStore> secrets;
    quint16 port = 0;
};

} // namespace vexo::test
