// The LAN sync server: its route table, the pairing-code guard, asset paths and the start texts.
#include "sync_test_support.h"

#include "core/iso_time.h"
#include "core/ops/todo_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/sync_pause.h"
#include "support/change_notices.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSemaphore>

using namespace vexo;
using namespace vexo::test;

namespace {

// Each test begins with this device's server already running. Requests reach it over a real
// connection on `port`, and results are checked in the answers, the store and the files of device
// "A".
class SyncServerTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        startServer();
    }
    // Sends a request that carries the right code and returns without waiting; status() waits for
    // the answer. So two calls can be under way together, as the 429 test needs.
    RawCall *call(const QByteArray &method, const QByteArray &target, const QByteArray &body = {})
    {
        m_calls.push_back(std::make_unique<RawCall>(port, httpRequest(method, target, code(), body)));
        return m_calls.back().get();
    }
    // Owns the calls until the test ends. They are held by pointer, so growth of the vector leaves
    // the pointers that call() returned valid.
    std::vector<std::unique_ptr<RawCall>> m_calls;
};

TEST_F(SyncServerTest, TheCodeGuardsEveryRouteAndUnknownRoutesAre404)
{
    RawCall none(port, httpRequest("GET", "/info", QByteArray()));
    EXPECT_EQ(none.status(), 403);
    EXPECT_TRUE(none.body().isEmpty());
    RawCall wrong(port, httpRequest("GET", "/pull", "000000"));
    EXPECT_EQ(wrong.status(), 403);
    // An unknown route gives 403 here and 404 only with the code: the code is checked before the
    // route, so the answer does not tell which routes exist.
    RawCall unknownWithoutCode(port, httpRequest("GET", "/nothing", QByteArray()));
    EXPECT_EQ(unknownWithoutCode.status(), 403);

    // A fresh device has never changed data.
    RawCall *info = call("GET", "/info");
    EXPECT_EQ(info->status(), 200);
    EXPECT_EQ(QJsonDocument::fromJson(info->body()).object(),
              (QJsonObject{{QStringLiteral("rev"), QJsonValue()}, {QStringLiteral("paused"), QJsonValue()}}));
    EXPECT_TRUE(info->head().contains("Content-Type: application/json; charset=utf-8"));
    EXPECT_EQ(call("PUT", "/pull")->status(), 404);
    EXPECT_EQ(call("GET", "/push")->status(), 404);
    EXPECT_EQ(call("GET", "/nothing")->status(), 404);

    test::storeText(dash_settings::kShoppingList, QStringLiteral("[]"));
    const QString rev = *setting(QStringLiteral("data_rev"));
    EXPECT_EQ(QJsonDocument::fromJson(call("GET", "/info")->body()).object(),
              (QJsonObject{{QStringLiteral("rev"), rev}, {QStringLiteral("paused"), QJsonValue()}}));
    // A paused device says so, and why, in its /info and in its answer to a merge.
    blockOn(sync_pause::pause(sync_pause::Reason::import));
    EXPECT_EQ(QJsonDocument::fromJson(call("GET", "/info")->body()).object().value(QStringLiteral("paused")),
              QJsonValue(QStringLiteral("import")));
    RawCall *turnedAway = call("POST", "/merge", text(QJsonObject{}));
    EXPECT_EQ(turnedAway->status(), 409);
    EXPECT_EQ(turnedAway->body(), QByteArray("sync paused after an import"));
}

TEST_F(SyncServerTest, AssetPathsStayInsideTheirFolder)
{
    const QString art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
    writeFile(QDir(art).filePath(QStringLiteral("cover.png")), "cover bytes");
    writeFile(QDir(m_tmp->path()).filePath(QStringLiteral("outside.txt")), "secret");
    // The link has an ordinary path inside art, so checking the text is not enough: the place it
    // leads to has to be checked too. Without the link that case would prove nothing, hence the
    // ASSERT.
    ASSERT_TRUE(QFile::link(QDir(m_tmp->path()).filePath(QStringLiteral("outside.txt")),
                            QDir(art).filePath(QStringLiteral("link.png"))));

    // Climbing, absolute and drive paths, empty and "." segments, and a folder that is not an
    // asset folder are refused alike. "art/./cover.png" would lead to a real file and is still
    // refused, because a path must already be in its plain form.
    for (const QByteArray p : {"../vexo_portal.db", "art/../../x", "/art/a.png", "C:/x", "art/link.png", "art//x.png",
                               "art/./cover.png", "tmp/cover.png", ""}) {
        RawCall *c = call("GET", "/asset?p=" + QUrl::toPercentEncoding(QString::fromUtf8(p)));
        EXPECT_EQ(c->status(), 500) << p.constData();
        EXPECT_TRUE(c->body().contains("bad asset path")) << p.constData();
    }
    // An upload to such a path writes nothing.
    EXPECT_EQ(call("POST", "/asset?p=art/../../evil.txt", "x")->status(), 500);
    EXPECT_FALSE(QFile::exists(QDir(m_tmp->path()).filePath(QStringLiteral("evil.txt"))));

    // %5C is a backslash, taken as a separator, so this names art/cover.png.
    RawCall *back = call("GET", "/asset?p=art%5Ccover.png");
    EXPECT_EQ(back->status(), 200);
    EXPECT_EQ(back->body(), QByteArray("cover bytes"));
    // A well-formed path with no file behind it is 404, unlike the 500 for a path that is refused.
    EXPECT_EQ(call("GET", "/asset?p=art/missing.png")->status(), 404);

    // The listing offers the cover with its time, not the link that leads out.
    const QJsonArray list = QJsonDocument::fromJson(call("GET", "/assets")->body()).array();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject entry = list.first().toObject();
    EXPECT_EQ(entry.value(QStringLiteral("p")).toString(), QStringLiteral("art/cover.png"));
    // 11 is the length in bytes of "cover bytes".
    EXPECT_EQ(entry.value(QStringLiteral("s")).toInteger(), 11);
    EXPECT_EQ(entry.value(QStringLiteral("m")).toInteger(),
              modifiedMs(QDir(art).filePath(QStringLiteral("cover.png"))));
}

// Milliseconds since the epoch of a local moment of 2026.
qint64 msAt(int month, int day) { return QDateTime(QDate(2026, month, day), QTime(12, 0)).toMSecsSinceEpoch(); }

TEST_F(SyncServerTest, AReceivedFileKeepsItsPathAndNeverReplacesANewerOne)
{
    const QString art = QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art"));
    const QString cover = QDir(art).filePath(QStringLiteral("cover.png"));
    writeFile(cover, "mine");
    setModified(cover, msAt(3, 5));

    // Two files of one name in different sub-folders stay apart, listed and served by their path.
    const QByteArray m = QByteArray::number(msAt(3, 1));
    // The time of 1 March is older than that of art/cover.png, yet the upload is taken, since the
    // full path counts and nothing lies at art/sub/cover.png.
    RawCall *up = call("POST", "/asset?p=art%2Fsub%2Fcover.png&m=" + m, "the sub-folder's cover");
    EXPECT_EQ(up->status(), 200);
    EXPECT_EQ(up->body(), QByteArray("ok"));
    const QString sub = QDir(art).filePath(QStringLiteral("sub/cover.png"));
    EXPECT_EQ(readFile(sub), QByteArray("the sub-folder's cover"));
    EXPECT_EQ(modifiedMs(sub), msAt(3, 1)); // the sender's time
    EXPECT_EQ(readFile(cover), QByteArray("mine"));
    EXPECT_EQ(call("GET", "/asset?p=art/sub/cover.png")->body(), QByteArray("the sub-folder's cover"));
    EXPECT_TRUE(call("GET", "/assets")->body().contains(R"("p":"art/sub/cover.png")"));

    // An older file, or one whose age is unknown, never replaces the one here; a newer one does.
    EXPECT_EQ(call("POST", "/asset?p=art/cover.png&m=" + QByteArray::number(msAt(3, 4)), "older")->status(), 409);
    EXPECT_EQ(call("POST", "/asset?p=art/cover.png", "no time")->status(), 409);
    EXPECT_EQ(readFile(cover), QByteArray("mine"));
    EXPECT_EQ(call("POST", "/asset?p=art/cover.png&m=" + QByteArray::number(msAt(3, 6)), "newer")->status(), 200);
    EXPECT_EQ(readFile(cover), QByteArray("newer"));

    // A new folder is made when missing; a name with blanks and "+" travels encoded.
    EXPECT_EQ(call("POST", "/asset?p=recipes/soup+%2B+bread.jpg", "soup")->status(), 200);
    EXPECT_EQ(readFile(QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("recipes/soup + bread.jpg"))),
              QByteArray("soup"));
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(art).entryList(QDir::Files), QStringList{QStringLiteral("cover.png")});
    EXPECT_EQ(QDir(art).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("cover.png"), QStringLiteral("sub")}));
}

TEST_F(SyncServerTest, ABodyOver512MiBIs413AndNothingIsWritten)
{
    // Written by hand because the header has to announce one byte more than the limit while only a
    // few bytes are sent. The 413 must come from Content-Length alone; a server waiting for the
    // whole body would not answer.
    const QByteArray head = "POST /asset?p=art/big.bin HTTP/1.1\r\nx-sync-code: " + code() +
                            "\r\nContent-Length: " + QByteArray::number(LanHttpServer::kMaxBody + 1) + "\r\n\r\n";
    RawCall big(port, head + "some of it");
    EXPECT_EQ(big.status(), 413);
    EXPECT_FALSE(QFileInfo::exists(QDir(deviceData(QStringLiteral("A"))).filePath(QStringLiteral("art/big.bin"))));
}

TEST_F(SyncServerTest, PullAndPushCarryTheDocumentAndKeepThisDevicesPairing)
{
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('Here')")); });
    test::storeText(sync_settings::kHost, QStringLiteral("10.0.0.9"));
    const QByteArray myCode = code();

    RawCall *pull = call("GET", "/pull");
    EXPECT_EQ(pull->status(), 200);
    const QJsonObject tables = tablesOf(pull->body());
    ASSERT_EQ(tables.value(QStringLiteral("todos")).toArray().size(), 1);
    for (const QJsonValue &row : tables.value(QStringLiteral("settings")).toArray()) // the code never travels
        EXPECT_FALSE(row.toObject().value(QStringLiteral("key")).toString().startsWith(QStringLiteral("sync_code")));
    EXPECT_TRUE(setting(QStringLiteral("sync_last"))->endsWith(QStringLiteral("|served a pull")));

    // The other device's document, with its own pairing settings.
    QJsonObject other;
    other[QStringLiteral("todos")] =
        QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                               {QStringLiteral("title"), QStringLiteral("There")},
                               {QStringLiteral("uid"), QStringLiteral("t1")},
                               {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01")}}};
    other[QStringLiteral("settings")] =
        QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("sync_host")},
                               {QStringLiteral("value"), QStringLiteral("10.0.0.1")},
                               {QStringLiteral("updatedAt"), QStringLiteral("2030-01-01")}},
                   QJsonObject{{QStringLiteral("key"), QStringLiteral("sync_code")},
                               {QStringLiteral("value"), QStringLiteral("111111")},
                               {QStringLiteral("updatedAt"), QStringLiteral("2030-01-01")}}};
    RawCall *push = call("POST", "/push", text(other));
    EXPECT_EQ(push->status(), 200);
    EXPECT_EQ(push->body(), QByteArray("1"));
    EXPECT_EQ(rows(QStringLiteral("todos")).value(0).value(QStringLiteral("title")).toString(),
              QStringLiteral("There"));
    EXPECT_EQ(setting(QStringLiteral("sync_host")), QStringLiteral("10.0.0.9"));
    EXPECT_FALSE(setting(QStringLiteral("sync_code")).has_value());
    EXPECT_EQ(code(), myCode);
    EXPECT_EQ(call("GET", "/info")->status(), 200); // the running server still takes its code
    // The one file is the snapshot taken before the push changed the data.
    EXPECT_EQ(QDir(BackupService::snapshotDir()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(setting(QStringLiteral("sync_last"))->endsWith(QStringLiteral("|received a push")));
}

TEST_F(SyncServerTest, FailingStepsAre500WithTheirTextAndAPushWithoutSnapshotChangesNothing)
{
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('Kept')")); });
    // A file where the snapshot folder belongs: the push is refused before anything changes.
    writeFile(BackupService::snapshotDir(), "in the way");
    RawCall *push = call("POST", "/push", text(QJsonObject{{QStringLiteral("todos"), QJsonArray()}}));
    EXPECT_EQ(push->status(), 500);
    EXPECT_TRUE(push->body().startsWith("Could not save a pre-sync snapshot: "));
    EXPECT_EQ(count(QStringLiteral("todos")), 1);
    // Must go before the next push, which could otherwise fail at the snapshot with 500 instead of
    // showing the 400 for its document.
    QFile::remove(BackupService::snapshotDir());

    // A document refused whole is the sender's fault: 400 with the refusal.
    RawCall *notJson = call("POST", "/merge", "not json");
    EXPECT_EQ(notJson->status(), 400);
    EXPECT_FALSE(notJson->body().isEmpty());
    // A refused merge has to give up its busy mark, or the next merge would be answered with 429.
    EXPECT_FALSE(sync().serverBusy());
    // The bytes FF and FE never occur in UTF-8, and C3 in the next line starts a two-byte
    // character that the quote cuts short. Such text is refused, not stored with replacement
    // characters.
    EXPECT_EQ(call("POST", "/push", "{\"tables\":{\"todos\":[{\"title\":\"\xff\xfe\"}]}}")->status(), 400);
    EXPECT_EQ(call("POST", "/merge", "{\"tables\":{\"todos\":[{\"title\":\"\xc3\"}]}}")->status(), 400);
    EXPECT_EQ(rows(QStringLiteral("todos")).value(0).value(QStringLiteral("title")).toString(), QStringLiteral("Kept"));
}

TEST_F(SyncServerTest, AMalformedDocumentIs400AndChangesNothing)
{
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('Kept')")); });
    const auto before = rows(QStringLiteral("notes"));
    for (const QByteArray route : {"/merge", "/push"}) {
        RawCall *c = call("POST", route, R"({"tables":{"todos":[],"notes":{}}})");
        EXPECT_EQ(c->status(), 400) << route.constData();
        const QByteArray refusal =
            route == "/push" ? QByteArray("Not a VeXo Portal export file") : QByteArray("Not a VeXo Portal export");
        EXPECT_EQ(c->body(), refusal + R"(: "notes" is not a list of records.)") << route.constData();
    }
    EXPECT_EQ(rows(QStringLiteral("notes")), before);
    EXPECT_EQ(count(QStringLiteral("sync_guard")), 0);
    EXPECT_FALSE(sync().serverBusy());
}

// A peer's merge names here what it wrote; from a device in step it announces no change of data,
// only this device's record of the sync.
TEST_F(SyncServerTest, APeersMergeNamesWhatItWroteHere)
{
    Todo todo;
    todo.title = QStringLiteral("Shared");
    blockOn(ops::saveTodo(store(), todo));
    // Exported from this very device, so sending it back stands for a peer that holds the same
    // data.
    const QByteArray same = blockOn(BackupService::exportString());
    // Made after the save, so that only notices caused by the merge are collected.
    ChangeNotices inStep(store());
    EXPECT_EQ(call("POST", "/merge", same)->status(), 200);
    EXPECT_EQ(inStep.named, QList<QStringList>{{sync_settings::kLast.change()}});

    QJsonObject tables = tablesOf(same);
    QJsonArray todos = tables.value(QStringLiteral("todos")).toArray();
    QJsonObject row = todos.at(0).toObject();
    row[QStringLiteral("title")] = QStringLiteral("Edited there");
    // An hour ahead of now, so the peer's row is newer than the one saved a moment ago and wins
    // the merge.
    row[QStringLiteral("updatedAt")] =
        QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Qt's JSON objects and arrays are values: toArray() and toObject() gave copies, so the
    // changed row has to be put back into the array and the array back into the tables.
    todos[0] = row;
    tables[QStringLiteral("todos")] = todos;
    ChangeNotices edited(store());
    EXPECT_EQ(call("POST", "/merge", text(tables))->status(), 200);
    EXPECT_EQ(edited.named, (QList<QStringList>{{QStringLiteral("todos")}, {sync_settings::kLast.change()}}));
}

TEST_F(SyncServerTest, ASecondMergeWhileOneRunsIs429)
{
    // Hold the store, so the first merge waits inside.
    QSemaphore hold;
    // The semaphore starts at zero, so acquire() blocks this job, and with it the store, until the
    // release below.
    auto blocked = store().run([&hold](Sql &) { hold.acquire(); });
    const QByteArray doc = text(QJsonObject{{QStringLiteral("todos"), QJsonArray()}});
    RawCall *first = call("POST", "/merge", doc);
    // The second request may go out only when the first has taken the busy mark; otherwise it
    // could get in first and the 429 would fall on the wrong call.
    ASSERT_TRUE(spinUntil([this] { return sync().serverBusy(); }));
    RawCall *second = call("POST", "/merge", doc);
    // This answer arrives while the store is still held, so the busy check needs no access to the
    // store.
    EXPECT_EQ(second->status(), 429);
    EXPECT_EQ(second->body(), QByteArray("sync already in progress"));
    EXPECT_FALSE(first->done());
    hold.release();
    EXPECT_EQ(first->status(), 200);
    EXPECT_FALSE(tablesOf(first->body()).isEmpty());
    // The job refers to the local semaphore and must be over before the test returns.
    blocked.waitForFinished();
    EXPECT_EQ(call("POST", "/merge", doc)->status(), 200);
    EXPECT_TRUE(setting(QStringLiteral("sync_last"))->endsWith(QStringLiteral("|merged (they started it)")));
}

TEST_F(SyncServerTest, WrongCodesFromAnyAddressesMakeEveryCodeWaitLongerEachTime)
{
    auto clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // The timers run on the fixed clock, so advance() moves both, and the waits below can be
    // checked to the millisecond.
    auto timers = std::make_shared<ManualTimers>(clock);
    TimerSource::set(timers);
    const auto wrongFrom = [this](int n) {
        return RawCall(port, httpRequest("GET", "/info", "000000"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("127.0.2.%1").arg(n))
            .status();
    };
    const GuessBackoff &backoff = SyncServiceProbe::backoff();

    // Requests without a code guess nothing; a handful of wrong codes, each from another
    // address, costs nothing.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RawCall(port, httpRequest("GET", "/info", QByteArray()), QStringLiteral("127.0.0.1"),
                          QStringLiteral("127.0.2.%1").arg(100 + i))
                      .status(),
                  403);
    EXPECT_EQ(backoff.failures(), 0);
    for (int i = 1; i <= GuessBackoff::kFreeFailures; ++i)
        EXPECT_EQ(wrongFrom(i), 403);
    // This shows that the free failures cost nothing, and it also makes the address of call() a
    // paired one, which the loop below relies on.
    EXPECT_EQ(call("GET", "/info")->status(), 200);
    EXPECT_TRUE(sync().codeRefusal.text().isEmpty());

    // The next one makes every code from an address not yet paired wait: 1 s, then 2 s, then
    // 4 s, whoever asks meanwhile; the paired device (here, the one that asked with the right
    // code above) is answered all along.
    int round = 0;
    for (const qint64 waitMs : {1000, 2000, 4000}) {
        const QString newcomer = QStringLiteral("127.0.2.%1").arg(50 + round++);
        const auto rightFromNewcomer = [&] {
            return RawCall(port, httpRequest("GET", "/info", code()), QStringLiteral("127.0.0.1"), newcomer).status();
        };
        // Sent after the former wait has run out, so it is checked, counted as one more failure,
        // and starts the next, doubled wait.
        EXPECT_EQ(wrongFrom(20), 403);
        const int counted = backoff.failures();
        EXPECT_EQ(sync().codeRefusal.text(),
                  SyncService::codeRefusalLine(clock->now().addMSecs(waitMs), QStringLiteral("127.0.2.20")));
        EXPECT_EQ(rightFromNewcomer(), 403) << "the right code from a new address waits too";
        EXPECT_EQ(call("GET", "/info")->status(), 200) << "the paired device does not wait";
        EXPECT_EQ(wrongFrom(21), 403);
        EXPECT_EQ(backoff.failures(), counted) << "a code refused unchecked counts for nothing";
        // One millisecond short of the end is still a refusal, and the next one ends the wait, so
        // the bound is exact.
        timers->advance(waitMs - 1);
        EXPECT_EQ(rightFromNewcomer(), 403);
        timers->advance(1);
        EXPECT_TRUE(sync().codeRefusal.text().isEmpty());
        EXPECT_EQ(rightFromNewcomer(), 200) << waitMs;
    }
    // A right code does not lower the count (a paired device asks every few seconds); a day
    // without a wrong code does.
    EXPECT_EQ(wrongFrom(22), 403);
    // The fourth failure beyond the free ones follows the waits of 1, 2 and 4 s with one of 8 s,
    // which runs out here.
    timers->advance(8000);
    timers->advance(GuessBackoff::kQuietSecs * 1000);
    for (int i = 1; i <= GuessBackoff::kFreeFailures; ++i)
        EXPECT_EQ(wrongFrom(30 + i), 403);
    EXPECT_EQ(call("GET", "/info")->status(), 200);
}

TEST_F(SyncServerTest, StartTwiceKeepsOneServerAndStopSaysOff)
{
    EXPECT_EQ(sync().status.text(), QStringLiteral("running at %1:%2").arg(SyncService::localIp()).arg(port));
    blockOn(sync().start());
    EXPECT_TRUE(sync().isRunning());
    // Another copy on the same address and port cannot start.
    PeerProcess second;
    EXPECT_FALSE(second.start(deviceBase(QStringLiteral("B")), QStringLiteral("127.0.0.1"), port, "123456"));
    EXPECT_EQ(second.statusLine,
              QStringLiteral("failed: port %1 is already in use \u2014 is another copy of VeXo Portal still running?")
                  .arg(port));
    sync().stop();
    EXPECT_EQ(sync().status.text(), QStringLiteral("off"));
    EXPECT_FALSE(sync().isRunning());
    // Status 0 means that no HTTP answer came at all, unlike a 403 from a running server.
    EXPECT_EQ(RawCall(port, httpRequest("GET", "/info", code())).status(), 0);
}

} // namespace
