/*
 * Runs FolderSync as several devices that take turns on one shared directory, checking the status
 * text that syncNow returns against the files and rows left behind. The fixture creates that
 * directory for a test, and device() selects a device, seeds it with a to-do and points it at the
 * directory. A sync writes the current device's own exchange file and merges those of the others,
 * so the order in which devices sync decides what each one can see. Tests also place damaged or
 * misnamed entries there by hand to fix what is counted, ignored or reported as failure.
 */
#include "services/folder_sync.h"
#include "services/sync_keys.h"
#include "support/change_notices.h"
#include "sync_fixture.h"

#include <QFile>

// Readable failures: gtest finds this by the argument's namespace (QString has none).
[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vexo {

// Forwards to FolderSync's own path builder, so the tests look for a device's file exactly where
// the sync puts it.
struct FolderSyncProbe {
    static QString fileFor(const QString &folder, const QString &id) { return FolderSync::_fileFor(folder, id); }
};

} // namespace vexo

using namespace vexo;
using namespace vexo::test;

class FolderSyncTest : public TwoDeviceTest {
protected:
    void SetUp() override
    {
        // Must run first, because the next line already uses m_tmp from the base class.
        TwoDeviceTest::SetUp();
        m_shared = QDir(m_tmp->path()).filePath(QStringLiteral("shared"));
        QDir().mkpath(m_shared);
    }

    // Switches to `device`, gives it a to-do of its own and points it at the shared folder.
    void device(const QString &name)
    {
        // Has to precede the insert and setFolder, so that both land on the named device. Each
        // call adds another row, which is why a test returning to an earlier device calls
        // useDevice alone.
        useDevice(name);
        sql([name](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO todos (title) VALUES (?)"), {QStringLiteral("From ") + name});
        });
        blockOn(FolderSync::instance().setFolder(m_shared));
    }
    QString syncNow() { return blockOn(FolderSync::instance().syncNow()); }
    QStringList sharedFiles() const
    {
        // Directories and hidden entries are listed too, so a stray leftover of either kind would
        // upset the tests' counts.
        return QDir(m_shared).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    bool hasTodo(const QString &title)
    {
        return sql([title](Sql &s) {
            return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE title = ?"), {title}).toLongLong() > 0;
        });
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(QDir(m_shared).filePath(name));
        // A failed assertion here leaves only this helper, not the calling test. On success the
        // file is closed when f goes out of scope, so the bytes are on disk before the next sync.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString m_shared;
};

TEST_F(FolderSyncTest, DevicesPublishAndMergeThroughTheFolder)
{
    device(QStringLiteral("A"));
    // Planted so that the published file can be searched for its value below.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES ('tmdb_key', 'secret-123')")); });
    EXPECT_EQ(syncNow(), QStringLiteral("published \u2014 no other device has written here yet"));
    EXPECT_EQ(FolderSync::instance().status.text(),
              QStringLiteral("published \u2014 no other device has written here yet"));
    const QString idA = blockOn(FolderSync::instance().deviceId());
    EXPECT_TRUE(idA.startsWith(QLatin1String("linux-")));
    ASSERT_EQ(sharedFiles(), QStringList{QStringLiteral("vexo-sync-%1.json").arg(idA)});
    const QByteArray published = [&] {
        QFile f(FolderSyncProbe::fileFor(m_shared, idA));
        // A file that cannot be opened gives empty bytes; the "From A" check then fails, so the
        // absence of the secret cannot pass by itself.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(published.contains("From A"));
    EXPECT_FALSE(published.contains("secret-123"));
    EXPECT_TRUE(setting(sync_keys::kFolderSyncLast.name()).has_value());

    device(QStringLiteral("B"));
    const QString idB = blockOn(FolderSync::instance().deviceId());
    EXPECT_NE(idA, idB);
    EXPECT_EQ(syncNow(), QStringLiteral("synced with 1 device"));
    EXPECT_TRUE(hasTodo(QStringLiteral("From A")));
    EXPECT_EQ(blockOn(FolderSync::instance().deviceId()), idB); // A's settings never replace it
    EXPECT_EQ(sharedFiles().size(), 2);

    device(QStringLiteral("C"));
    // Junk beside the exchange files: only a damaged exchange file is counted, as unreadable.
    write(QStringLiteral("vexo-sync-junk.json"), "{ not json");
    write(QStringLiteral("vexo-sync-half.json.tmp"), "{");
    // None of these other entries is counted: one ends in .tmp, one lacks the vexo-sync- prefix,
    // one is a directory and one lies a level down. That leaves A and B as 2 devices and the junk
    // file as 1 unreadable.
    write(QStringLiteral("notes.json"), "{}");
    QDir(m_shared).mkpath(QStringLiteral("vexo-sync-folder.json"));
    QDir(m_shared).mkpath(QStringLiteral("sub"));
    QFile::copy(FolderSyncProbe::fileFor(m_shared, idA),
                QDir(m_shared).filePath(QStringLiteral("sub/vexo-sync-x.json")));
    EXPECT_EQ(syncNow(), QStringLiteral("synced with 2 devices \u2014 1 file could not be read"));
    EXPECT_TRUE(hasTodo(QStringLiteral("From A")));
    EXPECT_TRUE(hasTodo(QStringLiteral("From B")));

    // Back on A: B and C arrive; nothing is left half written.
    useDevice(QStringLiteral("A"));
    // With the damaged file gone the status loses its second half, while the planted .tmp file
    // stays and is therefore exempted in the loop below.
    QFile::remove(QDir(m_shared).filePath(QStringLiteral("vexo-sync-junk.json")));
    EXPECT_EQ(syncNow(), QStringLiteral("synced with 2 devices"));
    EXPECT_TRUE(hasTodo(QStringLiteral("From C")));
    EXPECT_EQ(blockOn(FolderSync::instance().deviceId()), idA);
    for (const QString &f : sharedFiles())
        EXPECT_FALSE(f.endsWith(QLatin1String(".tmp")) && f != QLatin1String("vexo-sync-half.json.tmp"))
            << f.toStdString();
}

// A sync that finds nothing new in the folder announces no change of data, only its own time.
TEST_F(FolderSyncTest, ASyncWithNothingNewAnnouncesOnlyItsTime)
{
    device(QStringLiteral("A"));
    syncNow();
    device(QStringLiteral("B"));
    EXPECT_EQ(syncNow(), QStringLiteral("synced with 1 device"));
    // Created after B has already merged A's file, so it records only the repeated sync.
    ChangeNotices notices(store());
    EXPECT_EQ(syncNow(), QStringLiteral("synced with 1 device"));
    EXPECT_EQ(notices.named, QList<QStringList>{{sync_keys::kFolderSyncLast.change()}});
}

TEST_F(FolderSyncTest, OnlyUnreadableFilesIsAFailure)
{
    device(QStringLiteral("A"));
    write(QStringLiteral("vexo-sync-linux-aaa.json"), "");
    // Well-formed JSON that is an array counts as unreadable just like the empty file, giving 2.
    write(QStringLiteral("vexo-sync-linux-bbb.json"), "[1, 2]");
    EXPECT_EQ(syncNow(), QStringLiteral("failed: 2 exchange files could not be read"));
    // A failed sync records no time, even though the device's own file is still written, as the
    // next check shows.
    EXPECT_FALSE(setting(sync_keys::kFolderSyncLast.name()).has_value());
    EXPECT_TRUE(QFileInfo::exists(FolderSyncProbe::fileFor(m_shared, blockOn(FolderSync::instance().deviceId()))));
}

TEST_F(FolderSyncTest, MissingOrUnchosenFolder)
{
    // Uses useDevice because device() would already choose a folder.
    useDevice(QStringLiteral("A"));
    EXPECT_EQ(syncNow(), QStringLiteral("no folder chosen"));
    // An empty path behaves the same as never having chosen one.
    blockOn(FolderSync::instance().setFolder(QString()));
    EXPECT_EQ(syncNow(), QStringLiteral("no folder chosen"));
    EXPECT_EQ(blockOn(FolderSync::instance().folder()), QString());
    blockOn(FolderSync::instance().setFolder(m_shared));
    EXPECT_EQ(syncNow(), QStringLiteral("published \u2014 no other device has written here yet"));
    QDir(m_shared).removeRecursively();
    EXPECT_EQ(syncNow(), QStringLiteral("folder not found"));
    EXPECT_EQ(FolderSync::instance().status.text(), QStringLiteral("folder not found"));
}

TEST_F(FolderSyncTest, AutoSyncRunsOnlyWhenSwitchedOn)
{
    device(QStringLiteral("A"));
    // Without setAutoSync this does nothing, although a folder is set, so the directory stays
    // empty.
    blockOn(FolderSync::instance().autoSyncIfEnabled());
    EXPECT_TRUE(sharedFiles().isEmpty());
    blockOn(FolderSync::instance().setAutoSync(true));
    EXPECT_TRUE(blockOn(FolderSync::instance().autoSync()));
    EXPECT_EQ(setting(sync_keys::kFolderSyncAuto.name()), QStringLiteral("1"));
    blockOn(FolderSync::instance().autoSyncIfEnabled());
    EXPECT_EQ(sharedFiles().size(), 1);
}

TEST_F(FolderSyncTest, PublishingIntoAReadOnlyPlaceFails)
{
    device(QStringLiteral("A"));
    // The exchange file's name is taken by a folder: the rename cannot replace it.
    QDir(m_shared).mkpath(
        QFileInfo(FolderSyncProbe::fileFor(m_shared, blockOn(FolderSync::instance().deviceId()))).fileName() +
        QStringLiteral("/x"));
    // Only the start of the message is compared.
    EXPECT_TRUE(syncNow().startsWith(QLatin1String("failed: could not write ")));
    EXPECT_FALSE(setting(sync_keys::kFolderSyncLast.name()).has_value());
}
