/*
 * Exercises folder backups on temporary folders: making them, linking unchanged files, deciding
 * when one is due, pruning, restoring, and moving the data folder. The clock is fixed, and since a
 * backup's name carries the minute, tests advance it to get a new folder. Settings rows are
 * written straight into the store and steer the service. Pruning goes on after a backup returns,
 * so tests that check what it leaves wait for it first. A reopen stands in for a restart, the
 * point where a cut-off restore is settled and a moved folder is picked up.
 */
#include "core/iso_time.h"
#include "core/ops/backup_ops.h"
#include "core/restore_journal.h"
#include "core/settings/finance_settings.h"
#include "services/backup.h"
#include "services/file_link.h"
#include "services/folder_sync.h"
#include "services/sync_keys.h"
#include "support/backup_service_probe.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sys/stat.h>

// Readable failures: gtest finds this by the argument's namespace (QString has none).
[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace vexo;
using namespace vexo::test;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders too, so a test can name a file deep in a tree and get the whole path.
// It returns void because ASSERT_TRUE leaves with a bare return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An unreadable or missing file gives empty bytes, so comparing with some text also proves that
// the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two names with the same inode on one file system are the same file, which is how the tests tell
// a link from a copy. A failed stat gives 0.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Moves the modification time relative to what it was and leaves content and size as they are, so
// that time is the one thing a backup can see as changed.
void shiftTime(const QString &path, std::chrono::milliseconds by)
{
    const fs::path p(QFile::encodeName(path).toStdString());
    fs::last_write_time(p, fs::last_write_time(p) + by);
}

// The prefix test is case-sensitive and passes over unfinished and replaced folders. The stamp in
// a name runs from year to minute, so sorting by name puts one device's backups in order of time.
QStringList backupsIn(const QString &dir)
{
    QStringList out;
    for (const QString &n : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (n.startsWith(QLatin1String("VexoPortal-backup-")))
            out << n;
    out.sort();
    return out;
}

const QDateTime kStart(QDate(2026, 3, 5), QTime(9, 7));

} // namespace

class FolderBackupTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_clock = fixClock(kStart);
        m_backups = QDir(m_tmp->path()).filePath(QStringLiteral("backups"));
        QDir().mkpath(m_backups);
        sql([](Sql &) {}); // open: the data folder exists from here on
    }
    void TearDown() override
    {
        // Pruning can still be at work when a test ends; it has to finish before the base class
        // clears up, or it would run on into the next test.
        BackupServiceProbe::waitForPruning();
        StoreTest::TearDown();
    }

    // Writes the row directly, past the typed settings layer, so odd values such as blanks or an
    // unknown frequency can be tried.
    void setRow(const QString &key, const QString &value)
    {
        sql([key, value](Sql &s) {
            s.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, value});
        });
    }
    // The blanks round the path are deliberate: a test that uses this also checks that the service
    // trims the setting.
    void useBackupFolder() { setRow(sync_keys::kBackupDir.name(), QStringLiteral("  %1 ").arg(m_backups)); }
    QString asset(const QString &rel) const { return QDir(dataDir()).filePath(rel); }
    // force passes over the frequency and the change test, but not the need for an existing
    // folder. Without a backup the result is nullopt.
    std::optional<QString> backUp(bool force = true) { return blockOn(BackupService::runIfDue(force)); }
    qint64 todos()
    {
        return sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toLongLong(); });
    }
    void addTodo(const QString &title)
    {
        sql([title](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES (?)"), {title}); });
    }

    // "VexoPortal-backup-<stamp>-<this device>": a backup's name says which device made it.
    static QString backupName(const QString &stamp)
    {
        return QStringLiteral("VexoPortal-backup-%1-%2").arg(stamp, blockOn(FolderSync::instance().deviceId()));
    }

    std::shared_ptr<FixedClock> m_clock;
    QString m_backups;
};

TEST_F(FolderBackupTest, ForcedBackupCopiesTheDatabaseAndTheAssetFolders)
{
    addTodo(QStringLiteral("Keep me"));
    writeFile(asset(QStringLiteral("art/cover.png")), "png");
    writeFile(asset(QStringLiteral("notes/2026/03/a.jpg")), "deep");
    useBackupFolder();

    const auto made = backUp();
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, QDir(m_backups).filePath(backupName(QStringLiteral("2026-03-05_0907"))));
    const QString db = QDir(*made).filePath(QStringLiteral("vexo_portal.db"));
    EXPECT_EQ(ops::backupFileProblem(db, kSchemaVersion), std::nullopt);
    Sql copy(db, Sql::Mode::ReadOnly);
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT title FROM todos")).toString(), QStringLiteral("Keep me"));
    EXPECT_EQ(readFile(QDir(*made).filePath(QStringLiteral("art/cover.png"))), "png");
    EXPECT_EQ(readFile(QDir(*made).filePath(QStringLiteral("notes/2026/03/a.jpg"))), "deep");
    EXPECT_FALSE(QFileInfo::exists(QDir(*made).filePath(QStringLiteral("invoices")))); // absent in the data folder

    // These two rows decide when the next backup is due: the time is held against the frequency,
    // and a backup_rev equal to data_rev means nothing changed since.
    EXPECT_EQ(test::storedText(sync_keys::kBackupLast), localIso(kStart));
    EXPECT_EQ(test::storedText(sync_keys::kBackupRev), test::storedText(sync_keys::kDataRev).value_or(QString()));
    EXPECT_TRUE(BackupService::status().text().startsWith(QLatin1String("backed up to ")));
}

// A second backup links what did not change since the first and copies what did.
TEST_F(FolderBackupTest, SecondBackupLinksUnchangedFilesAndCopiesChangedOnes)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> change;
        bool linked;
    };
    // A file counts as unchanged by size and time. 500 ms of difference is still taken as the same
    // time and 2000 ms is not, so the tolerance lies between the two.
    const QList<Case> cases = {
        {"unchanged.png", [](const QString &) {}, true},
        {"resized.png", [](const QString &p) { writeFile(p, "a longer body"); }, false},
        {"touched.png", [](const QString &p) { shiftTime(p, std::chrono::milliseconds(2000)); }, false},
        {"nudged.png", [](const QString &p) { shiftTime(p, std::chrono::milliseconds(500)); }, true},
    };
    for (const Case &c : cases)
        writeFile(asset(QStringLiteral("art/sub/") + QLatin1String(c.name)), "original");
    useBackupFolder();
    const auto first = backUp();
    ASSERT_TRUE(first);
    for (const Case &c : cases)
        c.change(asset(QStringLiteral("art/sub/") + QLatin1String(c.name)));

    // A minute on, the stamp ends in 0908. In the same minute the second backup would take the
    // first one's place and there would be nothing to compare with.
    m_clock->advanceMs(60 * 1000);
    const auto second = backUp();
    ASSERT_TRUE(second);
    ASSERT_NE(*first, *second);
    for (const Case &c : cases) {
        const QString rel = QStringLiteral("art/sub/") + QLatin1String(c.name);
        const QString a = QDir(*first).filePath(rel), b = QDir(*second).filePath(rel);
        EXPECT_EQ(inodeOf(a) == inodeOf(b), c.linked) << c.name;
        EXPECT_EQ(readFile(b), readFile(asset(rel))) << c.name;
    }
    // The copies kept the source's time, so a third backup links every file.
    m_clock->advanceMs(60 * 1000);
    const auto third = backUp();
    ASSERT_TRUE(third);
    for (const Case &c : cases) {
        const QString rel = QStringLiteral("art/sub/") + QLatin1String(c.name);
        EXPECT_EQ(inodeOf(QDir(*second).filePath(rel)), inodeOf(QDir(*third).filePath(rel))) << c.name;
    }
}

TEST_F(FolderBackupTest, TwoBackupsInOneMinuteLeaveOneFolder)
{
    writeFile(asset(QStringLiteral("files/a.txt")), "a");
    useBackupFolder();
    ASSERT_TRUE(backUp());
    // 09:07:30 has the stamp 0907 as well. The later backup replaces the earlier folder, and b.txt
    // shows that the newer content is the one that stays.
    m_clock->advanceMs(30 * 1000);
    writeFile(asset(QStringLiteral("files/b.txt")), "b");
    const auto again = backUp();
    ASSERT_TRUE(again);
    EXPECT_EQ(backupsIn(m_backups), QStringList{backupName(QStringLiteral("2026-03-05_0907"))});
    EXPECT_EQ(readFile(QDir(*again).filePath(QStringLiteral("files/b.txt"))), "b");
}

TEST_F(FolderBackupTest, ElevenBackupsLeaveTheTenNewestAndForeignFoldersAlone)
{
    writeFile(asset(QStringLiteral("art/a.png")), "a");
    useBackupFolder();
    // Names that come close: the prefix in another case, or the program's name without the backup
    // part. Pruning must not take them for its own.
    const QStringList foreign = {QStringLiteral("Holiday photos"), QStringLiteral("vexoportal-backup-1999-01-01_0000"),
                                 QStringLiteral("VexoPortal-old")};
    for (const QString &f : foreign)
        QDir(m_backups).mkpath(f);
    QStringList made;
    for (int i = 0; i < 11; ++i) {
        const auto m = backUp();
        ASSERT_TRUE(m);
        made << QFileInfo(*m).fileName();
        // An hour apart, so the eleven names differ. Ten are kept, which makes made.mid(1) the
        // expected rest: the first alone goes.
        m_clock->advanceMs(60 * 60 * 1000);
    }
    BackupServiceProbe::waitForPruning();
    EXPECT_EQ(backupsIn(m_backups), made.mid(1));
    for (const QString &f : foreign)
        EXPECT_TRUE(QFileInfo(QDir(m_backups).filePath(f)).isDir()) << f.toStdString();
}

TEST_F(FolderBackupTest, NoBackupWithoutAnExistingFolderEvenWhenForced)
{
    writeFile(asset(QStringLiteral("art/a.png")), "a");
    // The three values are no folder, blanks and a path that does not exist; after the loop the
    // row itself is removed. Even force makes no backup in these cases.
    for (const QString &dir :
         {QString(), QStringLiteral("   "), QDir(m_tmp->path()).filePath(QStringLiteral("gone"))}) {
        setRow(sync_keys::kBackupDir.name(), dir);
        EXPECT_EQ(backUp(true), std::nullopt) << dir.toStdString();
    }
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM settings WHERE key = 'backup_dir'")); });
    EXPECT_EQ(backUp(true), std::nullopt);
    EXPECT_EQ(BackupService::status().text(), QStringLiteral("off"));
}

// When a backup is due, on the injected clock.
struct DueCase {
    const char *name;
    const char *freq; // nullptr: absent
    qint64 minutesSinceLast;
    bool sameRev; // backup_rev equal to data_rev
    bool made;
    BackupService::Check check = BackupService::Check::atLaunch;
};

class BackupDueTest : public FolderBackupTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(BackupDueTest, FollowsTheFrequencyAndTheChangeTest)
{
    const DueCase c = GetParam();
    useBackupFolder();
    if (c.freq)
        setRow(sync_keys::kBackupFreq.name(), QLatin1String(c.freq));
    // The last backup is put back from the fixed clock: for 22 * 60 + 59 minutes, 09:07 on 5 March
    // becomes 10:08 on 4 March.
    setRow(sync_keys::kBackupLast.name(), localIso(kStart.addSecs(-60 * c.minutesSinceLast)));
    setRow(sync_keys::kDataRev.name(), QStringLiteral("2026-03-01T10:00:00.000"));
    setRow(sync_keys::kBackupRev.name(),
           c.sameRev ? QStringLiteral("2026-03-01T10:00:00.000") : QStringLiteral("2026-02-01T10:00:00.000"));
    EXPECT_EQ(blockOn(BackupService::runIfDue(false, c.check)).has_value(), c.made);
}

// Both are in minutes, the unit of minutesSinceLast: a day is 1440.
constexpr qint64 kHour = 60;
constexpr qint64 kDay = 24 * kHour;
constexpr auto kHourly = BackupService::Check::hourly;

// The limits sit a little under the full period: daily is due from 23 h, weekly from 156 h, which
// is six and a half days. Launch is due at the check at launch once data changed, but an hourly
// check holds it to the daily 23 h. Unchanged data holds a backup back until 7 days have passed.
// An absent or unknown frequency, here the word hourly, acts as daily.
INSTANTIATE_TEST_SUITE_P(Schedule, BackupDueTest,
                         ::testing::Values(DueCase{"daily_22h59_skipped", "daily", 22 * kHour + 59, false, false},
                                           DueCase{"daily_23h_changed", "daily", 23 * kHour, false, true},
                                           DueCase{"daily_23h_unchanged", "daily", 23 * kHour, true, false},
                                           DueCase{"absent_acts_daily", nullptr, 22 * kHour + 59, false, false},
                                           DueCase{"unknown_acts_daily", "hourly", 23 * kHour, false, true},
                                           DueCase{"weekly_155h_skipped", "weekly", 155 * kHour + 59, false, false},
                                           DueCase{"weekly_156h", "weekly", 156 * kHour, false, true},
                                           DueCase{"launch_changed", "launch", 1, false, true},
                                           DueCase{"launch_unchanged", "launch", 1, true, false},
                                           DueCase{"unchanged_6d23h", "launch", 6 * kDay + 23 * kHour, true, false},
                                           DueCase{"unchanged_7d", "launch", 7 * kDay, true, true},
                                           DueCase{"launch_hourly_1h", "launch", kHour, false, false, kHourly},
                                           DueCase{"launch_hourly_22h59", "launch", 22 * kHour + 59, false, false,
                                                   kHourly},
                                           DueCase{"launch_hourly_23h", "launch", 23 * kHour, false, true, kHourly},
                                           DueCase{"daily_hourly_23h", "daily", 23 * kHour, false, true, kHourly},
                                           DueCase{"weekly_hourly_155h", "weekly", 155 * kHour, false, false, kHourly}),
                         vexo::test::caseName);

TEST_F(FolderBackupTest, FirstBackupAndMissingRevisionsAreDue)
{
    useBackupFolder();
    EXPECT_TRUE(backUp(false)); // nothing recorded yet
    BackupServiceProbe::waitForPruning();
    m_clock->advanceMs(24LL * 3600 * 1000);
    // A day later the frequency would allow a backup; with both revisions gone there is nothing to
    // show the data unchanged, so it is made.
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM settings WHERE key IN ('backup_rev', 'data_rev')")); });
    EXPECT_TRUE(backUp(false)); // no backup_rev: due
}

TEST_F(FolderBackupTest, BackupFolderInsideTheDataFolderIsNotCopiedIntoItself)
{
    writeFile(asset(QStringLiteral("files/report.pdf")), "pdf");
    // The target lies in files, one of the folders a backup copies. If it were not left out, the
    // second backup would take in the first, and later ones would grow by those before them.
    const QString inside = asset(QStringLiteral("files/backups"));
    QDir().mkpath(inside);
    setRow(sync_keys::kBackupDir.name(), inside);
    ASSERT_TRUE(backUp());
    m_clock->advanceMs(60 * 1000);
    const auto second = backUp();
    ASSERT_TRUE(second);
    EXPECT_EQ(readFile(QDir(*second).filePath(QStringLiteral("files/report.pdf"))), "pdf");
    EXPECT_FALSE(QFileInfo::exists(QDir(*second).filePath(QStringLiteral("files/backups"))));
}

// ---- restore ----

TEST_F(FolderBackupTest, RestoreFromAFolderWithoutDatabaseChangesNothing)
{
    addTodo(QStringLiteral("Today"));
    const QString empty = QDir(m_tmp->path()).filePath(QStringLiteral("not-a-backup"));
    QDir().mkpath(empty);
    EXPECT_EQ(errorOf(BackupService::restoreFrom(empty)),
              QStringLiteral("No vexo_portal.db found in that folder \u2014 pick a VexoPortal-backup-\u2026 folder."));
    EXPECT_TRUE(store().isOpen());
    EXPECT_EQ(todos(), 1);
    // Restoring the data folder onto itself is turned down by its path, although it does hold a
    // vexo_portal.db.
    EXPECT_EQ(errorOf(BackupService::restoreFrom(dataDir())),
              QStringLiteral("That is the data folder in use \u2014 pick another folder."));
    EXPECT_EQ(todos(), 1);
}

TEST_F(FolderBackupTest, RestoreRefusesABadDatabaseFile)
{
    addTodo(QStringLiteral("Today"));
    const QString folder = QDir(m_tmp->path()).filePath(QStringLiteral("VexoPortal-backup-bad"));
    const QString file = QDir(folder).filePath(QStringLiteral("vexo_portal.db"));
    QDir().mkpath(folder);

    writeFile(file, QByteArray("this is not a database at all").repeated(200));
    EXPECT_EQ(errorOf(BackupService::restoreFrom(folder)), ops::notADatabaseMessage());

    QFile::remove(file);
    {
        // The inner block closes the connection before the restore reads the file. This is a sound
        // SQLite database with foreign content, and it gets the same message as the junk bytes
        // above.
        Sql other(file);
        other.execScript(QStringLiteral("CREATE TABLE t (x); PRAGMA user_version = 3"));
    }
    EXPECT_EQ(errorOf(BackupService::restoreFrom(folder)), ops::notADatabaseMessage());

    QFile::remove(file);
    sql([file](Sql &s) { ops::detail::vacuumInto(s, file); });
    {
        Sql newer(file);
        // A real copy of the store with just its user_version raised, so the version is the one
        // reason left to refuse it.
        newer.setUserVersion(kSchemaVersion + 1);
    }
    EXPECT_TRUE(errorOf(BackupService::restoreFrom(folder)).contains(QStringLiteral("newer version")));

    // A damaged page: an index that no longer matches its table.
    QFile::remove(file);
    sql([file](Sql &s) { ops::detail::vacuumInto(s, file); });
    {
        Sql broken(file);
        // The index was built on title, and its stored definition is then rewritten to boardCol.
        // The file still opens and has the right tables and version, so the refusal has to come
        // from checking indexes against tables.
        broken.execScript(QStringLiteral("CREATE INDEX zz_broken ON todos (title); PRAGMA writable_schema = ON; "
                                         "UPDATE sqlite_master SET sql = 'CREATE INDEX zz_broken ON todos (boardCol)' "
                                         "WHERE name = 'zz_broken'; PRAGMA writable_schema = OFF"));
    }
    EXPECT_EQ(errorOf(BackupService::restoreFrom(folder)), ops::damagedMessage());

    // After four refusals the live data is as before and there is no safety copy, so a bad file is
    // turned down before the restore begins its work.
    EXPECT_EQ(todos(), 1);
    EXPECT_TRUE(QDir(dataDir()).entryList({QStringLiteral("pre-restore-*")}).isEmpty());
}

TEST_F(FolderBackupTest, RestoreKeepsASafetyCopyAndReplacesDatabaseAndAssets)
{
    addTodo(QStringLiteral("In the backup"));
    writeFile(asset(QStringLiteral("art/cover.png")), "old cover");
    useBackupFolder();
    const auto made = backUp();
    ASSERT_TRUE(made);

    addTodo(QStringLiteral("Made after the backup"));
    writeFile(asset(QStringLiteral("art/cover.png")), "new cover");
    writeFile(asset(QStringLiteral("art/extra.png")), "extra");
    // Side files that belong to the old database. Left next to the restored one, SQLite could take
    // the log as belonging to it, so they have to be gone afterwards.
    writeFile(QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db-wal")), "stale");
    writeFile(QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db-shm")), "stale");
    // The safety copy is named by the restore's minute, 0908, not by that of the backup, 0907.
    m_clock->advanceMs(60 * 1000);

    blockOn(BackupService::restoreFrom(*made));

    const QString safety = QDir(dataDir()).filePath(QStringLiteral("pre-restore-2026-03-05_0908.db"));
    ASSERT_TRUE(QFileInfo::exists(safety));
    {
        Sql kept(safety, Sql::Mode::ReadOnly);
        EXPECT_EQ(kept.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toLongLong(), 2);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db-wal"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db-shm"))));
    EXPECT_EQ(todos(), 1); // the store reopened the restored file
    reopen();
    EXPECT_EQ(todos(), 1);
    EXPECT_EQ(readFile(asset(QStringLiteral("art/cover.png"))), "old cover");
    EXPECT_EQ(readFile(asset(QStringLiteral("art/extra.png"))), "extra"); // files the backup lacks stay
    EXPECT_FALSE(QFileInfo::exists(restore_journal::stagingDir(dataDir())));

    // A second restore in the same minute keeps the first safety copy.
    blockOn(BackupService::restoreFrom(*made));
    EXPECT_TRUE(QFileInfo::exists(safety));
    EXPECT_TRUE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("pre-restore-2026-03-05_0908-2.db"))));
}

// While the next start would open another folder (a move waiting for its restart, or a reset of
// a moved location), a restore is refused: it would be written where the next start no longer
// looks, and the app would close as if it had worked.
TEST_F(FolderBackupTest, ARestoreWaitingForARestartAfterAMoveIsRefused)
{
    // change brings about a state in which the folder in use and the one the next start would open
    // differ.
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    const QList<Case> cases = {
        {"moved, restart later",
         [&] { blockOn(BackupService::migrateTo(QDir(m_tmp->path()).filePath(QStringLiteral("moved")))); }},
        {"moved, then reset to the default folder",
         [&] {
             // The path ends in VexoPortal, so migrateTo uses it as it stands and it can be
             // compared with dataDir() after the reopen.
             const QString moved = QDir(m_tmp->path()).filePath(QStringLiteral("moved-before/VexoPortal"));
             blockOn(BackupService::migrateTo(moved));
             reopen(); // the start that opens the moved folder
             ASSERT_EQ(AppDb::dataDir(), moved);
             BackupService::resetLocation();
         }},
    };
    for (const Case &c : cases) {
        addTodo(QStringLiteral("In the backup"));
        useBackupFolder();
        const auto made = backUp();
        ASSERT_TRUE(made) << c.name;
        m_clock->advanceMs(60 * 1000);
        c.change();
        // Read after the change, because in the second case the reopen has made the moved folder
        // the one in use.
        const QString data = AppDb::dataDir();
        const qint64 before = todos();
        EXPECT_EQ(errorOf(BackupService::restoreFrom(*made)),
                  QStringLiteral("The data folder was moved \u2014 restart VeXo Portal first, then restore the backup "
                                 "into the new folder."))
            << c.name;
        EXPECT_EQ(todos(), before) << c.name;
        EXPECT_TRUE(QDir(data).entryList({QStringLiteral("pre-restore-*")}).isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(restore_journal::stagingDir(data))) << c.name;
        // Drops the pointer and starts again in the default folder, so the next case, and the
        // restore after the loop, begin from the same place with writes allowed.
        BackupService::resetLocation();
        reopen();
    }
    // After the restart the restore goes ahead.
    useBackupFolder();
    const auto made = backUp();
    ASSERT_TRUE(made);
    EXPECT_EQ(errorOf(BackupService::restoreFrom(*made)), QString());
}

// Each restore leaves a safety copy; the three newest stay, numbered within their minute so
// that the newest sorts last also after older ones of that minute were deleted.
TEST_F(FolderBackupTest, RestoresKeepTheThreeNewestSafetyCopies)
{
    useBackupFolder();
    const auto made = backUp();
    ASSERT_TRUE(made);
    // What a safety copy cut off in the middle would leave; it is expected to be cleared away too.
    writeFile(QDir(dataDir()).filePath(QStringLiteral("pre-restore-2026-03-05_0800.db.part")), "cut off");
    const QString mine = QStringLiteral("pre-restore-notes.db"); // not a safety copy's name
    writeFile(QDir(dataDir()).filePath(mine), "mine");
    // Five restores in one minute and one in the next give the names 0908, 0908-2 to 0908-5 and
    // 0909. After the fourth the plain 0908 is deleted; the fifth must still become -5, because
    // taking the free name again would sort the newest copy first and get it deleted. That leaves
    // -4, -5 and 0909.
    const QStringList minutes = {QStringLiteral("0908"), QStringLiteral("0908"), QStringLiteral("0908"),
                                 QStringLiteral("0908"), QStringLiteral("0908"), QStringLiteral("0909")};
    for (qsizetype i = 0; i < minutes.size(); ++i) {
        m_clock->setNow(QDateTime(kStart.date(), QTime::fromString(minutes[i], QStringLiteral("HHmm"))));
        addTodo(QStringLiteral("before restore %1").arg(i));
        blockOn(BackupService::restoreFrom(*made));
    }
    QStringList left = QDir(dataDir()).entryList({QStringLiteral("pre-restore-*")}, QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("pre-restore-2026-03-05_0908-4.db"),
                                 QStringLiteral("pre-restore-2026-03-05_0908-5.db"),
                                 QStringLiteral("pre-restore-2026-03-05_0909.db"), mine}));
    // The newest holds the data of just before the last restore.
    Sql newest(QDir(dataDir()).filePath(QStringLiteral("pre-restore-2026-03-05_0909.db")), Sql::Mode::ReadOnly);
    EXPECT_EQ(newest.scalar(QStringLiteral("SELECT title FROM todos")).toString(), QStringLiteral("before restore 5"));
}

// A restore killed while it copies: before its staging was marked whole the next start throws
// the staging away and today's data and files stay; after that, even with one folder already
// moved aside, the next start finishes it, database and files together.
TEST_F(FolderBackupTest, ARestoreCutOffIsUndoneOrFinishedAtTheNextStart)
{
    addTodo(QStringLiteral("In the backup"));
    const QString staging = restore_journal::stagingDir(dataDir());
    // Builds the staging folder by hand, as a restore killed midway would leave it. Without
    // markReady() the next start must throw it away, whatever it contains.
    QDir().mkpath(staging);
    sql([db = restore_journal::stagedDatabase(dataDir())](Sql &s) { ops::detail::vacuumInto(s, db); });
    addTodo(QStringLiteral("Made today"));
    writeFile(asset(QStringLiteral("art/cover.png")), "today");
    writeFile(QDir(staging).filePath(QStringLiteral("art/cover.png")), "resto"); // cut off mid-file

    reopen();
    EXPECT_EQ(todos(), 2);
    EXPECT_EQ(readFile(asset(QStringLiteral("art/cover.png"))), "today");
    EXPECT_FALSE(QFileInfo::exists(staging));

    QDir().mkpath(staging);
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM todos WHERE title = 'Made today'")); });
    sql([db = restore_journal::stagedDatabase(dataDir())](Sql &s) { ops::detail::vacuumInto(s, db); });
    addTodo(QStringLiteral("Made today"));
    writeFile(QDir(staging).filePath(QStringLiteral("art/cover.png")), "restored");
    writeFile(QDir(staging).filePath(QStringLiteral("recipes/dish.jpg")), "dish");
    // From this mark on the restore counts as decided, so it has to be set after the whole content
    // is staged.
    restore_journal::markReady(dataDir());
    // The state between two renames: today's art is out of the way and the restored one not yet in
    // its place. The start must go on from there instead of failing on the absent folder.
    ASSERT_TRUE(QDir().rename(asset(QStringLiteral("art")), QDir(staging).filePath(QStringLiteral("old-art"))));

    reopen();
    EXPECT_EQ(todos(), 1);
    EXPECT_EQ(readFile(asset(QStringLiteral("art/cover.png"))), "restored");
    EXPECT_EQ(readFile(asset(QStringLiteral("recipes/dish.jpg"))), "dish");
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// ---- moving the data folder ----

TEST_F(FolderBackupTest, MigrateUsesAVexoPortalFolder)
{
    struct Case {
        QString chosen, used;
    };
    const QString root = QDir(m_tmp->path()).filePath(QStringLiteral("x"));
    // A chosen folder gets a VexoPortal folder inside unless its last part already has that name
    // in whatever case; /Other/ shows that a slash at the end makes no difference, and vexoPORTAL
    // is kept as typed.
    const QList<Case> cases = {
        {root + QStringLiteral("/Data"), root + QStringLiteral("/Data/VexoPortal")},
        {root + QStringLiteral("/Other/"), root + QStringLiteral("/Other/VexoPortal")},
        {root + QStringLiteral("/vexoPORTAL"), root + QStringLiteral("/vexoPORTAL")},
        {root + QStringLiteral("/cloud/VexoPortal"), root + QStringLiteral("/cloud/VexoPortal")},
    };
    addTodo(QStringLiteral("Moving"));
    writeFile(asset(QStringLiteral("recipes/soup.jpg")), "soup");
    const QString pointer = QDir(AppDb::baseDir()).filePath(QStringLiteral("data_location.txt"));
    for (const Case &c : cases) {
        const QString used = blockOn(BackupService::migrateTo(c.chosen));
        EXPECT_EQ(used, c.used);
        // The pointer holds the bare path with no newline, and the next move writes it over.
        EXPECT_EQ(readFile(pointer), c.used.toUtf8());
        Sql moved(QDir(used).filePath(QStringLiteral("vexo_portal.db")), Sql::Mode::ReadOnly);
        EXPECT_EQ(moved.scalar(QStringLiteral("SELECT title FROM todos")).toString(), QStringLiteral("Moving"));
        EXPECT_EQ(readFile(QDir(used).filePath(QStringLiteral("recipes/soup.jpg"))), "soup");
        blockOn(store().allowWrites()); // as a restart would
    }
    BackupService::resetLocation();
    EXPECT_FALSE(QFileInfo::exists(pointer));
    BackupService::resetLocation(); // nothing to delete: no failure
}

TEST_F(FolderBackupTest, MigrateRefusesTheDataFolderAndAnExistingDatabase)
{
    EXPECT_EQ(errorOf(BackupService::migrateTo(dataDir())),
              QStringLiteral("That is the data folder in use \u2014 pick another folder."));
    const QString taken = QDir(m_tmp->path()).filePath(QStringLiteral("taken/VexoPortal"));
    writeFile(QDir(taken).filePath(QStringLiteral("vexo_portal.db")), "someone's data");
    EXPECT_EQ(errorOf(BackupService::migrateTo(taken)),
              QStringLiteral("That folder already holds a VeXo Portal database \u2014 pick another folder."));
    EXPECT_EQ(readFile(QDir(taken).filePath(QStringLiteral("vexo_portal.db"))), "someone's data");
    // Both refusals come before anything is changed: the other database keeps its bytes, and the
    // store still takes writes.
    EXPECT_NO_THROW(test::storeText(fin::kCurrency, QStringLiteral("USD")));
}

TEST_F(FolderBackupTest, WritesAreRefusedAfterAMoveAndAllowedAgainWhenItFails)
{
    writeFile(asset(QStringLiteral("art/a.png")), "a");
    const QString pointer = QDir(AppDb::baseDir()).filePath(QStringLiteral("data_location.txt"));

    // The target's "art" is a file: the asset copy fails after the database copy.
    const QString blocked = QDir(m_tmp->path()).filePath(QStringLiteral("blocked/VexoPortal"));
    writeFile(QDir(blocked).filePath(QStringLiteral("art")), "in the way");
    EXPECT_FALSE(errorOf(BackupService::migrateTo(blocked)).isEmpty());
    EXPECT_TRUE(store().writeRefusal.value().isNull());
    EXPECT_FALSE(QFileInfo::exists(pointer));
    // The database copied before the failure has to go: left there, it would make the second
    // attempt below fail with the message that the folder already holds one.
    EXPECT_FALSE(QFileInfo::exists(QDir(blocked).filePath(QStringLiteral("vexo_portal.db"))));
    EXPECT_NO_THROW(test::storeText(fin::kCurrency, QStringLiteral("USD")));

    QFile::remove(QDir(blocked).filePath(QStringLiteral("art")));
    blockOn(BackupService::migrateTo(blocked)); // a second attempt is not refused
    EXPECT_TRUE(QFileInfo::exists(pointer));
    // The old folder is no longer the one the next start opens, so a write now would be missing
    // after the restart; reads still work.
    EXPECT_EQ(errorOf(settings::set(fin::kCurrency, QStringLiteral("GBP"))),
              QStringLiteral("The data folder was moved \u2014 editing is paused until VeXo Portal restarts."));
    EXPECT_EQ(store().writeRefusal.value().toString(), BackupService::pausedMessage());
    EXPECT_EQ(test::storedText(fin::kCurrency), QStringLiteral("USD")); // reads go on
    reopen();                                                           // the next start opens the new folder
    // The new folder has the USD from before the move, not the refused GBP, and takes writes
    // again.
    EXPECT_EQ(AppDb::dataDir(), blocked);
    EXPECT_EQ(test::storedText(fin::kCurrency), QStringLiteral("USD"));
    EXPECT_NO_THROW(test::storeText(fin::kCurrency, QStringLiteral("GBP")));
}

TEST_F(FolderBackupTest, CopyDirSyncCopiesTreesSkipsLinksAndNeverEntersItsTarget)
{
    const QString from = QDir(m_tmp->path()).filePath(QStringLiteral("from"));
    writeFile(from + QStringLiteral("/a.txt"), "a");
    writeFile(from + QStringLiteral("/deep/er/b.txt"), "b");
    QFile::link(from + QStringLiteral("/a.txt"), from + QStringLiteral("/link.txt"));
    // The target is inside the source and already holds an a.txt, so one call shows overwriting,
    // nested folders, the skipped link and that the walk stays out of its own target.
    const QString to = from + QStringLiteral("/inside");
    writeFile(to + QStringLiteral("/a.txt"), "old");
    BackupService::copyDirSync(from, to);
    EXPECT_EQ(readFile(to + QStringLiteral("/a.txt")), "a");
    EXPECT_EQ(readFile(to + QStringLiteral("/deep/er/b.txt")), "b");
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/link.txt")));
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/inside")));
    BackupService::copyDirSync(QDir(m_tmp->path()).filePath(QStringLiteral("missing")), to); // nothing happens
}

// The schedule checks again while the program runs, not only once after start-up; with "Every
// launch" the later checks follow the daily rule.
TEST_F(FolderBackupTest, ScheduleChecksAgainWhileRunning)
{
    useBackupFolder();
    setRow(sync_keys::kBackupFreq.name(), QStringLiteral("launch"));
    // Waits in real time, up to 10 s, while the service's clock stands still; that is how many
    // checks can run within one injected minute.
    auto checksAfter = [&](int n) {
        QElapsedTimer t;
        t.start();
        while (BackupServiceProbe::scheduledChecks() < n && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return BackupServiceProbe::scheduledChecks() >= n;
    };
    const int before = BackupServiceProbe::scheduledChecks();
    BackupService::startSchedule(std::chrono::milliseconds(0), std::chrono::milliseconds(50));
    ASSERT_TRUE(checksAfter(before + 1));
    EXPECT_EQ(backupsIn(m_backups).size(), 1); // the launch's backup
    m_clock->advanceMs(60 * 1000);
    // The checks now see changed data one minute after the last backup. Were one treated as a
    // launch, it would back up at once; three checks pass to show that none does.
    setRow(sync_keys::kDataRev.name(), QStringLiteral("2026-03-05T09:07:30.000")); // a change
    const int changed = BackupServiceProbe::scheduledChecks();
    ASSERT_TRUE(checksAfter(changed + 3));
    EXPECT_EQ(backupsIn(m_backups).size(), 1); // no launch backup on the hourly checks
    // With the minute before, 23 h 1 min since the last backup: past the daily limit. The second
    // backup records a new time, so further checks add none.
    m_clock->advanceMs(23LL * 3600 * 1000);
    ASSERT_TRUE(checksAfter(BackupServiceProbe::scheduledChecks() + 2));
    EXPECT_EQ(backupsIn(m_backups).size(), 2); // the daily rule
    BackupService::stopSchedule();
    auto spin = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    spin(); // a check under way ends
    const int stopped = BackupServiceProbe::scheduledChecks();
    // A day on and with changed data a backup would be due, so a count that stands still shows the
    // schedule has really stopped.
    m_clock->advanceMs(24LL * 3600 * 1000);
    setRow(sync_keys::kDataRev.name(), QStringLiteral("2026-03-06T09:08:30.000"));
    spin();
    EXPECT_EQ(BackupServiceProbe::scheduledChecks(), stopped);
    EXPECT_EQ(backupsIn(m_backups).size(), 2);
}

// "Every launch" over a long day: the launch makes its backup, the hourly checks make none for
// the rest of the day, so the days before keep their backups.
TEST_F(FolderBackupTest, EveryLaunchKeepsOneBackupADayAndTheDayBeforesStay)
{
    useBackupFolder();
    setRow(sync_keys::kBackupFreq.name(), QStringLiteral("launch"));
    // The clock's time serves as the revision, so a call after an advance makes data_rev differ
    // from the last backup_rev.
    const auto change = [&] { setRow(sync_keys::kDataRev.name(), localIso(m_clock->now())); };
    // The day before: three launches, each after a change.
    m_clock->setNow(kStart.addDays(-1));
    QStringList yesterday;
    for (int i = 0; i < 3; ++i) {
        change();
        const auto made = backUp(false);
        ASSERT_TRUE(made);
        yesterday << QFileInfo(*made).fileName();
        m_clock->advanceMs(3 * 3600 * 1000);
    }
    BackupServiceProbe::waitForPruning();

    m_clock->setNow(kStart);
    change();
    const auto launch = backUp(false);
    ASSERT_TRUE(launch);
    // Twenty hours stay under the 23 h limit. If these checks made backups, the twenty would push
    // the three of the day before out of the ten that are kept.
    for (int hour = 1; hour <= 20; ++hour) {
        m_clock->advanceMs(3600 * 1000);
        change();
        EXPECT_FALSE(blockOn(BackupService::runIfDue(false, BackupService::Check::hourly))) << hour;
        BackupServiceProbe::waitForPruning();
    }
    EXPECT_EQ(backupsIn(m_backups), yesterday + QStringList{QFileInfo(*launch).fileName()});
}

// Two devices back up into one shared folder: each clears away only its own cut-off backups,
// and the other's once they are more than a day old.
TEST_F(FolderBackupTest, ASharedBackupFolderKeepsTheOtherDevicesUnfinishedBackups)
{
    const QString me = blockOn(FolderSync::instance().deviceId());
    const QString other = QStringLiteral("windows-3k2j9x");
    const QDateTime now = kStart.addSecs(5 * 60);
    // Unfinished and replaced folders of this device go whatever their age. Those of the other
    // device stay at 1 minute and 23 hours and go at 25, so the limit is a day. A name without a
    // device is treated like the other's: 10 minutes stays, three days goes.
    const struct {
        QString name;
        bool kept;
    } cases[] = {
        {QStringLiteral("VexoPortal-unfinished-%1-%2").arg(me, BackupService::_stamp(now.addSecs(-3600))), false},
        {QStringLiteral("VexoPortal-replaced-%1-%2").arg(me, BackupService::_stamp(now.addSecs(-60))), false},
        {QStringLiteral("VexoPortal-unfinished-%1-%2").arg(other, BackupService::_stamp(now.addSecs(-60))), true},
        {QStringLiteral("VexoPortal-replaced-%1-%2").arg(other, BackupService::_stamp(now.addSecs(-23 * 3600))), true},
        {QStringLiteral("VexoPortal-unfinished-%1-%2").arg(other, BackupService::_stamp(now.addSecs(-25 * 3600))),
         false},
        {QStringLiteral("VexoPortal-unfinished-%1").arg(BackupService::_stamp(now.addSecs(-600))), true},
        {QStringLiteral("VexoPortal-unfinished-%1").arg(BackupService::_stamp(now.addDays(-3))), false},
    };
    for (const auto &c : cases)
        writeFile(QDir(m_backups).filePath(c.name + QStringLiteral("/vexo_portal.db")), "partial");
    writeFile(asset(QStringLiteral("art/a.png")), "a");
    useBackupFolder();
    m_clock->setNow(now);
    const auto made = backUp();
    ASSERT_TRUE(made);
    // There is no waiting for pruning here, so this clearing must be done by the time the backup
    // returns.
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo(QDir(m_backups).filePath(c.name)).isDir(), c.kept) << c.name.toStdString();
    EXPECT_EQ(readFile(QDir(*made).filePath(QStringLiteral("art/a.png"))), "a");
    // Nothing of this device's own backup is left under a passing name.
    for (const QString &name : QDir(m_backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(!name.contains(me) || name == QFileInfo(*made).fileName()) << name.toStdString();
}

// A backup folder shared by two devices: each backup's name says whose it is, a device keeps its
// own ten newest (those named as older versions named them counted as its own) and never
// prunes the other's, and a backup of the same minute on the other device is not replaced.
TEST_F(FolderBackupTest, ASharedBackupFolderSaysWhoseEachBackupIsAndEachDeviceKeepsItsOwn)
{
    const QString other = QStringLiteral("windows-3k2j9x");
    QStringList theirs, older;
    // Eleven of theirs, more than the ten a device keeps, and older than this device's; a count
    // over the whole folder would delete some of them.
    for (int i = 0; i < 11; ++i) {
        theirs << QStringLiteral("VexoPortal-backup-%1-%2").arg(BackupService::_stamp(kStart.addDays(-20 + i)), other);
        writeFile(QDir(m_backups).filePath(theirs.last() + QStringLiteral("/vexo_portal.db")), "theirs");
    }
    for (int i = 0; i < 2; ++i) {
        older << QStringLiteral("VexoPortal-backup-%1").arg(BackupService::_stamp(kStart.addDays(-30 + i)));
        writeFile(QDir(m_backups).filePath(older.last() + QStringLiteral("/vexo_portal.db")), "older");
    }
    const QString sameMinute = QStringLiteral("VexoPortal-backup-%1-%2").arg(BackupService::_stamp(kStart), other);
    writeFile(QDir(m_backups).filePath(sameMinute + QStringLiteral("/vexo_portal.db")), "theirs");
    writeFile(asset(QStringLiteral("art/a.png")), "a");
    useBackupFolder();
    QStringList mine;
    // Nine of this device's own, the first in the same minute as sameMinute and set apart from it
    // by the device part of the name.
    for (int i = 0; i < 9; ++i) {
        const auto made = backUp();
        ASSERT_TRUE(made);
        mine << QFileInfo(*made).fileName();
        m_clock->advanceMs(60 * 60 * 1000);
    }
    BackupServiceProbe::waitForPruning();
    EXPECT_EQ(mine.first(), backupName(BackupService::_stamp(kStart)));
    // Nine of its own and the newer of the two older ones make ten.
    QStringList expected = theirs + mine + QStringList{older.last(), sameMinute};
    expected.sort();
    EXPECT_EQ(backupsIn(m_backups), expected);
    EXPECT_EQ(readFile(QDir(m_backups).filePath(sameMinute + QStringLiteral("/vexo_portal.db"))), "theirs");
}

TEST_F(FolderBackupTest, HardLinkIsASecondEntryOfTheSameFile)
{
    const QString a = QDir(m_tmp->path()).filePath(QStringLiteral("a.txt"));
    const QString b = QDir(m_tmp->path()).filePath(QStringLiteral("b.txt"));
    writeFile(a, "same");
    ASSERT_TRUE(FileLink::hardLink(a, b));
    EXPECT_EQ(inodeOf(a), inodeOf(b));
    // stat follows links, so equal inodes would also come from a symbolic link; this line rules
    // that out.
    EXPECT_FALSE(QFileInfo(b).isSymLink());
    EXPECT_FALSE(FileLink::hardLink(a, b)); // taken: the caller copies instead
    EXPECT_FALSE(FileLink::hardLink(QDir(m_tmp->path()).filePath(QStringLiteral("none")),
                                    QDir(m_tmp->path()).filePath(QStringLiteral("c.txt"))));
}
