// The LAN sync client: merging with a second installation in its own process, the fallback for
// peers without /merge, the messages, and the pull that keeps this device's pairing.
#include "sync_test_support.h"

#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "support/case_name.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace vexo;
using namespace vexo::test;

namespace {

// A loopback address other than the usual 127.0.0.1. The expected 403 messages further down spell
// it out, so they must change along with it.
const QString kPeer = QStringLiteral("127.0.0.2");
const QString kPeerCode = QStringLiteral("222222");

// What became of a task that runs in the background: message is set when it returned, error when
// it threw, and done in both cases.
struct Outcome {
    std::optional<QString> message;
    QString error;
    bool done = false;
};

// Lets a test start a sync and go on while it runs. The callers drop the returned task, so an
// exception would reach nobody and is turned into text here. Both parameters are taken by value:
// the coroutine keeps its own hold on the outcome while it is suspended, even if the test has
// already left.
QCoro::Task<> capture(QCoro::Task<QString> task, std::shared_ptr<Outcome> out)
{
    try {
        out->message = co_await std::move(task);
    } catch (const std::exception &e) {
        out->error = QString::fromUtf8(e.what());
    }
    // Set last and outside the try block, so a test waiting for it wakes after success and failure
    // alike and finds the other fields filled in.
    out->done = true;
}

class SyncClientTest : public SyncTest {
protected:
    // The caller gives updatedAt because the merge decides by it which of two edits with the same
    // uid wins.
    void todo(const QString &uid, const QString &title, const QString &updatedAt)
    {
        guarded(QStringLiteral("INSERT INTO todos (title, uid, updatedAt) VALUES (?, ?, ?)"), {title, uid, updatedAt});
    }
    QString titleOf(const QString &uid)
    {
        // A row that is not there gives an empty title, so a comparison with the expected one
        // fails instead of crashing.
        return rowByUid(QStringLiteral("todos"), uid).value_or(QVariantMap()).value(QStringLiteral("title")).toString();
    }
    QString art(const QString &device, const QString &name) const
    {
        return QDir(deviceData(device)).filePath(QStringLiteral("art/") + name);
    }
    void artFile(const QString &device, const QString &name, const QByteArray &bytes, int marchDay)
    {
        writeFile(art(device, name), bytes);
        // The time is set after writing, since writing stamps the file with the present moment and
        // the tests need to say which side is newer.
        setModified(art(device, name), QDateTime(QDate(2026, 3, marchDay), QTime(12, 0)).toMSecsSinceEpoch());
    }
    // Device B: the same two to-dos, each edited later on one side, and asset files: differ.png
    // newer on B, same.png (of one size) newer on A.
    void prepareTwoDevices()
    {
        // useDevice() decides whose database the to-dos and settings below go to, while artFile()
        // names its device itself.
        useDevice(QStringLiteral("B"));
        todo(QStringLiteral("both1"), QStringLiteral("B old"), QStringLiteral("2026-01-01T10:00:00.000"));
        todo(QStringLiteral("both2"), QStringLiteral("B newer"), QStringLiteral("2026-01-02T10:00:00.000"));
        // Differs from what the tests expect on A, so a merge or pull that carried B's pairing
        // over would show.
        test::storeText(sync_settings::kHost, QStringLiteral("10.1.1.1"));
        artFile(QStringLiteral("B"), QStringLiteral("differ.png"), QByteArray(20, 'b'), 2);
        // Five bytes on both devices, so the size cannot tell the two apart and the modification
        // time has to.
        artFile(QStringLiteral("B"), QStringLiteral("same.png"), "bbbbb", 1);
        artFile(QStringLiteral("B"), QStringLiteral("only_b.png"), "from b", 1);
        // A comes last on purpose: the tests go on as the device selected here, so it is A that
        // starts the sync.
        useDevice(QStringLiteral("A"));
        todo(QStringLiteral("both1"), QStringLiteral("A newer"), QStringLiteral("2026-01-02T10:00:00.000"));
        todo(QStringLiteral("both2"), QStringLiteral("A old"), QStringLiteral("2026-01-01T10:00:00.000"));
        artFile(QStringLiteral("A"), QStringLiteral("differ.png"), QByteArray(10, 'a'), 1);
        artFile(QStringLiteral("A"), QStringLiteral("same.png"), "aaaaa", 2);
        artFile(QStringLiteral("A"), QStringLiteral("only_a.png"), "from a", 1);
    }
    // A peer that answers /merge with an empty document and lists no assets.
    void answerMerges(FakePeer &peer)
    {
        // An empty document has no rows to bring in, and an empty asset list offers no files, so a
        // merge with this peer reports 0 records unless a test adds more.
        peer.on("POST /merge", 200, text(QJsonObject{}));
        peer.on("GET /assets", 200, "[]");
    }
};

TEST_F(SyncClientTest, AMergeWithAnotherInstanceLeavesTheNewerEditsAndFilesOnBoth)
{
    prepareTwoDevices();
    PeerProcess peer;
    ASSERT_TRUE(peer.start(deviceBase(QStringLiteral("B")), kPeer, port, kPeerCode)) << peer.statusLine.toStdString();

    const QString message = blockOn(sync().merge(kPeer, kPeerCode));
    // The number of records is left open but must not be 0. The four files are differ.png and
    // only_b.png coming in, and same.png and only_a.png going out.
    static const QRegularExpression shape(
        QStringLiteral("^Merged \u2014 [1-9][0-9]* record\\(s\\) updated here, 4 file\\(s\\) exchanged\\.$"));
    EXPECT_TRUE(shape.match(message).hasMatch()) << message.toStdString();
    EXPECT_EQ(titleOf(QStringLiteral("both1")), QStringLiteral("A newer"));
    EXPECT_EQ(titleOf(QStringLiteral("both2")), QStringLiteral("B newer"));
    EXPECT_EQ(readFile(art(QStringLiteral("A"), QStringLiteral("differ.png"))), QByteArray(20, 'b'));
    EXPECT_EQ(readFile(art(QStringLiteral("A"), QStringLiteral("same.png"))), QByteArray("aaaaa"));
    EXPECT_EQ(readFile(art(QStringLiteral("A"), QStringLiteral("only_b.png"))), QByteArray("from b"));
    // Just the part after the bar is compared; what stands before it is left out of the check.
    EXPECT_EQ(setting(QStringLiteral("sync_last"))->section(QLatin1Char('|'), 1),
              QStringLiteral("merged with ") + kPeer);
    // Exactly one snapshot was saved on this device for the whole merge.
    EXPECT_EQ(QDir(BackupService::snapshotDir()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(sync().clientBusy());

    // The other process is ended before its data is opened here, so the checks below see what it
    // finally left behind.
    peer.stop();
    useDevice(QStringLiteral("B"));
    EXPECT_EQ(titleOf(QStringLiteral("both1")), QStringLiteral("A newer"));
    EXPECT_EQ(titleOf(QStringLiteral("both2")), QStringLiteral("B newer"));
    EXPECT_EQ(readFile(art(QStringLiteral("B"), QStringLiteral("only_a.png"))), QByteArray("from a"));
    EXPECT_EQ(readFile(art(QStringLiteral("B"), QStringLiteral("same.png"))), QByteArray("aaaaa")); // newer on A
    EXPECT_EQ(readFile(art(QStringLiteral("B"), QStringLiteral("differ.png"))), QByteArray(20, 'b'));
    EXPECT_EQ(setting(QStringLiteral("sync_last"))->section(QLatin1Char('|'), 1),
              QStringLiteral("merged (they started it)"));
    // B took A's newer edits but kept its own pairing address.
    EXPECT_EQ(setting(QStringLiteral("sync_host")), QStringLiteral("10.1.1.1"));
}

TEST_F(SyncClientTest, APullReplacesTheDataButKeepsThisDevicesPairing)
{
    prepareTwoDevices();
    // A needs a pairing of its own before the pull, otherwise there would be nothing to lose to
    // B's 10.1.1.1.
    test::storeText(sync_settings::kHost, kPeer);
    blockOn(SyncService::setClientCode(kPeerCode));
    PeerProcess peer;
    ASSERT_TRUE(peer.start(deviceBase(QStringLiteral("B")), kPeer, port, kPeerCode)) << peer.statusLine.toStdString();

    const QString message = blockOn(sync().pull(kPeer, kPeerCode));
    // Two files and not three: differ.png is newer on B and only_b.png is missing here, but
    // same.png is newer here and stays. A pull sends nothing, so only_a.png does not count.
    static const QRegularExpression shape(QStringLiteral(
        "^Pulled [1-9][0-9]* rows \\+ 2 image file\\(s\\) \u2014 data replaced \\(snapshot saved\\)\\.$"));
    EXPECT_TRUE(shape.match(message).hasMatch()) << message.toStdString();
    // A merge would have kept "A newer" for this row. A pull does not compare the times of rows
    // but takes over B's data, even where it is older.
    EXPECT_EQ(titleOf(QStringLiteral("both1")), QStringLiteral("B old"));
    EXPECT_EQ(setting(QStringLiteral("sync_host")), kPeer);
    EXPECT_EQ(blockOn(SyncService::clientCode()), kPeerCode);
    // The code can be read through the service while this setting has no value, so it is not kept
    // there as an ordinary setting.
    EXPECT_FALSE(setting(QStringLiteral("sync_code_client")).has_value());
    EXPECT_EQ(readFile(art(QStringLiteral("A"), QStringLiteral("same.png"))), QByteArray("aaaaa"));    // newer here
    EXPECT_EQ(readFile(art(QStringLiteral("A"), QStringLiteral("only_a.png"))), QByteArray("from a")); // never deleted
    EXPECT_EQ(setting(QStringLiteral("sync_last"))->section(QLatin1Char('|'), 1),
              QStringLiteral("pulled from ") + kPeer);
}

// The same cover changed on both devices, on B before A: whichever device starts the merge, A
// keeps its file and B gets it (also when the two are of one size), and a cover of that name in
// another sub-folder stays apart.
struct CoverCase {
    const char *name;
    const char *path;
    QByteArray onA; // the newer
    QByteArray onB;
    // The device that starts the merge, "A" or "B"; the other one runs as the peer process.
    const char *client;
};

// The fixture is already a test class through its base, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second ::testing::Test base.
class SyncCoverTest : public SyncClientTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(SyncCoverTest, TheNewerCoverWinsOnBothSides)
{
    const CoverCase c = GetParam();
    const QString path = QString::fromLatin1(c.path);
    const qint64 older = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toMSecsSinceEpoch();
    // One hour later in milliseconds, so A's file is clearly the newer one.
    const qint64 newer = older + 3600 * 1000;
    // Takes a path below the device's data folder, unlike art(), which adds the "art/" part
    // itself.
    const auto file = [&](const QString &device, const QString &p) { return QDir(deviceData(device)).filePath(p); };
    writeFile(file(QStringLiteral("A"), path), c.onA);
    setModified(file(QStringLiteral("A"), path), newer);
    writeFile(file(QStringLiteral("B"), path), c.onB);
    setModified(file(QStringLiteral("B"), path), older);
    // Has the same file name as the cover but lives in another folder and on B alone, so matching
    // files by name instead of by path would mix the two up.
    writeFile(file(QStringLiteral("B"), QStringLiteral("art/old/cover.png")), "apart");
    const QString client = QString::fromLatin1(c.client);
    const QString server = client == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
    useDevice(client);
    PeerProcess peer;
    ASSERT_TRUE(peer.start(deviceBase(server), kPeer, port, kPeerCode)) << peer.statusLine.toStdString();

    const QString message = blockOn(sync().merge(kPeer, kPeerCode));
    // The two files are the cover, which goes from A to B, and old/cover.png, which goes from B to
    // A. The total is therefore the same whichever device starts.
    EXPECT_TRUE(message.endsWith(QStringLiteral(" record(s) updated here, 2 file(s) exchanged.")))
        << message.toStdString();
    peer.stop();
    EXPECT_EQ(readFile(file(QStringLiteral("A"), path)), c.onA);
    EXPECT_EQ(readFile(file(QStringLiteral("B"), path)), c.onA);
    // The copy takes over the time of A's file, not the moment it arrived. Otherwise B's copy
    // would look newer than its source at the next merge.
    EXPECT_EQ(modifiedMs(file(QStringLiteral("B"), path)), newer);
    EXPECT_EQ(readFile(file(QStringLiteral("A"), QStringLiteral("art/old/cover.png"))), QByteArray("apart"));
}

// The cases with four bytes on both sides would fail if files were compared by size alone; the
// others make B's cover shorter or longer than A's.
INSTANTIATE_TEST_SUITE_P(
    Covers, SyncCoverTest,
    ::testing::Values(CoverCase{"merged_from_b_same_size", "art/cover.png", "AAAA", "BBBB", "B"},
                      CoverCase{"merged_from_b_other_size", "art/cover.png", "AAAA", "BB", "B"},
                      CoverCase{"merged_from_a_other_size", "art/cover.png", "AAAA", "BBBBBBBB", "A"},
                      CoverCase{"in_a_sub_folder_from_b", "art/sub/cover.png", "AAAA", "BBBB", "B"},
                      CoverCase{"in_a_sub_folder_from_a", "art/sub/cover.png", "AAAA", "BBBB", "A"}),
    vexo::test::caseName);

// push is the expected choice: true for a push to the peer, false for a pull from it.
struct FallbackCase {
    const char *name;
    const char *localRev; // nullptr: none
    const char *peerRev;  // nullptr: null
    bool push;
};

class SyncFallbackTest : public SyncClientTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(SyncFallbackTest, APeerWithoutMergeGetsAPushOrAPullAsTheRevisionsDecide)
{
    const FallbackCase c = GetParam();
    // Without a local revision no row is written, which is a different case from an old one.
    if (c.localRev)
        setSettingRow(QStringLiteral("data_rev"), QString::fromLatin1(c.localRev), QStringLiteral("2026-01-01"));
    test::storeText(sync_settings::kHost, kPeer);
    blockOn(SyncService::setClientCode(kPeerCode));
    FakePeer peer(port);
    ASSERT_TRUE(peer.listening);
    // The 404 is what tells the client that this peer cannot merge; it then looks at the revision
    // given by /info to choose the direction.
    peer.on("POST /merge", 404);
    peer.on("GET /info", 200,
            c.peerRev ? QByteArray(R"({"rev":")") + c.peerRev + "\"}" : QByteArray(R"({"rev":null})"));
    // The body is the number of rows the peer says it took, and the expected message repeats it as
    // "7 rows".
    peer.on("POST /push", 200, "7", "text/plain; charset=utf-8");
    peer.on("GET /assets", 200, "[]");
    QJsonObject tables;
    tables[QStringLiteral("todos")] = QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Theirs")}}};
    // The peer's address row is dated 2030, so it would win any comparison by time. The pull must
    // still leave this device's own address in place.
    tables[QStringLiteral("settings")] =
        QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("sync_host")},
                               {QStringLiteral("value"), QStringLiteral("10.9.9.9")},
                               {QStringLiteral("updatedAt"), QStringLiteral("2030-01-01")}}};
    peer.on("GET /pull", 200, text(tables));

    const QString message = blockOn(sync().merge(kPeer, kPeerCode));
    // Exactly one of the two requests may be made, so the check covers the direction not taken as
    // well.
    EXPECT_EQ(peer.count("POST /push"), c.push ? 1 : 0);
    EXPECT_EQ(peer.count("GET /pull"), c.push ? 0 : 1);
    if (c.push) {
        EXPECT_EQ(message, QStringLiteral("Pushed \u2014 other device updated (7 rows + 0 files)."));
        EXPECT_EQ(peer.requests.last().header("x-sync-code"), kPeerCode.toUtf8());
    } else {
        EXPECT_TRUE(message.startsWith(QStringLiteral("Pulled "))) << message.toStdString();
        // The pulled row came without a uid, so the test reads the one it has here and finds the
        // title through it.
        EXPECT_EQ(titleOf(rows(QStringLiteral("todos")).value(0).value(QStringLiteral("uid")).toString()),
                  QStringLiteral("Theirs"));
        EXPECT_EQ(setting(QStringLiteral("sync_host")), kPeer);
        EXPECT_EQ(blockOn(SyncService::clientCode()), kPeerCode);
    }
}

// The client pulls just when the peer has a revision and it is later than the local one or there
// is no local one. A tie at 10:00 and two missing revisions both end in a push, while 11:00
// against 10:00 is pulled.
INSTANTIATE_TEST_SUITE_P(
    Revisions, SyncFallbackTest,
    ::testing::Values(FallbackCase{"peer_has_none", "2026-03-05T10:00:00.000", nullptr, true},
                      FallbackCase{"peer_older", "2026-03-05T10:00:00.000", "2026-03-05T09:00:00.000", true},
                      FallbackCase{"same", "2026-03-05T10:00:00.000", "2026-03-05T10:00:00.000", true},
                      FallbackCase{"peer_newer", "2026-03-05T10:00:00.000", "2026-03-05T11:00:00.000", false},
                      FallbackCase{"only_peer_has_one", nullptr, "2026-03-05T09:00:00.000", false},
                      FallbackCase{"neither_has_one", nullptr, nullptr, true}),
    vexo::test::caseName);

struct StatusCase {
    const char *name;
    const char *op;
    // Method and path as FakePeer takes them, naming the request that gets the failing status.
    QByteArray route;
    int status;
    const char *message;
};

class SyncStatusTest : public SyncClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SyncStatusTest, AnHttpFailureIsReportedInTheMessage)
{
    const StatusCase c = GetParam();
    FakePeer peer(port);
    peer.on(c.route, c.status, "no");
    peer.on("GET /assets", 200, "[]");
    const QString op = QString::fromLatin1(c.op);
    // Just the chosen branch is evaluated, so a single sync runs. Any op other than "merge" and
    // "push" becomes a pull.
    const QString message = blockOn(op == QLatin1String("merge")  ? sync().merge(kPeer, kPeerCode)
                                    : op == QLatin1String("push") ? sync().push(kPeer, kPeerCode)
                                                                  : sync().pull(kPeer, kPeerCode));
    // The failure comes back as an ordinary message here, not as an exception.
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    // A failed sync must not be recorded as the last one.
    EXPECT_FALSE(setting(QStringLiteral("sync_last")).has_value());
}

// 429 and 403 have wordings of their own, and that for 403 is the same for a merge and a push. A
// 500 falls back to a general text with the status in it, which begins with "Sync" for a merge and
// "Pull" for a pull.
INSTANTIATE_TEST_SUITE_P(
    Messages, SyncStatusTest,
    ::testing::Values(
        StatusCase{"merge_busy_peer", "merge", "POST /merge", 429,
                   "The other device is mid-sync \u2014 try again in a moment."},
        StatusCase{"merge_500", "merge", "POST /merge", 500, "Sync failed (HTTP 500)."},
        StatusCase{"merge_403", "merge", "POST /merge", 403,
                   "The other device refused this pairing code \u2014 check the code shown on 127.0.0.2 and type it "
                   "again. Live and automatic sync to it have stopped until you sync by hand."},
        StatusCase{"push_403", "push", "POST /push", 403,
                   "The other device refused this pairing code \u2014 check the code shown on 127.0.0.2 and type it "
                   "again. Live and automatic sync to it have stopped until you sync by hand."},
        StatusCase{"pull_500", "pull", "GET /pull", 500, "Pull failed (HTTP 500)."}),
    vexo::test::caseName);

TEST_F(SyncClientTest, ASecondMergeWhileOneRunsIsTurnedAway)
{
    FakePeer peer(port);
    answerMerges(peer);
    // Holding the answers keeps the first merge unfinished for as long as the test needs.
    peer.holdAnswers(true);
    auto first = std::make_shared<Outcome>();
    capture(sync().merge(kPeer, kPeerCode, false), first);
    // Waits until the request has reached the peer, so the first merge is certainly under way when
    // the second one starts.
    ASSERT_TRUE(spinUntil([&] { return peer.requests.size() == 1; }));
    EXPECT_TRUE(sync().clientBusy());
    // Returns although the peer still holds its answers, which shows that the second merge does
    // not wait for the first or for the network.
    EXPECT_EQ(blockOn(sync().merge(kPeer, kPeerCode)),
              QStringLiteral("A sync is already running \u2014 give it a moment."));
    peer.release();
    ASSERT_TRUE(spinUntil([&] { return first->done; }));
    EXPECT_EQ(first->message, QStringLiteral("Merged \u2014 0 record(s) updated here, 0 file(s) exchanged."));
    EXPECT_FALSE(sync().clientBusy());
}

TEST_F(SyncClientTest, WithoutASnapshotNothingIsSentOrReplaced)
{
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('Mine')")); });
    // A plain file where the snapshot folder belongs keeps the folder from being created, so
    // saving a snapshot fails.
    writeFile(BackupService::snapshotDir(), "in the way");
    FakePeer peer(port);
    answerMerges(peer);
    // Applying this document would empty the to-dos, so the one row counted at the end proves that
    // the pull stopped before replacing anything.
    peer.on("GET /pull", 200, text(QJsonObject{{QStringLiteral("todos"), QJsonArray()}}));

    const QString merged = blockOn(sync().merge(kPeer, kPeerCode));
    EXPECT_TRUE(merged.startsWith(QStringLiteral("Sync failed: could not save a snapshot ("))) << merged.toStdString();
    // Checked before the pull starts: the merge gives up before its first request, so the peer
    // gets no data either.
    EXPECT_TRUE(peer.requests.isEmpty());
    const QString pulled = blockOn(sync().pull(kPeer, kPeerCode));
    EXPECT_TRUE(pulled.startsWith(QStringLiteral("Pull failed: could not save a snapshot ("))) << pulled.toStdString();
    EXPECT_TRUE(pulled.endsWith(QStringLiteral(").")));
    EXPECT_EQ(count(QStringLiteral("todos")), 1);
}

TEST_F(SyncClientTest, AnUnreachablePeerIsAnErrorAndFreesTheClient)
{
    auto out = std::make_shared<Outcome>();
    capture(sync().merge(kPeer, kPeerCode, false), out); // nothing listens there
    ASSERT_TRUE(spinUntil([&] { return out->done; }));
    // Unlike an HTTP failure, which returns a message, a connection that fails ends in an
    // exception; the client must be free again all the same.
    EXPECT_FALSE(out->message.has_value());
    EXPECT_FALSE(out->error.isEmpty());
    EXPECT_FALSE(sync().clientBusy());
    // An address that is no address is refused before anything is sent.
    EXPECT_THROW(blockOn(sync().push(QStringLiteral("10.0.0.1/evil?x="), kPeerCode)), SyncError);
}

} // namespace

// A push whose files the other device holds newer says that it kept them, rather than that it
// was updated with a full copy.
TEST_F(SyncClientTest, APushSaysWhichNewerFilesTheOtherDeviceKept)
{
    // Both files date from 1 March. The peer lists its cover.png with 2 March and does not list
    // mine.png at all.
    artFile(QStringLiteral("A"), QStringLiteral("cover.png"), "ours", 1);
    artFile(QStringLiteral("A"), QStringLiteral("mine.png"), "only here", 1);
    FakePeer peer(port);
    peer.on("POST /push", 200, "3", "text/plain; charset=utf-8");
    const qint64 later = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch();
    peer.on("GET /assets", 200, QByteArray(R"([{"p":"art/cover.png","s":6,"m":)") + QByteArray::number(later) + "}]");
    peer.on("POST /asset", 200, "ok", "text/plain");
    // The 3 is the peer's answer to /push. mine.png is the one file sent, and cover.png is the
    // newer one kept there.
    EXPECT_EQ(blockOn(sync().push(kPeer, kPeerCode)),
              QStringLiteral("Pushed \u2014 other device updated (3 rows + 1 files; 1 newer file there kept)."));
}

// A push sends the whole export document, read from a file as it goes out (not built in memory),
// and leaves no file of it in the data folder.
TEST_F(SyncClientTest, APushSendsTheWholeDocumentAndLeavesNoFileBehind)
{
    FakePeer peer(port);
    peer.on("POST /push", 200, "7", "text/plain; charset=utf-8");
    peer.on("GET /assets", 200, "[]");
    const QString message = blockOn(sync().push(kPeer, kPeerCode));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Pushed"))) << message.toStdString();
    ASSERT_EQ(peer.count("POST /push"), 1);
    QByteArray sent;
    // Exactly one push was counted above, so the body found here is the only one.
    for (const HttpRequest &r : peer.requests)
        if (r.path == QLatin1String("/push"))
            sent = r.body;
    const QJsonObject doc = QJsonDocument::fromJson(sent).object();
    const QJsonObject here = QJsonDocument::fromJson(blockOn(BackupService::exportString())).object();
    EXPECT_EQ(doc.value(QStringLiteral("app")), QJsonValue(QStringLiteral("VexoPortal")));
    QJsonObject sentTables = doc.value(QStringLiteral("tables")).toObject();
    QJsonObject hereTables = here.value(QStringLiteral("tables")).toObject();
    // Without this check two documents that both lack their tables would compare as equal.
    ASSERT_TRUE(sentTables.contains(QStringLiteral("todos")));
    // The push stamps its own settings after sending; every other table is as sent.
    sentTables.remove(QStringLiteral("settings"));
    hereTables.remove(QStringLiteral("settings"));
    EXPECT_EQ(sentTables, hereTables);
    // The check goes by file name, so a change to the name of the outgoing file needs the pattern
    // changed with it.
    EXPECT_TRUE(QDir(AppDb::dataDir()).entryList({QStringLiteral("sync-out-*")}, QDir::Files).isEmpty());
}
