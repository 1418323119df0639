// Automatic and live sync, with the clock and every timer moved by the test.
#include "sync_test_support.h"

#include "core/settings/dashboard_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "support/case_name.h"
#include "support/change_notices.h"

using namespace vexo;
using namespace vexo::test;

namespace {

const QString kPeer = QStringLiteral("127.0.0.2");

class SyncLiveTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        timers = std::make_shared<ManualTimers>(clock);
        TimerSource::set(timers);
        peer = std::make_unique<FakePeer>(port);
        ASSERT_TRUE(peer->listening);
        peer->on("POST /merge", 200, text(QJsonObject{}));
        peer->on("GET /assets", 200, "[]");
        peer->on("GET /info", [this](const HttpRequest &) {
            return HttpResponse::json(QByteArray(R"({"rev":")") + peerRev + "\"}");
        });
        test::storeText(sync_settings::kHost, QStringLiteral(" 127.0.0.2 "));
        blockOn(SyncService::setClientCode(QStringLiteral("222222")));
    }
    void TearDown() override
    {
        peer.reset();
        SyncTest::TearDown();
    }
    // Moves time on, letting each poll or merge that a timer starts run to its end.
    void advance(qint64 ms)
    {
        timers->advance(ms, [this] { return sync().clientBusy() || SyncServiceProbe::liveJobs() > 0; });
    }
    int merges() const { return peer->count("POST /merge"); }
    void edit() { test::storeText(dash_settings::kShoppingList, QStringLiteral("[%1]").arg(++m_edits)); }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<ManualTimers> timers;
    std::unique_ptr<FakePeer> peer;
    QByteArray peerRev = "2026-03-05T08:00:00.000";
    int m_edits = 0;
};

TEST_F(SyncLiveTest, EditsOneSecondApartGiveOneMergeThreeSecondsAfterTheLast)
{
    sync().startLive();
    sync().startLive(); // only the first call counts
    for (int i = 0; i < 3; ++i) {
        edit();
        advance(1000);
    }
    // The last edit was at 2 s: nothing until 5 s.
    advance(2999 - 1000);
    EXPECT_EQ(merges(), 0);
    advance(1);
    ASSERT_TRUE(spinUntil([this] { return merges() == 1 && !sync().clientBusy(); }));
    advance(2000);
    EXPECT_EQ(merges(), 1);
    // The first live merge takes a snapshot, the next within 14 minutes does not.
    EXPECT_EQ(QDir(BackupService::snapshotDir()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(peer->requests.first().header("x-sync-code"), QByteArray("222222"));
}

TEST_F(SyncLiveTest, MergedDataDoesNotStartAnotherLiveMerge)
{
    // The merge brings a new to-do; it reaches views, not live sync.
    QJsonObject tables;
    tables[QStringLiteral("todos")] =
        QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Theirs")},
                               {QStringLiteral("uid"), QStringLiteral("t1")},
                               {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01")}}};
    peer->on("POST /merge", 200, text(tables));
    sync().startLive();
    const int before = store().changed.value();
    EXPECT_TRUE(
        blockOn(sync().merge(kPeer, QStringLiteral("222222"), false)).startsWith(QStringLiteral("Merged \u2014 1 ")));
    EXPECT_GT(store().changed.value(), before);
    ASSERT_EQ(merges(), 1);
    advance(5000);
    EXPECT_EQ(merges(), 1);
}

TEST_F(SyncLiveTest, APollOfADeviceInStepAnnouncesNoDataChange)
{
    // The other device answers the merge with exactly what this one holds.
    peer->on("POST /merge", 200, blockOn(BackupService::exportString()));
    sync().startLive();
    ChangeNotices notices(store());
    advance(12'000);
    ASSERT_TRUE(spinUntil([this] { return merges() == 1 && !sync().clientBusy(); }));
    // Only this device's own record of the sync, which no data screen reads.
    EXPECT_EQ(notices.named, QList<QStringList>{{sync_settings::kLast.change()}});
}

TEST_F(SyncLiveTest, AnIdleHourMakesNoMergeButAChangedPeerDoes)
{
    sync().startLive();
    advance(12'000); // the first poll finds the other device unknown: one merge
    ASSERT_TRUE(spinUntil([this] { return merges() == 1 && !sync().clientBusy(); }));
    for (int i = 0; i < 300; ++i)
        advance(12'000);
    EXPECT_EQ(merges(), 1);
    EXPECT_GE(peer->count("GET /info"), 300);
    peerRev = "2026-03-05T10:30:00.000";
    advance(12'000);
    ASSERT_TRUE(spinUntil([this] { return merges() == 2 && !sync().clientBusy(); }));
    advance(24'000);
    EXPECT_EQ(merges(), 2);
}

TEST_F(SyncLiveTest, APollOfAnOfflinePeerChangesNothing)
{
    peer.reset(); // nobody answers at that address now
    sync().startLive();
    advance(12'000 * 5);
    EXPECT_FALSE(setting(QStringLiteral("sync_last")).has_value());
    EXPECT_FALSE(QFileInfo::exists(BackupService::snapshotDir()));

    // A peer that takes the connection but never answers: the poll gives up after 4 s.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(kPeer), port));
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    timers->advance(12'000);
    ASSERT_TRUE(spinUntil([&] { return !held.isEmpty(); }));
    timers->advance(4'000);
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(setting(QStringLiteral("sync_last")).has_value());
    EXPECT_FALSE(sync().clientBusy());
}

TEST_F(SyncLiveTest, LiveSyncNeedsTheSwitchAndBothPairingHalves)
{
    blockOn(SyncService::setClientCode(QString()));
    sync().startLive();
    edit();
    advance(15'000);
    blockOn(SyncService::setClientCode(QStringLiteral("222222")));
    test::storeText(sync_settings::kLive, QStringLiteral("0"));
    edit();
    advance(15'000);
    EXPECT_EQ(peer->requests.size(), 0);
    EXPECT_EQ(blockOn(sync().autoSyncIfEnabled()), std::nullopt); // sync_auto is off
    EXPECT_EQ(merges(), 0);
}

// The other device turns merges away (409) while its sync is paused after a restore. Live and
// automatic sync stop sending it the whole database: a peer of this version says it is paused
// in its /info and gets no merge at all; an older one that says nothing is tried once every
// five minutes. A merge the user starts still goes, and once the other device takes merges
// again, live sync merges as before.
class SyncPausedPeerTest : public SyncLiveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SyncPausedPeerTest, IsNotFloodedAndIsMergedWithOnceItAnswersOtherwise)
{
    const bool saysPaused = GetParam();
    bool paused = true;
    peer->on("POST /merge", [&](const HttpRequest &) {
        return paused ? HttpResponse::text(409, QStringLiteral("sync paused after a restore"))
                      : HttpResponse::json(text(QJsonObject{}));
    });
    peer->on("GET /info", [&](const HttpRequest &) {
        QByteArray info = R"({"rev":")" + peerRev + '"';
        if (saysPaused)
            info += paused ? R"(,"paused":"restore")" : R"(,"paused":null)";
        return HttpResponse::json(info + '}');
    });
    test::writeSetting(sync_settings::kAuto, true);
    sync().startLive();
    // Ten minutes of edits every half minute, with an automatic merge every minute.
    for (int i = 0; i < 20; ++i) {
        edit();
        advance(30'000);
        if (i % 2 == 0)
            blockOn(sync().autoSyncIfEnabled());
    }
    EXPECT_LE(merges(), saysPaused ? 1 : 3); // the first try, then one every five minutes
    EXPECT_EQ(sync().peerPaused().text(), QStringLiteral("restore"));

    const int before = merges();
    EXPECT_TRUE(blockOn(sync().merge(kPeer, QStringLiteral("222222")))
                    .startsWith(QStringLiteral("The other device's sync is paused")));
    EXPECT_EQ(merges(), before + 1); // the user's own merge is sent

    paused = false;
    peerRev = "2026-03-05T10:30:00.000";
    advance(saysPaused ? 12'000 : 5 * 60'000);
    ASSERT_TRUE(spinUntil([&] { return merges() > before + 1 && !sync().clientBusy(); }));
    EXPECT_EQ(sync().peerPaused().text(), QString());
    const int after = merges();
    edit();
    advance(3'000);
    ASSERT_TRUE(spinUntil([&] { return merges() == after + 1 && !sync().clientBusy(); }));
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncPausedPeerTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "SaysSoInItsInfo" : "OlderSaysNothing"; });

struct AutoCase {
    const char *name;
    qint64 apartMs;
    int merges;
};

class SyncAutoTest : public SyncLiveTest, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(SyncAutoTest, AutomaticMergesAreAtLeast45SecondsApart)
{
    test::storeText(sync_settings::kAuto, QStringLiteral("1"));
    const auto first = blockOn(sync().autoSyncIfEnabled());
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->startsWith(QStringLiteral("Merged \u2014 "))) << first->toStdString();
    clock->advanceMs(GetParam().apartMs);
    blockOn(sync().autoSyncIfEnabled());
    EXPECT_EQ(merges(), GetParam().merges);
}

INSTANTIATE_TEST_SUITE_P(Apart, SyncAutoTest,
                         ::testing::Values(AutoCase{"thirty_seconds", 30'000, 1},
                                           AutoCase{"millisecond_short", 44'999, 1},
                                           AutoCase{"forty_five_seconds", 45'000, 2}),
                         vexo::test::caseName);

TEST_F(SyncLiveTest, AFailingAutomaticMergeGivesNothing)
{
    test::storeText(sync_settings::kAuto, QStringLiteral("1"));
    peer.reset();
    EXPECT_EQ(blockOn(sync().autoSyncIfEnabled()), std::nullopt);
    EXPECT_FALSE(sync().clientBusy());
}

} // namespace

namespace {

// A second installation with a mistyped code and live sync on, asking this device's own server
// for five minutes while the paired device (another address, the right code) syncs every 12 s:
// the first refusal stops it asking and says why, and the paired device is never refused.
TEST_F(SyncLiveTest, AMistypedCodeStopsAskingAndNeverLocksOutThePairedDevice)
{
    startServer();
    const QByteArray right = code();
    test::storeText(sync_settings::kHost, QStringLiteral("127.0.0.1"));
    blockOn(SyncService::setClientCode(QStringLiteral("000001")));
    const GuessBackoff &backoff = SyncServiceProbe::backoff();
    sync().startLive();
    int asked = 0, answered = 0;
    for (int step = 0; step < 25; ++step) {
        if (step % 5 == 0)
            edit();
        advance(12'000);
        ++asked;
        answered +=
            RawCall(port, httpRequest("GET", "/info", right), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.6"))
                .status() == 200;
    }
    EXPECT_EQ(answered, asked);
    EXPECT_EQ(backoff.failures(), 1); // the first poll's, and no more
    EXPECT_TRUE(sync().peerRefusal().text().startsWith(QStringLiteral("The other device refused this pairing code")))
        << sync().peerRefusal().text().toStdString();
    // A sync by hand asks again and says it again.
    EXPECT_EQ(blockOn(sync().merge(QStringLiteral("127.0.0.1"), QStringLiteral("000001"), false)),
              sync().peerRefusal().text());
    EXPECT_EQ(backoff.failures(), 2);
    // With the right code typed in, live sync runs at once.
    blockOn(SyncService::setClientCode(QString::fromUtf8(right)));
    advance(12'000);
    EXPECT_TRUE(spinUntil([this] { return sync().peerRefusal().text().isEmpty() && !sync().clientBusy(); }));
}

// The other device's clock is two days ahead: this device refuses every answer it merges. Five
// minutes of live sync (edits here, the other device's revision moving) send it the database at
// most twice, and the card's line says whose clock is wrong; the other device answering
// otherwise ends it.
TEST_F(SyncLiveTest, APeerWhoseAnswersAreRefusedIsAskedAtMostEveryFewMinutes)
{
    // Stamps are checked against the wall clock, which this test does not set.
    const QString ahead =
        QDateTime::currentDateTimeUtc().addDays(2).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    QJsonObject tables;
    tables[QStringLiteral("todos")] = QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Theirs")},
                                                             {QStringLiteral("uid"), QStringLiteral("t1")},
                                                             {QStringLiteral("updatedAt"), ahead}}};
    peer->on("POST /merge", 200, text(tables));
    sync().startLive();
    for (int step = 0; step < 25; ++step) {
        if (step % 3 == 0)
            edit();
        peerRev = QByteArray::number(step);
        advance(12'000);
    }
    EXPECT_GE(merges(), 1);
    EXPECT_LE(merges(), 2);
    const QString line = sync().peerRefusal().text();
    EXPECT_TRUE(line.startsWith(QStringLiteral("This device refused the answer of the other device (127.0.0.2): ")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("the sending device's clock or data is wrong"))) << line.toStdString();
    EXPECT_EQ(count(QStringLiteral("todos")), 0);

    peer->on("POST /merge", 200, text(QJsonObject{}));
    EXPECT_TRUE(blockOn(sync().merge(kPeer, QStringLiteral("222222"), false)).startsWith(QStringLiteral("Merged")));
    EXPECT_TRUE(sync().peerRefusal().text().isEmpty());
}

} // namespace
