// The reminder service against a private session bus: a stand-in notification server answers
// Notify, and dbus-monitor shows what went over the bus.
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/record_io.h"
#include "services/desktop_notifier.h"
#include "services/reminder_service.h"
#include "support/test_env.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace vexo;

namespace {

// Runs a nested event loop in 10 ms slices, so D-Bus messages, process output and timers of this
// thread are handled while the test waits; a plain sleep would block them. done() is asked once
// more after the loop, so a condition met right at the deadline still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Answers the two calls a client makes; records each Notify.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
            return true;
        }
        if (message.member() == QLatin1String("Notify")) {
            // Positions follow the Notify signature: 0 is the application name, 3 the summary, 4
            // the body and 5 the action list. value() yields an invalid variant for a missing
            // position, so a short message fails a comparison instead of crashing.
            const QVariantList a = message.arguments();
            calls << QStringList{a.value(0).toString(), a.value(3).toString(), a.value(4).toString(),
                                 a.value(5).toStringList().join(u',')};
            // The call is stored before the reply is made, so the first notification gets id 40 +
            // 1 = 41, the id the click test relies on.
            connection.send(message.createReply(QVariant::fromValue(uint(40 + calls.size()))));
            return true;
        }
        return false;
    }
    QList<QStringList> calls;
};

} // namespace

class DbusNotificationTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip ends SetUp here and the test body is left out, but TearDown still runs; it
        // therefore has to cope with processes that were not started.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-monitor")).isEmpty())
            GTEST_SKIP() << "dbus-daemon or dbus-monitor is not installed";
        // --nofork keeps the bus a direct child that QProcess can end, and --print-address=1 makes
        // it write its address to standard output, where the first line is read below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine(); }));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        monitor.setProcessChannelMode(QProcess::MergedChannels);
        monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), address,
                                                       QStringLiteral("interface='org.freedesktop.Notifications'")});
        ASSERT_TRUE(monitor.waitForStarted(5000));
        // It has become a monitor once the bus took its name back.
        ASSERT_TRUE(waitUntil([&] { return monitorText().contains(QLatin1String("NameLost")); }));

        fixClock(now);
        service.console = [this](const QString &line) { console << line; };
        service.onClick = [this] { ++clicks; };
    }
    void TearDown() override
    {
        // Qt keeps connections by name for the whole process, and connectToBus with a known name
        // returns the old one. Without this the next test would be handed a connection to a bus
        // that has ended.
        for (const QString &name : {QStringLiteral("vexo-test-server"), QStringLiteral("vexo-test-client")})
            QDBusConnection::disconnectFromBus(name);
        for (QProcess *p : {&monitor, &daemon})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
            }
        StoreTest::TearDown();
    }
    QString monitorText()
    {
        // readAll() empties the process buffer, so the text is gathered in seen; a later search
        // still finds lines that an earlier poll took out.
        seen += QString::fromUtf8(monitor.readAll());
        return seen;
    }
    void serve()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("vexo-test-server"));
        ASSERT_TRUE(bus.isConnected());
        // The object is registered before the name is claimed, so a client that finds the name
        // also finds something answering at the path.
        ASSERT_TRUE(bus.registerVirtualObject(DbusNotifier::kPath, &server));
        ASSERT_TRUE(bus.registerService(DbusNotifier::kService));
    }
    QDBusConnection client() { return QDBusConnection::connectToBus(address, QStringLiteral("vexo-test-client")); }
    Reminder add(const QString &title, std::optional<qint64> projectId = std::nullopt)
    {
        Reminder r;
        r.title = title;
        // Half a minute before the fixed clock, 08:59:30 against 09:00, which makes the reminder
        // due at the first tick.
        r.remindAt = now.addSecs(-30);
        r.projectId = projectId;
        r.id = blockOn(ops::saveReminder(store(), r));
        return r;
    }
    Reminder reload(qint64 id)
    {
        return sql([id](Sql &s) {
                   return queryRecords<Reminder>(s, QStringLiteral("reminders"),
                                                 QStringLiteral("SELECT * FROM reminders WHERE id = ?"), {id},
                                                 &Reminder::fromRow);
               })
            .value(0);
    }

    const QDateTime now{QDate(2026, 3, 10), QTime(9, 0)};
    QProcess daemon, monitor;
    QString address, seen;
    FakeNotificationServer server;
    ReminderService service;
    QStringList console;
    int clicks = 0;
};

TEST_F(DbusNotificationTest, DueReminderGoesOverTheBusAndItsClickOpensTheCentre)
{
    serve();
    Project alpha;
    alpha.name = QStringLiteral("Alpha");
    alpha.id = blockOn(ops::saveProject(store(), alpha));
    const Reminder r = add(QStringLiteral("Water the plants"), alpha.id);
    service.setNotifier(std::make_shared<DbusNotifier>(client()));
    blockOn(service.init());
    ASSERT_TRUE(service.ready());
    blockOn(service.tick());

    ASSERT_EQ(server.calls.size(), 1) << console.join(u'\n').toStdString();
    EXPECT_EQ(server.calls[0], (QStringList{QStringLiteral("VeXo Portal"), QStringLiteral("Alpha · Reminder"),
                                            QStringLiteral("Water the plants"), QStringLiteral("default,Open")}));
    // dbus-monitor is a separate process and prints in its own time, so the text is polled for.
    // The body comes after the summary in a Notify call, so once it shows the checks below need no
    // further wait.
    EXPECT_TRUE(waitUntil([&] { return monitorText().contains(QLatin1String("string \"Water the plants\"")); }))
        << monitorText().toStdString();
    const QString text = monitorText();
    EXPECT_TRUE(text.contains(QLatin1String("member=Notify")));
    EXPECT_TRUE(text.contains(QStringLiteral("string \"Alpha · Reminder\""))) << text.toStdString();
    EXPECT_EQ(reload(*r.id).notifiedAt, now);
    EXPECT_EQ(service.changes.value(), 1);

    // The server tells every client about every click; only our own notification counts.
    QDBusConnection bus(QStringLiteral("vexo-test-server"));
    // 41 is the id the server gave to the one notification sent; 7 belongs to nobody here. It goes
    // first, so a service that ignored the id would have counted it by the time 41 arrives.
    for (uint id : {uint(7), uint(41)}) {
        QDBusMessage sig =
            QDBusMessage::createSignal(DbusNotifier::kPath, DbusNotifier::kInterface, QStringLiteral("ActionInvoked"));
        sig << id << QStringLiteral("default");
        ASSERT_TRUE(bus.send(sig));
    }
    EXPECT_TRUE(waitUntil([&] { return clicks > 0; }));
    // The condition stays false on purpose: this gives a surplus click 200 ms to arrive before the
    // exact count is checked.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(clicks, 1);
}

// serve() is not called, so the name has no owner and the bus itself answers Notify with
// ServiceUnknown. The monitor still sees the call. The reminder must keep notifiedAt empty and
// changes at 0, and its text goes to the console after the error.
TEST_F(DbusNotificationTest, WithoutANotificationServerTheReminderStaysDue)
{
    const Reminder r = add(QStringLiteral("Water the plants"));
    service.setNotifier(std::make_shared<DbusNotifier>(client()));
    blockOn(service.init());
    ASSERT_TRUE(service.ready()); // a bus is there; whether anyone serves it shows when sending
    blockOn(service.tick());

    EXPECT_TRUE(waitUntil([&] { return monitorText().contains(QLatin1String("string \"Water the plants\"")); }));
    EXPECT_FALSE(reload(*r.id).notifiedAt);
    EXPECT_EQ(service.changes.value(), 0);
    ASSERT_EQ(console.size(), 2);
    EXPECT_TRUE(console[0].startsWith(QLatin1String("notification failed: org.freedesktop.DBus.Error.ServiceUnknown")))
        << console[0].toStdString();
    EXPECT_EQ(console[1], QStringLiteral("[reminder] Reminder: Water the plants"));
}
