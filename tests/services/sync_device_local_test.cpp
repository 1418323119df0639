// What stays this device's own through imports, restores and merges: no document steers its
// settings, a restore or an import is not undone by sync (sync pauses until a push or until it
// is turned on again), and a pairing holds without a system keyring.
#include "sync_test_support.h"

#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/finance_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/folder_sync.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"
#include "support/backup_service_probe.h"

#include <QRegularExpression>

using namespace vexo;
using namespace vexo::test;

namespace {

const QString kPeer = QStringLiteral("127.0.0.2");
const QString kPeerCode = QStringLiteral("222222");

bool isMerged(const std::optional<QString> &message)
{
    return message && message->startsWith(QStringLiteral("Merged \u2014 "));
}

class DeviceLocalTest : public SyncTest {
protected:
    // As the next start of this program: the store and the sync service afresh.
    void restart()
    {
        SyncServiceProbe::reset();
        SyncServiceProbe::setEndpoint(QHostAddress(QStringLiteral("127.0.0.1")), port);
        reopen();
    }
    void pair(const QString &host)
    {
        test::storeText(sync_settings::kHost, host);
        blockOn(SyncService::setClientCode(kPeerCode));
        test::storeText(sync_settings::kAuto, QStringLiteral("1"));
    }
    QString writeJson(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_tmp->path()).filePath(name);
        writeFile(path, bytes);
        return path;
    }
    QString folder(const QString &name)
    {
        const QString path = QDir(m_tmp->path()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    QString uidOf(const QString &table, qint64 id)
    {
        return sql([table, id](Sql &s) {
            return s.scalar(QStringLiteral("SELECT uid FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id})
                .toString();
        });
    }
    static qint64 filesIn(const QString &path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size();
    }
};

// ---- no document steers this device ----

TEST_F(DeviceLocalTest, AnImportedFileNeverSteersThisDevice)
{
    FakePeer named(port); // the host the file names
    ASSERT_TRUE(named.listening);
    named.on("POST /merge", 200, text(QJsonObject{}));
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    const QString mine = folder(QStringLiteral("my-backups"));
    test::storeText(sync_keys::kBackupDir, mine);
    pair(QStringLiteral("127.0.0.3")); // this device's own peer: nothing listens there

    const QStringList steering = {
        QStringLiteral("sync_host"),      QStringLiteral("backup_dir"),      QStringLiteral("sync_server_on"),
        QStringLiteral("sync_auto"),      QStringLiteral("sync_live"),       QStringLiteral("backup_freq"),
        QStringLiteral("flutter_path"),   QStringLiteral("folder_sync_dir"), QStringLiteral("folder_sync_auto"),
        QStringLiteral("game_scan_dirs"), QStringLiteral("films_tmdb_base"), QStringLiteral("money_hidden"),
    };
    QHash<QString, std::optional<QString>> before;
    QJsonArray settings;
    for (const QString &key : steering) {
        before.insert(key, setting(key));
        const QString value = key == QLatin1String("sync_host")        ? kPeer
                              : key.endsWith(QLatin1String("_dir"))    ? elsewhere
                              : key.endsWith(QLatin1String("_base"))   ? QStringLiteral("http://127.0.0.2:%1").arg(port)
                              : key == QLatin1String("flutter_path")   ? QStringLiteral("/tmp/not-flutter")
                              : key == QLatin1String("backup_freq")    ? QStringLiteral("launch")
                              : key == QLatin1String("game_scan_dirs") ? elsewhere
                                                                       : QStringLiteral("1");
        settings.append(QJsonObject{{QStringLiteral("key"), key},
                                    {QStringLiteral("value"), value},
                                    {QStringLiteral("updatedAt"), QStringLiteral("2030-01-01T00:00:00.000")}});
    }
    settings.append(QJsonObject{{QStringLiteral("key"), QStringLiteral("currency")},
                                {QStringLiteral("value"), QStringLiteral("EUR")}});
    const QString file =
        writeJson(QStringLiteral("crafted.json"), text(QJsonObject{{QStringLiteral("settings"), settings}}));

    blockOn(BackupService::importJson(file));
    restart();
    for (const QString &key : steering)
        EXPECT_EQ(setting(key), before.value(key)) << key.toStdString();
    EXPECT_FALSE(setting(QStringLiteral("sync_server_on")).has_value());   // so the start opens no server
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("EUR")); // the data comes in

    // What a start does with its settings reaches this device's places only.
    blockOn(sync_pause::resume());
    EXPECT_FALSE(isMerged(blockOn(sync().autoSyncIfEnabled())));
    blockOn(FolderSync::instance().autoSyncIfEnabled());
    EXPECT_TRUE(blockOn(BackupService::runIfDue(false)).has_value());
    BackupServiceProbe::waitForPruning();
    EXPECT_TRUE(named.requests.isEmpty());
    EXPECT_EQ(filesIn(elsewhere), 0);
    EXPECT_EQ(filesIn(mine), 1);
}

// ---- a restore or an import is not undone by sync ----

TEST_F(DeviceLocalTest, ARestoredNoteSurvivesAutomaticSyncAndReachesTheOtherDeviceOnPush)
{
    QDir().mkpath(deviceBase(QStringLiteral("B")));
    test::storeText(sync_keys::kBackupDir, folder(QStringLiteral("backups")));
    pair(kPeer);
    Note note;
    note.text = QStringLiteral("Keep me");
    const qint64 id = blockOn(ops::saveNote(store(), note));
    const QString uid = uidOf(QStringLiteral("notes"), id);
    PeerProcess peer;
    ASSERT_TRUE(peer.start(deviceBase(QStringLiteral("B")), kPeer, port, kPeerCode)) << peer.statusLine.toStdString();
    ASSERT_TRUE(isMerged(blockOn(sync().merge(kPeer, kPeerCode))));
    const std::optional<QString> backup = blockOn(BackupService::runIfDue(true));
    ASSERT_TRUE(backup);
    BackupServiceProbe::waitForPruning();

    // Deleted here and, by a merge, there.
    blockOn(ops::deleteNote(store(), id));
    ASSERT_TRUE(isMerged(blockOn(sync().merge(kPeer, kPeerCode))));
    ASSERT_FALSE(rowByUid(QStringLiteral("notes"), uid));

    blockOn(BackupService::restoreFrom(*backup));
    restart();
    ASSERT_TRUE(rowByUid(QStringLiteral("notes"), uid));
    EXPECT_EQ(blockOn(sync_pause::reason()), QStringLiteral("restore"));

    // Automatic, live and manual merges all wait; the other device's deletion would win them.
    EXPECT_EQ(blockOn(sync().autoSyncIfEnabled()), std::nullopt);
    blockOn(SyncServiceProbe::pollRemote());
    blockOn(SyncServiceProbe::liveMerge(QStringLiteral("2030-01-01T00:00:00.000")));
    EXPECT_TRUE(blockOn(sync().merge(kPeer, kPeerCode)).startsWith(QStringLiteral("Sync is paused")));
    EXPECT_TRUE(rowByUid(QStringLiteral("notes"), uid));

    EXPECT_TRUE(blockOn(sync().push(kPeer, kPeerCode)).startsWith(QStringLiteral("Pushed \u2014 ")));
    EXPECT_FALSE(blockOn(sync_pause::isPaused()));
    EXPECT_TRUE(isMerged(blockOn(sync().autoSyncIfEnabled())));
    EXPECT_TRUE(rowByUid(QStringLiteral("notes"), uid));
    peer.stop();
    useDevice(QStringLiteral("B"));
    ASSERT_TRUE(rowByUid(QStringLiteral("notes"), uid));
    EXPECT_EQ(rowByUid(QStringLiteral("notes"), uid)->value(QStringLiteral("text")), QStringLiteral("Keep me"));
}

TEST_F(DeviceLocalTest, AfterAnImportNothingMergesUntilAPushOrSyncIsTurnedOnAgain)
{
    FakePeer peer(port);
    ASSERT_TRUE(peer.listening);
    peer.on("POST /merge", 200, text(QJsonObject{}));
    peer.on("GET /assets", 200, "[]");
    peer.on("GET /info", 200, R"({"rev":"2030-01-01T00:00:00.000"})");
    peer.on("POST /push", 200, "0", "text/plain; charset=utf-8");
    pair(kPeer);
    // Another installation's exchange file waits in the shared folder.
    const QString shared = folder(QStringLiteral("shared"));
    const QJsonObject theirs{{QStringLiteral("uid"), QStringLiteral("theirs")},
                             {QStringLiteral("title"), QStringLiteral("From the folder")},
                             {QStringLiteral("updatedAt"), QStringLiteral("2026-06-01")}};
    writeFile(QDir(shared).filePath(QStringLiteral("vexo-sync-other.json")),
              text(QJsonObject{{QStringLiteral("todos"), QJsonArray{theirs}}}));
    blockOn(FolderSync::instance().setFolder(shared));
    blockOn(FolderSync::instance().setAutoSync(true));

    // An import that fails leaves sync as it was.
    EXPECT_FALSE(errorOf(BackupService::importJson(writeJson(QStringLiteral("bad.json"), R"({"tables":{"notes":{}}})")))
                     .isEmpty());
    EXPECT_FALSE(blockOn(sync_pause::isPaused()));

    blockOn(BackupService::importJson(writeJson(QStringLiteral("good.json"), blockOn(BackupService::exportString()))));
    EXPECT_EQ(blockOn(sync_pause::reason()), QStringLiteral("import"));
    EXPECT_EQ(blockOn(sync().autoSyncIfEnabled()), std::nullopt);
    blockOn(SyncServiceProbe::pollRemote());
    blockOn(SyncServiceProbe::liveMerge());
    EXPECT_TRUE(peer.requests.isEmpty());
    blockOn(FolderSync::instance().autoSyncIfEnabled());
    EXPECT_EQ(blockOn(FolderSync::instance().syncNow()), FolderSync::pausedStatus());
    EXPECT_FALSE(rowByUid(QStringLiteral("todos"), QStringLiteral("theirs")));
    EXPECT_EQ(filesIn(shared), 1); // nothing published either
    // The other device's merges are turned away.
    startServer();
    RawCall turnedAway(port, httpRequest("POST", "/merge", code(), text(QJsonObject{})));
    EXPECT_EQ(turnedAway.status(), 409);

    // Turning sync on again (the card asks first) lets it merge again.
    blockOn(sync_pause::resume());
    EXPECT_TRUE(isMerged(blockOn(sync().autoSyncIfEnabled())));
    EXPECT_EQ(peer.count("POST /merge"), 1);
    EXPECT_TRUE(blockOn(FolderSync::instance().syncNow()).startsWith(QStringLiteral("synced with 1 device")));
    EXPECT_TRUE(rowByUid(QStringLiteral("todos"), QStringLiteral("theirs")));

    // A push ends a pause too.
    blockOn(sync_pause::pause(sync_pause::Reason::import));
    EXPECT_TRUE(blockOn(sync().push(kPeer, kPeerCode)).startsWith(QStringLiteral("Pushed \u2014 ")));
    EXPECT_FALSE(blockOn(sync_pause::isPaused()));
}

// ---- a restore is this device's data with this device's identity ----

// A backup that another installation made, restored here: its rows and files come in, every
// setting of this device's own keeps its value or its absence, and the backup's own are left
// out; folder sync then goes on as this device and merges the other's file instead of taking
// its name and writing over it.
TEST_F(DeviceLocalTest, ARestoreOfAnotherInstallationsBackupKeepsThisDevicesIdentity)
{
    const QString shared = folder(QStringLiteral("shared"));
    const QStringList own = {QStringLiteral("folder_sync_device"), QStringLiteral("sync_host"),
                             QStringLiteral("backup_dir"),         QStringLiteral("sync_live"),
                             QStringLiteral("folder_sync_dir"),    QStringLiteral("theme_mode"),
                             QStringLiteral("flutter_path"),       QStringLiteral("money_hidden")};
    useDevice(QStringLiteral("B"));
    for (const QString &key : own)
        test::storeText(key, QStringLiteral("b-") + key);
    test::storeText(sync_keys::kFolderSyncDevice, QStringLiteral("linux-bbb"));
    test::storeText(sync_keys::kBackupDir, folder(QStringLiteral("b-backups")));
    test::storeText(sync_keys::kFolderSyncDir, shared);
    test::storeText(fin::kCurrency, QStringLiteral("EUR"));
    Todo todo;
    todo.title = QStringLiteral("Made on B");
    const QString fromB = uidOf(QStringLiteral("todos"), blockOn(ops::saveTodo(store(), todo)));
    ASSERT_EQ(blockOn(FolderSync::instance().syncNow()),
              QStringLiteral("published \u2014 no other device has written here yet"));
    const QString bFile = QDir(shared).filePath(QStringLiteral("vexo-sync-linux-bbb.json"));
    const QByteArray published = readFile(bFile);
    const std::optional<QString> backup = blockOn(BackupService::runIfDue(true));
    ASSERT_TRUE(backup);
    BackupServiceProbe::waitForPruning();
    EXPECT_TRUE(QFileInfo(*backup).fileName().endsWith(QStringLiteral("-linux-bbb"))); // says whose it is

    useDevice(QStringLiteral("A"));
    test::storeText(sync_keys::kFolderSyncDevice, QStringLiteral("linux-aaa"));
    test::storeText(sync_settings::kHost, kPeer);
    test::storeText(sync_keys::kBackupDir, folder(QStringLiteral("a-backups")));
    test::storeText(sync_keys::kFolderSyncDir, shared);
    blockOn(SyncService::setClientCode(kPeerCode));
    QHash<QString, std::optional<QString>> before;
    for (const QString &key : own)
        before.insert(key, setting(key));

    blockOn(BackupService::restoreFrom(*backup));
    restart();
    for (const QString &key : own)
        EXPECT_EQ(setting(key), before.value(key)) << key.toStdString();
    EXPECT_EQ(blockOn(SyncService::clientCode()), kPeerCode);
    EXPECT_TRUE(rowByUid(QStringLiteral("todos"), fromB)); // the data comes in
    EXPECT_EQ(setting(QStringLiteral("currency")), QStringLiteral("EUR"));

    blockOn(sync_pause::resume()); // the card's "turn sync on again"
    EXPECT_EQ(blockOn(FolderSync::instance().syncNow()), QStringLiteral("synced with 1 device"));
    EXPECT_EQ(readFile(bFile), published);
    EXPECT_TRUE(QFileInfo::exists(QDir(shared).filePath(QStringLiteral("vexo-sync-linux-aaa.json"))));
}

// A restore on A after a project's document and cover changed on both devices since the backup:
// a push puts the backup's rows and files on B (the message counts them), and the next merge
// does not bring B's copies back.
TEST_F(DeviceLocalTest, ARestoreReachesTheOtherDeviceWholeOnPush)
{
    QDir().mkpath(deviceBase(QStringLiteral("B")));
    test::storeText(sync_keys::kBackupDir, folder(QStringLiteral("backups")));
    pair(kPeer);
    Project project;
    project.name = QStringLiteral("Apollo");
    project.id = blockOn(ops::saveProject(store(), project));
    const QString projectUid = uidOf(QStringLiteral("projects"), *project.id);
    const QString doc = QStringLiteral("files/apollo/spec.txt");
    const QString cover = QStringLiteral("art/apollo.png");
    const auto put = [&](const QString &device, const QString &path, const QByteArray &bytes, qint64 agoSecs) {
        const QString file = QDir(deviceData(device)).filePath(path);
        writeFile(file, bytes);
        setModified(file, QDateTime::currentMSecsSinceEpoch() - agoSecs * 1000);
    };
    put(QStringLiteral("A"), doc, "spec as backed up", 600);
    put(QStringLiteral("A"), cover, "cover as backed up", 600);
    PeerProcess peer;
    ASSERT_TRUE(peer.start(deviceBase(QStringLiteral("B")), kPeer, port, kPeerCode)) << peer.statusLine.toStdString();
    ASSERT_TRUE(isMerged(blockOn(sync().merge(kPeer, kPeerCode))));
    const std::optional<QString> backup = blockOn(BackupService::runIfDue(true));
    ASSERT_TRUE(backup);
    BackupServiceProbe::waitForPruning();

    // Both devices change the document and the cover after the backup, B last.
    project.name = QStringLiteral("Apollo, renamed");
    blockOn(ops::saveProject(store(), project));
    ASSERT_TRUE(isMerged(blockOn(sync().merge(kPeer, kPeerCode))));
    put(QStringLiteral("A"), doc, "spec edited on A", 300);
    put(QStringLiteral("A"), cover, "cover edited on A", 300);
    put(QStringLiteral("B"), doc, "spec edited on B!", 200);
    put(QStringLiteral("B"), cover, "cover edited on B!", 200);

    blockOn(BackupService::restoreFrom(*backup));
    restart();
    const QString pushed = blockOn(sync().push(kPeer, kPeerCode));
    EXPECT_TRUE(pushed.startsWith(QStringLiteral("Pushed \u2014 other device updated ("))) << pushed.toStdString();
    EXPECT_TRUE(pushed.endsWith(QStringLiteral(" rows + 2 files)."))) << pushed.toStdString();
    ASSERT_TRUE(isMerged(blockOn(sync().merge(kPeer, kPeerCode))));
    for (const QString &device : {QStringLiteral("A"), QStringLiteral("B")}) {
        EXPECT_EQ(readFile(QDir(deviceData(device)).filePath(doc)), "spec as backed up") << device.toStdString();
        EXPECT_EQ(readFile(QDir(deviceData(device)).filePath(cover)), "cover as backed up") << device.toStdString();
    }
    peer.stop();
    useDevice(QStringLiteral("B"));
    ASSERT_TRUE(rowByUid(QStringLiteral("projects"), projectUid));
    EXPECT_EQ(rowByUid(QStringLiteral("projects"), projectUid)->value(QStringLiteral("name")),
              QStringLiteral("Apollo"));
}

// ---- a pairing without a system keyring ----

TEST_F(DeviceLocalTest, WithoutAKeyringTwoStoresPairAndMergeAutomatically)
{
    secrets->available = false;
    PeerProcess peer;
    ASSERT_TRUE(peer.start(deviceBase(QStringLiteral("B")), kPeer, port, kPeerCode)) << peer.statusLine.toStdString();
    const QString mine = blockOn(sync().pairingCode());
    EXPECT_TRUE(blockOn(SyncService::setClientCode(kPeerCode))); // kept in the data folder
    test::storeText(sync_settings::kHost, kPeer);
    test::storeText(sync_settings::kAuto, QStringLiteral("1"));
    Todo todo;
    todo.title = QStringLiteral("Made on A");
    const QString todoUid = uidOf(QStringLiteral("todos"), blockOn(ops::saveTodo(store(), todo)));

    // Device-local rows that no document carries.
    EXPECT_EQ(setting(QStringLiteral("sync_code")), mine);
    EXPECT_EQ(setting(QStringLiteral("sync_code_client")), kPeerCode);
    const QByteArray doc = blockOn(BackupService::exportString());
    EXPECT_FALSE(doc.contains(mine.toUtf8()));
    EXPECT_FALSE(doc.contains(kPeerCode.toUtf8()));

    restart();
    EXPECT_EQ(blockOn(sync().pairingCode()), mine);
    EXPECT_EQ(blockOn(SyncService::clientCode()), kPeerCode);
    EXPECT_TRUE(isMerged(blockOn(sync().autoSyncIfEnabled())));
    startServer(); // the other device reaches this one with the code it was shown
    EXPECT_EQ(RawCall(port, httpRequest("GET", "/info", mine.toUtf8())).status(), 200);
    // A code cleared in the card is gone from the data folder too.
    blockOn(SyncService::setClientCode(QString()));
    EXPECT_FALSE(setting(QStringLiteral("sync_code_client")).has_value());
    EXPECT_EQ(blockOn(SyncService::clientCode()), QString());

    peer.stop();
    useDevice(QStringLiteral("B"));
    EXPECT_TRUE(rowByUid(QStringLiteral("todos"), todoUid));
}

} // namespace
