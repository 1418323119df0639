/*
 * Takes the store's database file through creation, seeding, reopening, refusal and shutdown. A
 * call to db() opens the file and brings its schema up to date, and the tests then look inside
 * through sql(). Opening also repairs: a dropped tags table is rebuilt and a leftover guard row is
 * removed. Files that cannot be opened must stay byte for byte as they were, which is checked with
 * a hash. After close() the store can be opened again, but after shutDown() it cannot.
 */
#include "core/schema.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace vexo;
using vexo::test::StoreTest;

namespace {
// Hashes the whole content, so a single changed byte shows, and opens the file read-only so that
// the check itself cannot alter it.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class Lifecycle : public StoreTest {};

TEST_F(Lifecycle, FirstOpenCreatesTheCurrentSchema)
{
    blockOn(store().db());
    EXPECT_EQ(store().dbPath(), QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db")));
    EXPECT_TRUE(QFile::exists(store().dbPath()));
    const int version = sql([](Sql &s) { return s.userVersion(); });
    // The version and the counts in this test are written out on purpose as numbers: a change to
    // the schema has to be repeated here.
    EXPECT_EQ(version, 44);

    // Ordering by rowid lists the tables as they were created, so the comparison below also checks
    // their order. SQLite makes sqlite_sequence by itself for AUTOINCREMENT, which is why it is
    // left out.
    const QStringList tables = sql([](Sql &s) {
        QStringList out;
        for (const Row &r : s.query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence' ORDER BY rowid")))
            out << r.text(u"name");
        return out;
    });
    EXPECT_EQ(tables, schema::allTableNames());
    EXPECT_EQ(tables.size(), 39);

    // Columns in their listed order, sync columns after the table's own.
    const QStringList projectCols = sql([](Sql &s) { return s.columnsOf(QStringLiteral("projects")); });
    EXPECT_EQ(projectCols.first(), QStringLiteral("id"));
    EXPECT_EQ(projectCols.mid(projectCols.size() - 2),
              (QStringList{QStringLiteral("uid"), QStringLiteral("updatedAt")}));
    const QStringList noteCols = sql([](Sql &s) { return s.columnsOf(QStringLiteral("notes")); });
    // The sync columns must not be added a second time to a table that already has one of them.
    EXPECT_EQ(noteCols.count(QStringLiteral("updatedAt")), 1);
    EXPECT_FALSE(sql([](Sql &s) { return s.columnsOf(QStringLiteral("launchers")); }).contains(QStringLiteral("uid")));

    const int triggers = sql([](Sql &s) {
        return int(s.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger'")).toLongLong());
    });
    // Three triggers for each of 33 tables and one more make 100. The 33 unique indexes counted
    // below go with the same number of tables.
    EXPECT_EQ(triggers, 33 * 3 + 1);
    const int uniques = sql([](Sql &s) {
        return int(
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ux_%'"))
                .toLongLong());
    });
    EXPECT_EQ(uniques, 33);
}

TEST_F(Lifecycle, NewDatabaseHoldsTheSeeds)
{
    blockOn(store().db());
    auto rows = sql(
        [](Sql &s) { return s.query(QStringLiteral("SELECT id, name, uid, updatedAt FROM exercises ORDER BY id")); });
    ASSERT_EQ(rows.size(), 100);
    // The exercises have fixed ids from r1 to r100 and a fixed stamp, so they are the same in each
    // new database.
    EXPECT_EQ(rows.first().text(u"uid"), QStringLiteral("r1"));
    EXPECT_EQ(rows.last().text(u"uid"), QStringLiteral("r100"));
    EXPECT_EQ(rows.first().text(u"updatedAt"), QStringLiteral("2026-01-01T00:00:00.000"));
    auto tags = sql([](Sql &s) { return s.query(QStringLiteral("SELECT kind, uid FROM tags")); });
    EXPECT_EQ(tags.size(), 4 + 7 + 5);
    // The uids of tags are not fixed, so only their form is checked: 18 characters with no capital
    // letters.
    for (const Row &t : tags) {
        EXPECT_EQ(t.text(u"uid").size(), 18);
        EXPECT_EQ(t.text(u"uid"), t.text(u"uid").toLower());
    }
}

TEST_F(Lifecycle, NewerFileIsRefusedAndLeftUntouched)
{
    // SQLite creates a missing file but not a missing directory, and the store has not been opened
    // yet.
    QDir().mkpath(dataDir());
    const QString path = QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db"));
    {
        // The block closes this connection before the hash is taken, so the file is complete and
        // no longer in use when the store tries it.
        Sql s(path);
        s.execScript(QStringLiteral("CREATE TABLE x (a); PRAGMA user_version = 45;"));
    }
    const QByteArray before = fileHash(path);
    // The second attempt shows that a refusal leaves no half-open connection behind which a later
    // db() would hand out as if it were valid.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            blockOn(store().db());
            FAIL() << "a newer file was opened";
        } catch (const SqlError &e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("This save was written by a newer version of VeXo Portal (database v45, this build "
                               "understands v44). Update this copy of the Portal before opening it \u2014 "
                               "continuing would corrupt the file."));
        }
    }
    EXPECT_EQ(fileHash(path), before);
}

TEST_F(Lifecycle, NonDatabaseFileIsReportedAndLeftUntouched)
{
    QDir().mkpath(dataDir());
    const QString path = QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 58 characters repeated 200 times give 11600 bytes, far more than SQLite's 100-byte header,
    // so the file is rejected for its content and not for being too short.
    f.write(QByteArray("this is not a database, just some text that is long enough").repeated(200));
    f.close();
    const QByteArray before = fileHash(path);
    EXPECT_THROW(blockOn(store().db()), SqlError);
    EXPECT_EQ(fileHash(path), before);
}

TEST_F(Lifecycle, SecondOpenRunsNoHookAndCloseReopens)
{
    blockOn(store().db());
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO projects (name) VALUES ('P')")); });
    blockOn(store().close());
    blockOn(store().close()); // closing twice is harmless
    reopen();
    blockOn(store().db());
    // Still 100 exercises after the reopening, so the seeds were not inserted again, and the
    // project added before closing is still there.
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM exercises")).toInt(); }), 100);
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM projects")).toInt(); }), 1);
}

TEST_F(Lifecycle, DroppedTagsTableComesBackOnNextOpen)
{
    blockOn(store().db());
    sql([](Sql &s) {
        // The game is stored before the table is dropped, because the new tags are collected from
        // existing records: "RPG / Action" is split at the slash into two genres, the second with
        // sortOrder 101.
        s.exec(QStringLiteral("INSERT INTO backlog (name, genre) VALUES ('G', 'RPG / Action')"));
        s.execScript(QStringLiteral("DROP TABLE tags"));
    });
    // The table is restored only while opening, so the store has to be closed first.
    blockOn(store().close());
    blockOn(store().db());
    auto kinds = sql([](Sql &s) {
        return s.query(QStringLiteral("SELECT value, sortOrder FROM tags WHERE kind='game_genre' ORDER BY sortOrder"));
    });
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0].text(u"value"), QStringLiteral("RPG"));
    EXPECT_EQ(kinds[1].integer(u"sortOrder"), 101);
    // Dropping a table in SQLite also drops its index and triggers. All four must return with it,
    // or changes to tags would no longer be tracked.
    EXPECT_EQ(sql([](Sql &s) {
                  return s
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                             "('ix_tags_kind','trg_tags_ins','trg_tags_upd','trg_tags_del')"))
                      .toInt();
              }),
              4);
}

TEST_F(Lifecycle, LeftoverGuardIsClearedOnOpen)
{
    blockOn(store().db());
    // While a row stands in sync_guard, the triggers do not stamp changes. A row left there, as
    // after a run that ended halfway, would switch stamping off for good if opening did not delete
    // it.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)")); });
    blockOn(store().close());
    blockOn(store().db());
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO projects (name, updatedAt) VALUES ('P', '1999-01-01T00:00:00.000')"));
    });
    const QString stamp =
        sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT updatedAt FROM projects")).toString(); });
    // The insert supplied a stamp from 1999, so a different value proves that the trigger replaced
    // it.
    EXPECT_NE(stamp, QStringLiteral("1999-01-01T00:00:00.000"));
}

// The app ends with a screen's long read still queued: the reads finish before the file goes,
// while the clock and caches they use are still there, and nothing asked later opens it again.
TEST_F(Lifecycle, ShutDownFinishesQueuedReadsAndRefusesLaterOnes)
{
    blockOn(store().db());
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO projects (name) VALUES ('P')")); });
    // The sleep keeps this read running while the next one is queued behind it, so shutDown()
    // meets both unfinished.
    auto slow = store().run([](Sql &s) {
        QThread::msleep(150);
        return s.scalar(QStringLiteral("SELECT COUNT(*) FROM projects")).toInt();
    });
    auto behind =
        store().run([](Sql &s) { return s.scalar(QStringLiteral("SELECT name FROM projects LIMIT 1")).toString(); });
    store().shutDown();
    // Nothing waits for the futures here: they must already be finished when shutDown() returns.
    ASSERT_TRUE(slow.isFinished());
    ASSERT_TRUE(behind.isFinished());
    EXPECT_EQ(slow.result(), 1);
    EXPECT_EQ(behind.result(), QStringLiteral("P"));
    // The refusal arrives through the future, so it is thrown when the future is waited for or its
    // result is read, and the whole sequence belongs inside the check.
    EXPECT_THROW(
        {
            auto later = store().run([](Sql &s) { return s.scalar(QStringLiteral("SELECT 1")).toInt(); });
            later.waitForFinished();
            (void)later.result();
        },
        SqlError);
}
