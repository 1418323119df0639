// A way back from every sync, and no time that cannot be: a pre-sync snapshot of its own before
// every merge and replacement, on the client and on the server, and change times that are no
// time or lie ahead of the clock refused wherever a document comes in, so that later honest
// edits and files still win.
#include "sync_test_support.h"

#include "services/backup.h"
#include "services/folder_sync.h"
#include "services/sync_merge.h"

#include <QDirIterator>

using namespace vexo;
using namespace vexo::test;

namespace {

const QString kPeer = QStringLiteral("127.0.0.2");
const QString kPeerCode = QStringLiteral("222222");

QString utcIso(const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

class WayBackTest : public SyncTest {
protected:
    // Ten to-dos made here; their uids.
    QStringList tenTodos()
    {
        QStringList uids;
        for (int i = 0; i < 10; ++i) {
            const QString uid = QStringLiteral("todo%1").arg(i);
            sql([&](Sql &s) {
                s.exec(QStringLiteral("INSERT INTO todos (title, uid) VALUES (?, ?)"),
                       {QStringLiteral("Keep %1").arg(i), uid});
            });
            uids << uid;
        }
        return uids;
    }
    // A document whose tombstones delete every one of `uids`, a second after now.
    static QByteArray deletingAll(const QStringList &uids)
    {
        QJsonArray stones;
        for (const QString &uid : uids)
            stones.append(
                QJsonObject{{QStringLiteral("uid"), uid},
                            {QStringLiteral("tbl"), QStringLiteral("todos")},
                            {QStringLiteral("deletedAt"), utcIso(QDateTime::currentDateTimeUtc().addSecs(1))}});
        return text(QJsonObject{{QStringLiteral("tombstones"), stones}});
    }
    // Whether a snapshot in this data folder holds every one of `uids` as a to-do.
    static bool aSnapshotHolds(const QStringList &uids)
    {
        const QDir dir(BackupService::snapshotDir());
        for (const QString &name : dir.entryList({QStringLiteral("pre-sync-*.json")}, QDir::Files)) {
            QSet<QString> held;
            for (const QJsonValue &v : tablesOf(readFile(dir.filePath(name))).value(QStringLiteral("todos")).toArray())
                held.insert(v.toObject().value(QStringLiteral("uid")).toString());
            if (std::all_of(uids.cbegin(), uids.cend(), [&](const QString &u) { return held.contains(u); }))
                return true;
        }
        return false;
    }
    QString titleOf(const QString &uid)
    {
        return rowByUid(QStringLiteral("todos"), uid).value_or(QVariantMap()).value(QStringLiteral("title")).toString();
    }
    RawCall *call(const QByteArray &method, const QByteArray &target, const QByteArray &body = {})
    {
        m_calls.push_back(std::make_unique<RawCall>(port, httpRequest(method, target, code(), body)));
        return m_calls.back().get();
    }
    std::vector<std::unique_ptr<RawCall>> m_calls;
};

// ---- a way back from every merge ----

TEST_F(WayBackTest, AnAnswerThatDeletesEverythingThenASecondMergeInTheSameSecondKeepsAWayBack)
{
    fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0, 7)));
    const QStringList uids = tenTodos();
    FakePeer peer(port);
    ASSERT_TRUE(peer.listening);
    peer.on("POST /merge", [&](const HttpRequest &) { return HttpResponse::json(deletingAll(uids)); });
    peer.on("GET /assets", 200, "[]");

    EXPECT_TRUE(blockOn(sync().merge(kPeer, kPeerCode)).startsWith(QStringLiteral("Merged \u2014 10 record(s)")));
    EXPECT_EQ(count(QStringLiteral("todos")), 0);
    EXPECT_TRUE(blockOn(sync().merge(kPeer, kPeerCode)).startsWith(QStringLiteral("Merged \u2014 ")));
    EXPECT_TRUE(aSnapshotHolds(uids));
}

// The server keeps a way back too, before it applies the other device's merge or push.
class ServerWayBackTest : public WayBackTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(ServerWayBackTest, TwoRequestsThatDeleteEverythingKeepASnapshotWithEveryRecord)
{
    fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0, 7)));
    const QStringList uids = tenTodos();
    startServer();
    const QByteArray route = GetParam();
    const QByteArray body =
        route == "/merge" ? deletingAll(uids) : text(QJsonObject{{QStringLiteral("todos"), QJsonArray()}});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(call("POST", route, body)->status(), 200);
    EXPECT_EQ(count(QStringLiteral("todos")), 0);
    EXPECT_TRUE(aSnapshotHolds(uids));
}

// A wipe, then a burst of harmless requests within the minute (live sync makes them): the
// snapshot taken before the wipe outlasts them, and a day later too while no later one holds
// as many records.
TEST_P(ServerWayBackTest, AWipeThenFiveHarmlessRequestsWithinAMinuteKeepASnapshotWithEveryRecord)
{
    auto clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0, 7)));
    const QStringList uids = tenTodos();
    startServer();
    const QByteArray route = GetParam();
    const QByteArray wipe =
        route == "/merge" ? deletingAll(uids) : text(QJsonObject{{QStringLiteral("todos"), QJsonArray()}});
    EXPECT_EQ(call("POST", route, wipe)->status(), 200);
    EXPECT_EQ(count(QStringLiteral("todos")), 0);
    const QByteArray harmless = route == "/merge" ? text(QJsonObject{}) : wipe;
    for (int i = 0; i < 5; ++i) {
        clock->advanceMs(10000);
        EXPECT_EQ(call("POST", route, harmless)->status(), 200) << i;
    }
    EXPECT_TRUE(aSnapshotHolds(uids));
    clock->setNow(clock->now().addDays(2));
    EXPECT_EQ(call("POST", route, harmless)->status(), 200);
    EXPECT_TRUE(aSnapshotHolds(uids)) << "two days later";
    // At most the three newest and the two ways back.
    EXPECT_LE(QDir(BackupService::snapshotDir()).entryList({QStringLiteral("pre-sync-*.json")}, QDir::Files).size(), 5);
}

INSTANTIATE_TEST_SUITE_P(Routes, ServerWayBackTest, ::testing::Values("/merge", "/push"),
                         [](const auto &info) { return std::string(info.param).substr(1); });

// A document refused whole writes no snapshot, so that it cannot push a good one out.
TEST_F(WayBackTest, ARefusedDocumentWritesNoSnapshot)
{
    startServer();
    const QByteArray bad = text(QJsonObject{
        {QStringLiteral("todos"), QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("x")},
                                                         {QStringLiteral("updatedAt"), QStringLiteral("soon")}}}}});
    EXPECT_EQ(call("POST", "/merge", bad)->status(), 400);
    EXPECT_EQ(call("POST", "/push", bad)->status(), 400);
    EXPECT_TRUE(QDir(BackupService::snapshotDir()).entryList({QStringLiteral("pre-sync-*")}, QDir::Files).isEmpty());
}

// ---- times that cannot be ----

struct StampCase {
    const char *name;
    const char *route; // where the document comes in
    const char *stamp;
};

class ImpossibleStampTest : public WayBackTest, public ::testing::WithParamInterface<StampCase> {
protected:
    // The document, its to-do "mine" changed by the other side at `stamp`, comes in by the
    // case's route; answers what this device says (a message or the status and body).
    QString bringIn(const QByteArray &doc)
    {
        const QByteArray route = GetParam().route;
        if (route == "server merge" || route == "server push") {
            RawCall *c = call("POST", route == "server merge" ? "/merge" : "/push", doc);
            return QString::number(c->status()) + QLatin1Char(' ') + QString::fromUtf8(c->body());
        }
        if (route == "client merge" || route == "client pull") {
            FakePeer peer(port);
            peer.on("POST /merge", [doc](const HttpRequest &) { return HttpResponse::json(doc); });
            peer.on("GET /pull", [doc](const HttpRequest &) { return HttpResponse::json(doc); });
            peer.on("GET /assets", 200, "[]");
            // A merge says the refusal as its message (live sync then leaves the device alone); a
            // pull the user started fails with it.
            return route == "client merge" ? blockOn(sync().merge(kPeer, kPeerCode))
                                           : errorOf(sync().pull(kPeer, kPeerCode));
        }
        if (route == "import") {
            const QString file = QDir(m_tmp->path()).filePath(QStringLiteral("in.json"));
            writeFile(file, doc);
            return errorOf(BackupService::importJson(file));
        }
        const QString shared = QDir(m_tmp->path()).filePath(QStringLiteral("shared"));
        writeFile(QDir(shared).filePath(QStringLiteral("vexo-sync-other.json")), doc);
        blockOn(FolderSync::instance().setFolder(shared));
        return blockOn(FolderSync::instance().syncNow());
    }
};

TEST_P(ImpossibleStampTest, IsRefusedNamingTheRecordAndALaterLocalEditWins)
{
    startServer();
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO todos (title, uid) VALUES ('mine', 'mine')"));
        s.exec(QStringLiteral("INSERT INTO todos (title, uid) VALUES ('honest', 'honest')"));
    });
    // No stamp in the case: two days ahead of this clock.
    const QString stamp =
        *GetParam().stamp ? QString::fromLatin1(GetParam().stamp) : utcIso(QDateTime::currentDateTimeUtc().addDays(2));
    const QJsonObject tables{
        {QStringLiteral("todos"),
         QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("mine")},
                                {QStringLiteral("title"), QStringLiteral("theirs")},
                                {QStringLiteral("updatedAt"), stamp}},
                    QJsonObject{{QStringLiteral("uid"), QStringLiteral("honest")},
                                {QStringLiteral("title"), QStringLiteral("honest there")},
                                {QStringLiteral("updatedAt"), utcIso(QDateTime::currentDateTimeUtc())}}}}};
    const QString said = bringIn(text(tables));
    EXPECT_TRUE(said.contains(QStringLiteral("todos record mine"))) << said.toStdString();
    EXPECT_EQ(titleOf(QStringLiteral("mine")), QStringLiteral("mine"));
    EXPECT_EQ(titleOf(QStringLiteral("honest")), QStringLiteral("honest")); // refused whole

    sql([](Sql &s) { s.exec(QStringLiteral("UPDATE todos SET title = 'edited' WHERE uid = 'mine'")); });
    bringIn(text(tables));
    EXPECT_EQ(titleOf(QStringLiteral("mine")), QStringLiteral("edited"));
}

INSTANTIATE_TEST_SUITE_P(Routes, ImpossibleStampTest,
                         ::testing::Values(StampCase{"ServerMergeYear9999", "server merge", "9999-01-01T00:00:00.000"},
                                           StampCase{"ServerPushNotATime", "server push", "yesterday"},
                                           StampCase{"ClientMergeNoSuchDay", "client merge", "2026-13-45T10:00:00.000"},
                                           StampCase{"ClientPullYear9999", "client pull", "9999-12-31T23:59:59.999"},
                                           StampCase{"ImportTwoDaysAhead", "import", ""},
                                           StampCase{"FolderSyncYear9999", "folder", "9999-01-01"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A received file stamped in the year 3000 is written with this clock's time, so that a later
// honest change of it is taken; a listed file stamped so replaces no file here.
TEST_F(WayBackTest, AFileFromTheYear3000NeverKeepsALaterHonestFileAway)
{
    startServer();
    const qint64 year3000 = QDateTime(QDate(3000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const QString cover = QDir(AppDb::dataDir()).filePath(QStringLiteral("art/cover.png"));
    EXPECT_EQ(call("POST", "/asset?p=art/cover.png&m=" + QByteArray::number(year3000), "future")->status(), 200);
    EXPECT_LE(modifiedMs(cover), QDateTime::currentMSecsSinceEpoch());
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 1000;
    EXPECT_EQ(call("POST", "/asset?p=art/cover.png&m=" + QByteArray::number(later), "honest")->status(), 200);
    EXPECT_EQ(readFile(cover), QByteArray("honest"));

    // The other device lists its copy in the year 3000: this device keeps its own.
    FakePeer peer(port);
    peer.on("POST /merge", 200, text(QJsonObject{}));
    peer.on("GET /assets", 200,
            QByteArray(R"([{"p":"art/cover.png","s":6,"m":)") + QByteArray::number(year3000) + "}]");
    peer.on("GET /asset", 200, "future", "application/octet-stream");
    peer.on("POST /asset", 200, "ok", "text/plain");
    EXPECT_TRUE(blockOn(sync().merge(kPeer, kPeerCode)).startsWith(QStringLiteral("Merged \u2014 ")));
    EXPECT_EQ(readFile(cover), QByteArray("honest"));
    EXPECT_EQ(peer.count("GET /asset"), 0);
}

// A row this device stamped ahead (a clock set wrong, an older version that took such a time)
// is set to now before its document leaves, so the other side does not refuse it and a later
// edit there wins.
TEST_F(WayBackTest, ThisDevicesOwnTimesAheadAreSetToNowBeforeTheyLeave)
{
    guarded(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES ('stuck', 'stuck', ?)"),
            {QStringLiteral("9999-01-01T00:00:00.000")});
    FakePeer peer(port);
    peer.on("POST /merge", 200, text(QJsonObject{}));
    peer.on("GET /assets", 200, "[]");
    EXPECT_TRUE(blockOn(sync().merge(kPeer, kPeerCode)).startsWith(QStringLiteral("Merged \u2014 ")));
    ASSERT_EQ(peer.count("POST /merge"), 1);
    EXPECT_FALSE(peer.requests.first().body.contains("9999-"));
    const QJsonObject later{{QStringLiteral("uid"), QStringLiteral("stuck")},
                            {QStringLiteral("title"), QStringLiteral("edited there")},
                            {QStringLiteral("updatedAt"), utcIso(QDateTime::currentDateTimeUtc().addSecs(2))}};
    blockOn(SyncMerge::mergeText(text(QJsonObject{{QStringLiteral("todos"), QJsonArray{later}}})));
    EXPECT_EQ(titleOf(QStringLiteral("stuck")), QStringLiteral("edited there"));
}

} // namespace
