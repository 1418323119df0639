// A hostile device on the network: every request the LAN server must refuse is refused with its
// status, and afterwards nothing under the data folder (database rows, asset files, snapshots)
// and nothing beside it has changed.
#include "sync_test_support.h"

#include "services/backup.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>

using namespace vexo;
using namespace vexo::test;

namespace {

class SyncHostileTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        startServer();
        sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('Mine')")); });
        art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
        writeFile(QDir(art).filePath(QStringLiteral("cover.png")), "cover bytes");
        outside = QDir(m_tmp->path()).filePath(QStringLiteral("outside.txt"));
        writeFile(outside, "not for peers");
        ASSERT_TRUE(QFile::link(outside, QDir(art).filePath(QStringLiteral("link.png"))));
    }

    // Every file below the test's folder with its size and bytes' digest, and the store's rows.
    std::string everything()
    {
        QStringList out;
        QDirIterator it(m_tmp->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("vexo_portal.db")))
                continue; // its pages move on reads; its rows are compared below
            out << QStringLiteral("%1 %2 %3")
                       .arg(QDir(m_tmp->path()).relativeFilePath(path))
                       .arg(QFileInfo(path).size())
                       .arg(QString::fromLatin1(
                           QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex()));
        }
        out.sort();
        QJsonObject doc = QJsonDocument::fromJson(blockOn(BackupService::exportString())).object();
        doc.remove(QStringLiteral("exportedAt"));
        out << QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
        return out.join(QLatin1Char('\n')).toStdString();
    }

    QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &codeText,
                       const QByteArray &body = "{}")
    {
        return httpRequest(method, target, codeText, body);
    }

    QString art;
    QString outside;
};

TEST_F(SyncHostileTest, EveryRefusedRequestWritesNothing)
{
    const QByteArray right = code();
    const QByteArray doc = R"({"tables":{"todos":[{"title":"Theirs","uid":"aaaaaaaaaaaaaaaa01",)"
                           R"("updatedAt":"2026-06-01T00:00:00.000"}]}})";
    struct Case {
        const char *what;
        QByteArray request;
        int status;
    };
    const QList<Case> cases = {
        {"push without a code", "POST /push HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 403},
        {"push with a wrong code", request("POST", "/push", "000000", doc), 403},
        {"merge with a wrong code", request("POST", "/merge", right + "0", doc), 403},
        {"the right code after a wrong one in a repeated header",
         "POST /push HTTP/1.1\r\nx-sync-code: 000000\r\nx-sync-code: " + right +
             "\r\nContent-Length: " + QByteArray::number(doc.size()) + "\r\n\r\n" + doc,
         403},
        {"an empty code", request("POST", "/merge", "", doc), 403},
        {"a body over the cap",
         "POST /push HTTP/1.1\r\nx-sync-code: " + right +
             "\r\nContent-Length: " + QByteArray::number(LanHttpServer::kMaxBody + 1) + "\r\n\r\n" + doc,
         413},
        {"an asset name with ..", request("POST", "/asset?p=art/../vexo_portal.db", right, "x"), 500},
        {"an asset name climbing out", request("POST", "/asset?p=art%2F..%2F..%2Foutside.txt", right, "x"), 500},
        {"an asset name with backslashes", request("POST", "/asset?p=art%5C..%5C..%5Coutside.txt", right, "x"), 500},
        {"an absolute asset name", request("POST", "/asset?p=%2Fart%2Fcover.png", right, "x"), 500},
        {"an asset name with a drive letter", request("POST", "/asset?p=C:%2Fart%2Fcover.png", right, "x"), 500},
        {"an asset name with a drive letter inside", request("POST", "/asset?p=art%2FC:cover.png", right, "x"), 500},
        {"an asset name that is only a folder", request("POST", "/asset?p=art", right, "x"), 500},
        {"an asset written through a link", request("POST", "/asset?p=art%2Flink.png", right, "x"), 500},
        {"an asset outside the asset folders", request("POST", "/asset?p=presync%2Fx.json", right, "x"), 500},
        // A NUL cut the name where the system read it: art/cover.png%00.txt wrote art/cover.png.
        {"an asset name with a NUL", request("POST", "/asset?p=art%2Fcover.png%00.txt", right, "x"), 500},
        {"an asset folder name with a NUL", request("POST", "/asset?p=art%00x%2Fcover.png", right, "x"), 500},
        {"an asset name with a line break", request("POST", "/asset?p=art%2Fa%0Ab.png", right, "x"), 500},
        {"an asset name with a tab", request("POST", "/asset?p=art%2Fa%09b.png", right, "x"), 500},
        {"an asset name with the last C0 character", request("POST", "/asset?p=art%2Fa%1Fb.png", right, "x"), 500},
        {"a read of an asset name with a NUL", request("GET", "/asset?p=art%2Fcover.png%00.txt", right), 500},
    };
    const std::string before = everything();
    for (const Case &c : cases) {
        RawCall call(port, c.request);
        EXPECT_EQ(call.status(), c.status) << c.what;
        if (c.status == 500)
            EXPECT_EQ(call.body(), QByteArray("bad asset path")) << c.what;
        else
            EXPECT_TRUE(call.body().isEmpty()) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }
    EXPECT_EQ(readFile(outside), QByteArray("not for peers"));

    // Ten wrong codes from one address: the right one is refused too for a minute.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RawCall(port, request("GET", "/info", "111111")).status(), 403);
    RawCall blocked(port, request("POST", "/push", right, doc));
    EXPECT_EQ(blocked.status(), 403);
    EXPECT_EQ(everything(), before);
}

} // namespace

namespace {

// A device that opens connections and holds them: its first 32 stay until the head time-out,
// more are refused at once, and a bytes trickle never holds a connection longer. The server's
// timers are driven by the test, so nothing here waits on the wall clock.
class SyncLoadTest : public SyncHostileTest {
protected:
    void SetUp() override
    {
        SyncHostileTest::SetUp();
        clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        timers = std::make_shared<ManualTimers>(clock);
        TimerSource::set(timers); // connections accepted from here on use it
    }

    // A connection from `from` (another address on this machine) to the server.
    struct Held {
        QTcpSocket socket;
        QByteArray in;
        bool closed = false;
    };
    std::unique_ptr<Held> open(const QString &from)
    {
        auto h = std::make_unique<Held>();
        Held *raw = h.get();
        QObject::connect(&h->socket, &QTcpSocket::readyRead, [raw] { raw->in += raw->socket.readAll(); });
        QObject::connect(&h->socket, &QTcpSocket::disconnected, [raw] { raw->closed = true; });
        EXPECT_TRUE(h->socket.bind(QHostAddress(from), 0));
        h->socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        return h;
    }
    static int closedCount(const std::vector<std::unique_ptr<Held>> &all)
    {
        int n = 0;
        for (const auto &h : all)
            n += h->closed;
        return n;
    }
    // Lets the server read what was sent: the bytes are out of the client and events ran.
    static void deliver(Held &h)
    {
        spinUntil([&] { return h.socket.bytesToWrite() == 0 || h.closed; }, 5000);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool pullWorks()
    {
        RawCall pull(port, request("GET", "/pull", code()));
        return pull.status() == 200 && tablesOf(pull.body()).contains(QStringLiteral("todos"));
    }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<ManualTimers> timers;
};

TEST_F(SyncLoadTest, FortyIdleConnectionsThirtyTwoHeldTheRestRefusedAndPullsGoOn)
{
    std::vector<std::unique_ptr<Held>> held;
    for (int i = 0; i < 40; ++i)
        held.push_back(open(QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(spinUntil([&] { return closedCount(held) == 8; }));
    for (const auto &h : held) {
        if (h->closed)
            EXPECT_TRUE(h->in.startsWith("HTTP/1.1 503 ")) << h->in.constData();
    }
    EXPECT_TRUE(pullWorks()) << "during";
    EXPECT_EQ(closedCount(held), 8); // the time-out has not come yet: the 32 are held

    timers->advance(std::chrono::milliseconds(LanHttpServer::Limits{}.headTime).count() - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(closedCount(held), 8);
    timers->advance(1);
    ASSERT_TRUE(spinUntil([&] { return closedCount(held) == 40; }));
    EXPECT_TRUE(pullWorks()) << "after";
    // The address may open connections again.
    auto again = open(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(spinUntil([&] { return again->socket.state() == QAbstractSocket::ConnectedState; }))
        << again->socket.state() << " " << again->socket.errorString().toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(again->closed);
}

// Idle connections from a few addresses fill the server; a sixth address still pulls: the
// address holding the most gives up its oldest idle connection.
TEST_F(SyncLoadTest, IdleConnectionsFromFiveAddressesLeaveRoomForASixth)
{
    const HttpLimits limits;
    std::vector<std::unique_ptr<Held>> held;
    const auto dropped = [&] {
        int n = 0;
        for (const auto &h : held)
            n += h->closed || h->socket.state() == QAbstractSocket::UnconnectedState;
        return n;
    };
    // An address at a time, so that the system's queue of connections waiting to be taken
    // never fills.
    for (int a = 0; a < 5; ++a) {
        for (int i = 0; i < limits.perPeer; ++i)
            held.push_back(open(QStringLiteral("127.0.3.%1").arg(a + 1)));
        const int opened = int(held.size());
        ASSERT_TRUE(spinUntil([&] {
            return SyncServiceProbe::openConnections() == std::min(opened, limits.total) &&
                   dropped() == std::max(0, opened - limits.total);
        })) << a
            << " " << SyncServiceProbe::openConnections() << " " << dropped();
    }
    // The first four addresses lost idle connections to the fifth, which was refused only once
    // it held as many as the most any other held.
    int refused = 0;
    for (const auto &h : held)
        refused += h->in.startsWith("HTTP/1.1 503 ");
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, limits.perPeer);

    RawCall pull(port, request("GET", "/pull", code()), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.3.6"));
    EXPECT_EQ(pull.status(), 200);
    EXPECT_TRUE(tablesOf(pull.body()).contains(QStringLiteral("todos")));
    EXPECT_TRUE(pullWorks()) << "from another address again";
}

TEST_F(SyncLoadTest, ATrickleOfBytesNeverExtendsTheHeadOrTheBody)
{
    // A head sent one byte a second is closed 10 s after the connect.
    auto head = open(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(spinUntil([&] { return head->socket.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray line = "GET /pull HTTP/1.1\r\nHost: ";
    head->socket.write(line);
    deliver(*head);
    for (int s = 1; s < 10; ++s) {
        timers->advance(1000);
        head->socket.write("x");
        deliver(*head);
        ASSERT_FALSE(head->closed) << s;
    }
    timers->advance(1000);
    EXPECT_TRUE(spinUntil([&] { return head->closed; }));
    EXPECT_TRUE(head->in.isEmpty()); // dropped, never answered

    // A body that moves less than 64 KiB in two minutes is dropped, however often bytes come.
    const QString big = QDir(art).filePath(QStringLiteral("big.bin"));
    auto body = open(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(spinUntil([&] { return body->socket.state() == QAbstractSocket::ConnectedState; }));
    body->socket.write("POST /asset?p=art/big.bin HTTP/1.1\r\nx-sync-code: " + code() +
                       "\r\nContent-Length: 1000000\r\n\r\n");
    deliver(*body);
    for (int s = 10; s < 120; s += 10) {
        timers->advance(10000);
        body->socket.write(QByteArray(1024, 'b'));
        deliver(*body);
        ASSERT_FALSE(body->closed) << s;
    }
    timers->advance(10000);
    EXPECT_TRUE(spinUntil([&] { return body->closed; }));
    EXPECT_FALSE(QFileInfo::exists(big));

    // One that keeps moving is not: 64 KiB a minute and a half, well past two minutes in all.
    const QByteArray bytes(4 * 65536, 'z');
    auto steady = open(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(spinUntil([&] { return steady->socket.state() == QAbstractSocket::ConnectedState; }));
    steady->socket.write("POST /asset?p=art/big.bin HTTP/1.1\r\nx-sync-code: " + code() +
                         "\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n");
    for (int part = 0; part < 4; ++part) {
        steady->socket.write(bytes.mid(part * 65536, 65536));
        deliver(*steady);
        ASSERT_FALSE(steady->closed) << part;
        if (part < 3)
            timers->advance(90000);
    }
    ASSERT_TRUE(spinUntil([&] { return steady->closed; }));
    EXPECT_TRUE(steady->in.startsWith("HTTP/1.1 200 ")) << steady->in.left(40).constData();
    EXPECT_EQ(readFile(big), bytes);
}

// A device on the network sends a wrong code every second for five minutes while the paired
// device syncs every 12 s: every one of the paired device's requests is answered, the guesser
// waits, and so does any address that never presented the right code. Switching the server off
// and on forgets the waits.
TEST_F(SyncLoadTest, AGuesserEverySecondForFiveMinutesNeverHoldsUpThePairedDevice)
{
    const QByteArray right = code();
    const QString paired = QStringLiteral("127.0.0.5");
    const auto from = [&](const QString &address, const QByteArray &method, const QByteArray &path,
                          const QByteArray &codeText, const QByteArray &body = {}) {
        return RawCall(port, httpRequest(method, path, codeText, body), QStringLiteral("127.0.0.1"), address).status();
    };
    const QByteArray empty = text(QJsonObject{});
    ASSERT_EQ(from(paired, "GET", "/info", right), 200); // paired: it synced before the guessing began
    int asked = 0, answered = 0, guesses = 0, guessRefusedUnchecked = 0;
    const GuessBackoff &backoff = SyncServiceProbe::backoff();
    for (int second = 0; second < 300; ++second) {
        const int before = backoff.failures();
        EXPECT_EQ(from(QStringLiteral("127.0.6.1"), "GET", "/info", QByteArray::number(100000 + second)), 403);
        ++guesses;
        guessRefusedUnchecked += backoff.failures() == before;
        if (second % 12 == 0) {
            asked += 2;
            answered += from(paired, "GET", "/info", right) == 200;
            answered += from(paired, "POST", "/merge", right, empty) == 200;
        }
        timers->advance(1000);
    }
    EXPECT_EQ(answered, asked);
    EXPECT_GT(guessRefusedUnchecked, guesses / 2); // the guesser waited most of the time
    ASSERT_TRUE(backoff.refusing(clock->now()));
    // An address that never synced waits, right code or not; the card says who and until when.
    EXPECT_EQ(from(QStringLiteral("127.0.6.2"), "GET", "/info", right), 403);
    EXPECT_EQ(sync().codeRefusal.text(), SyncService::codeRefusalLine(backoff.until(), QStringLiteral("127.0.6.1")));

    // The server off and on: nobody waits.
    sync().stop();
    startServer();
    EXPECT_TRUE(sync().codeRefusal.text().isEmpty());
    EXPECT_EQ(from(QStringLiteral("127.0.6.2"), "GET", "/info", right), 200);
}

// A wrong code from the paired address puts it back with the rest: it gets no more checks during a
// wait than any other address.
TEST_F(SyncLoadTest, AWrongCodeFromThePairedAddressMakesItWaitLikeAnyOther)
{
    const QByteArray right = code();
    const QString paired = QStringLiteral("127.0.0.5");
    const auto from = [&](const QString &address, const QByteArray &codeText) {
        return RawCall(port, httpRequest("GET", "/info", codeText), QStringLiteral("127.0.0.1"), address).status();
    };
    ASSERT_EQ(from(paired, right), 200);
    for (int i = 0; i <= GuessBackoff::kFreeFailures; ++i)
        EXPECT_EQ(from(QStringLiteral("127.0.6.%1").arg(i + 1), "000000"), 403);
    const GuessBackoff &backoff = SyncServiceProbe::backoff();
    ASSERT_TRUE(backoff.refusing(clock->now()));
    const int counted = backoff.failures();
    EXPECT_EQ(from(paired, "000001"), 403); // checked: it was paired
    EXPECT_EQ(backoff.failures(), counted + 1);
    EXPECT_EQ(from(paired, "000002"), 403); // now it waits, unchecked
    EXPECT_EQ(from(paired, right), 403);
    EXPECT_EQ(backoff.failures(), counted + 1);
    timers->advance(clock->now().msecsTo(backoff.until()));
    EXPECT_EQ(from(paired, right), 200);
}

// Guessing from many addresses: 1,000 wrong codes from 100 addresses, each sent the moment
// codes are checked again (the quickest a guesser can go), and one more during every wait.
// At that rate the 900,000 codes take a century; a right code gets through once the wait ends.
TEST_F(SyncLoadTest, AThousandWrongCodesFromAHundredAddressesWouldNeedACenturyForEveryCode)
{
    const QByteArray right = code();
    const GuessBackoff &backoff = SyncServiceProbe::backoff();
    const QDateTime start = clock->now();
    const auto guess = [&](int n, const QByteArray &text) {
        return RawCall(port, request("GET", "/info", text), QStringLiteral("127.0.0.1"),
                       QStringLiteral("127.0.1.%1").arg(1 + n % 100))
            .status();
    };
    int checked = 0, refused = 0;
    for (int n = 0; n < 1000; ++n) {
        QByteArray wrong = QByteArray::number(100000 + n * 7);
        if (wrong == right)
            wrong = "999999";
        if (backoff.refusing(clock->now())) {
            const int before = backoff.failures();
            EXPECT_EQ(guess(n + 1, "000000"), 403);
            refused += backoff.failures() == before;
            timers->advance(clock->now().msecsTo(backoff.until()));
        }
        const int before = backoff.failures();
        EXPECT_EQ(guess(n, wrong), 403);
        checked += backoff.failures() - before;
    }
    EXPECT_EQ(checked, 1000);
    EXPECT_EQ(refused, 1000 - GuessBackoff::kFreeFailures - 1); // a wait before each after the first one

    const double seconds = start.msecsTo(clock->now()) / 1000.0;
    const double yearsForAll = seconds / checked * 900000 / (365.25 * 86400);
    std::cout << "GUESSING 1000 wrong codes from 100 addresses: " << seconds / 86400 << " days; all 900000 codes at "
              << "that rate: " << yearsForAll << " years (half of them on average: " << yearsForAll / 2 << ")\n";
    RecordProperty("years_for_every_code", int(yearsForAll));
    EXPECT_GT(yearsForAll, 1.0);

    // The guessing has stopped: the paired device's right code gets through once the wait ends.
    EXPECT_EQ(RawCall(port, request("GET", "/info", right)).status(), 403);
    timers->advance(clock->now().msecsTo(backoff.until()));
    EXPECT_TRUE(sync().codeRefusal.text().isEmpty());
    EXPECT_EQ(RawCall(port, request("GET", "/info", right)).status(), 200);
    EXPECT_TRUE(pullWorks());
}

} // namespace
