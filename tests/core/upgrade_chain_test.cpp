// Old database files (tests/fixtures/db/v*.sql, written from the history of the format) reach the
// current version with every table and column of a new file, their data intact and fixed.
#include "core/iso_time.h"
#include "core/schema.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

using namespace vexo;
using vexo::test::StoreTest;

namespace {

// What two databases are compared by: names only. Column types, defaults and the text of a trigger
// are not looked at.
struct Shape {
    QMap<QString, QSet<QString>> columns; // table -> column names
    QSet<QString> triggers;
    QSet<QString> indexes;
};

// SQLite's own objects, such as the automatic indexes behind UNIQUE columns, have names starting
// with sqlite_ and are left out, so only what the schema code creates is listed.
Shape shapeOf(Sql &s)
{
    Shape out;
    for (const Row &r :
         s.query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))) {
        const QString type = r.text(u"type"), name = r.text(u"name");
        if (type == QLatin1String("table")) {
            const QStringList cols = s.columnsOf(name);
            out.columns.insert(name, QSet<QString>(cols.begin(), cols.end()));
        } else if (type == QLatin1String("trigger")) {
            out.triggers.insert(name);
        } else if (type == QLatin1String("index")) {
            out.indexes.insert(name);
        }
    }
    return out;
}

// Built once, in memory, through the same call that creates a new file's tables, so the upgrade
// tests need no list of tables to keep up to date. The static lives until the program ends, which
// makes the returned reference good for every test.
const Shape &newDatabaseShape()
{
    static const Shape shape = [] {
        Sql mem(QStringLiteral(":memory:"));
        schema::create(mem);
        return shapeOf(mem);
    }();
    return shape;
}

// Used to show that a failed upgrade leaves the file the same to the byte, which checks of single
// tables could not prove.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The fixture must be written before the store opens the file, because opening is what runs the
// upgrade. After that, rows and scalar read the upgraded data through the store.
class Upgrade : public StoreTest {
protected:
    QString dbFile() const { return QDir(dataDir()).filePath(QStringLiteral("vexo_portal.db")); }

    // Writes the fixture of `version` where the store will open it, plus any extra SQL.
    void loadFixture(int version, const QString &extra = {})
    {
        QFile f(vexo::test::fixturePath(QStringLiteral("db/v%1.sql").arg(version)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        ASSERT_TRUE(QDir().mkpath(dataDir()));
        // This connection is local, so it is gone when the function returns and before the store
        // opens the same file.
        Sql s(dbFile());
        s.execScript(QString::fromUtf8(f.readAll()));
        if (!extra.isEmpty())
            s.execScript(extra);
        // The upgrade goes by the version number in the file. A fixture that failed to set it
        // would start at the wrong step and test something else.
        ASSERT_EQ(s.userVersion(), version);
    }

    // Asking the store for its database opens the file and upgrades it; blockOn waits for that,
    // and a failed step comes out here as an exception.
    void upgradeFixture(int version)
    {
        loadFixture(version);
        blockOn(store().db());
    }

    QList<Row> rows(const QString &query)
    {
        return sql([query](Sql &s) { return s.query(query); });
    }
    QVariant scalar(const QString &query)
    {
        return sql([query](Sql &s) { return s.scalar(query); });
    }

    // Fixes the clock so the inbox filing's stamps can be checked.
    const QDateTime fixed{QDate(2025, 6, 1), QTime(12, 0)};
};

class UpgradeFrom : public Upgrade, public ::testing::WithParamInterface<int> {};

// Covers what must hold from any old version, whatever data the file had. The tests for single
// versions check the data itself.
TEST_P(UpgradeFrom, ReachesTheCurrentFormat)
{
    upgradeFixture(GetParam());
    // A new format version has to be raised here as well.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")).toInt(), 44);

    const Shape got = sql([](Sql &s) { return shapeOf(s); });
    const Shape &want = newDatabaseShape();
    // Both key lists come sorted out of a map, so they can be compared directly. This shows
    // missing or surplus tables before the columns are looked at.
    EXPECT_EQ(QStringList(got.columns.keys()), QStringList(want.columns.keys()));
    for (auto it = want.columns.cbegin(); it != want.columns.cend(); ++it) {
        // Starts as all the wanted columns and loses each one that is found. If id and title are
        // wanted and id and x are there, title stays in missing and x lands in extra. A table that
        // is absent altogether gives an empty set, so all its columns are reported.
        QStringList missing(it.value().begin(), it.value().end());
        QStringList extra;
        for (const QString &c : got.columns.value(it.key())) {
            if (!missing.removeOne(c))
                extra << c;
        }
        EXPECT_TRUE(missing.isEmpty()) << it.key().toStdString() << " lacks " << missing.join(u',').toStdString();
        EXPECT_TRUE(extra.isEmpty()) << it.key().toStdString() << " has extra " << extra.join(u',').toStdString();
    }
    EXPECT_EQ(got.triggers, want.triggers);
    // The sets of indexes are not compared as a whole, because an upgraded file may differ from a
    // new one there: the unique uid indexes depend on which tables were synced when that step ran.
    // Only these two are required of every file.
    EXPECT_TRUE(got.indexes.contains(QStringLiteral("ix_tags_kind")));
    EXPECT_TRUE(got.indexes.contains(QStringLiteral("ix_ai_messages_chat")));

    // Every row of a synced table carries its identity and stamp, and the guard is off.
    for (const QString &t : schema::syncedTables()) {
        const int unstamped =
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid IS NULL OR updatedAt IS NULL").arg(t)).toInt();
        EXPECT_EQ(unstamped, 0) << t.toStdString();
    }
    // Settings are checked apart from the synced tables, and for the stamp alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE updatedAt IS NULL")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toInt(), 0);
    // Built-in vocabularies arrive with the tags table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tags WHERE builtIn = 1")).toInt(), 4 + 7 + 5);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UpgradeFrom, ::testing::Values(1, 13, 23, 28, 39, 42, 43),
                         [](const auto &info) { return "v" + std::to_string(info.param); });

// The longest way through the chain: each later step runs on rows that earlier steps have just
// altered or filled in.
TEST_F(Upgrade, FromVersion1KeepsDataAndFillsNewColumns)
{
    upgradeFixture(1);
    auto todos = rows(QStringLiteral(
        "SELECT id, title, sortOrder, priority, boardCol, onDashboard, uid, updatedAt FROM todos ORDER BY id"));
    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[1].text(u"title"), QStringLiteral("third"));
    for (const Row &t : todos) {
        // Old to-dos had no order of their own, so each takes its id and the list keeps the
        // sequence in which it was made.
        EXPECT_EQ(t.integer(u"sortOrder"), t.integer(u"id"));
        EXPECT_EQ(t.integer(u"priority"), 0);
        EXPECT_EQ(t.text(u"boardCol"), QStringLiteral("backlog"));
        // Rows older than sync get a uid made from their id, such as r1 for id 1, together with
        // one fixed stamp instead of the time of the upgrade.
        EXPECT_EQ(t.text(u"uid"), QStringLiteral("r%1").arg(t.integer(u"id")));
        EXPECT_EQ(t.text(u"updatedAt"), QLatin1String(schema::kPreSyncStamp));
    }
    auto notes = rows(QStringLiteral("SELECT text, updatedAt, images, folder FROM notes ORDER BY id"));
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].text(u"updatedAt"), QStringLiteral("2020-01-02T00:00:00.000")); // the note's own edit time
    EXPECT_EQ(notes[1].text(u"updatedAt"), QLatin1String(schema::kPreSyncStamp));
    EXPECT_EQ(notes[0].text(u"images"), QStringLiteral("[]"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT source FROM launchers")).toString(), QStringLiteral("manual"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT category FROM projects WHERE name='Portal'")).toString(),
              QStringLiteral("app"));
    auto setting = rows(QStringLiteral("SELECT value, updatedAt FROM settings WHERE key='currency'"));
    ASSERT_EQ(setting.size(), 1);
    EXPECT_EQ(setting[0].text(u"value"), QStringLiteral("EUR"));
    EXPECT_EQ(setting[0].text(u"updatedAt"), QLatin1String(schema::kPreSyncStamp));

    // Starter and cable exercises, then the catalogue: the cable list's abduction stays beside
    // the catalogue's adduction, and no catalogue name appears twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM exercises")).toInt(), 101);
    // No catalogue picture key was attached to this one. A NULL turns into an empty string here,
    // and Qt treats a null and an empty QString as equal.
    EXPECT_EQ(scalar(QStringLiteral("SELECT asset FROM exercises WHERE name='Cable hip abduction'")).toString(),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM exercises WHERE name='Cable hip adduction'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM exercises WHERE name='Push-ups'")).toInt(), 1);
    // The single Push-ups row has the catalogue's key, so the catalogue completed the starter
    // exercise rather than adding a second.
    EXPECT_EQ(scalar(QStringLiteral("SELECT asset FROM exercises WHERE name='Push-ups'")).toString(),
              QStringLiteral("push_ups"));

    // Platforms already in use become tags: "iOS · Android" and "android" give two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tags WHERE kind='project_platform'")).toInt(), 2);
}

TEST_F(Upgrade, FromVersion13OrdersTodosByIdAndDropsRetiredTables)
{
    upgradeFixture(13);
    auto todos = rows(QStringLiteral("SELECT id, sortOrder, boardCol FROM todos ORDER BY id"));
    ASSERT_EQ(todos.size(), 3);
    for (const Row &t : todos)
        EXPECT_EQ(t.integer(u"sortOrder"), t.integer(u"id"));
    // The board column is not simply set to one value: the to-dos of version 1 all end in backlog,
    // while this one must be in doing.
    EXPECT_EQ(todos[0].text(u"boardCol"), QStringLiteral("doing"));
    EXPECT_FALSE(sql([](Sql &s) { return s.tableExists(QStringLiteral("releases")); }));
    EXPECT_FALSE(sql([](Sql &s) { return s.tableExists(QStringLiteral("content_items")); }));
}

TEST_F(Upgrade, FromVersion23FlagsUnsoldRecordsAsOwned)
{
    upgradeFixture(23);
    // Kept as variants because the test has to tell NULL from 0, which toInt would make the same.
    // Records that are not flagged must stay NULL.
    QMap<QString, QVariant> flags;
    for (const Row &r : rows(QStringLiteral("SELECT name, ownedFlag FROM inventory")))
        flags.insert(r.text(u"name"), r.value(u"ownedFlag"));
    EXPECT_EQ(flags.value(QStringLiteral("Abbey Road")).toInt(), 1);
    EXPECT_EQ(flags.value(QStringLiteral("Blue")).toInt(), 1);         // "lp" in lower case
    EXPECT_EQ(flags.value(QStringLiteral("Kind of Blue")).toInt(), 1); // "Lp"
    EXPECT_TRUE(flags.value(QStringLiteral("Sold record")).isNull());  // sold for 25
    EXPECT_TRUE(flags.value(QStringLiteral("Lamp")).isNull());
    EXPECT_TRUE(flags.value(QStringLiteral("Nameless")).isNull());
}

// Two projects with one name are merged into the one with the lower id, and every table that
// refers to a project has to follow. A table left out of the merge would keep rows pointing at
// project 7, which is gone.
TEST_F(Upgrade, FromVersion28InstallsSyncAndMergesDuplicates)
{
    upgradeFixture(28);
    // Project 7 was a second "A": its records now belong to project 3 and it is gone.
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM projects ORDER BY id")).size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM projects WHERE id=7")).toInt(), 0);
    for (const char *t : {"todos", "notes", "builds", "reminders", "project_files"}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE projectId=7").arg(QLatin1String(t))).toInt(), 0)
            << t;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM todos WHERE projectId=3")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT projectId FROM notes")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT projectId FROM builds")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT projectId FROM reminders")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT projectId FROM project_files")).toInt(), 3);
    // Project 8 is no duplicate, so its to-do must not be moved.
    EXPECT_EQ(scalar(QStringLiteral("SELECT projectId FROM todos WHERE title='other'")).toInt(), 8);
    // The merge ran under the guard: no tombstones, and re-pointed rows keep their first stamp.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tombstones")).toInt(), 0);
    // Re-pointing is an update and would normally give the row a new stamp. The old stamp shows
    // that the merge did not pass for an edit by the user.
    EXPECT_EQ(scalar(QStringLiteral("SELECT updatedAt FROM todos WHERE title='move'")).toString(),
              QLatin1String(schema::kPreSyncStamp));
    EXPECT_EQ(scalar(QStringLiteral("SELECT uid FROM projects WHERE id=3")).toString(), QStringLiteral("r3"));

    // Subscriptions: the later of two with the same name and cycle goes; another cycle stays.
    auto subs = rows(QStringLiteral("SELECT id, cycle, price FROM subscriptions ORDER BY id"));
    ASSERT_EQ(subs.size(), 2);
    // The price tells which of the two was kept, since name and cycle are the same in both.
    EXPECT_EQ(subs[0].real(u"price"), 10);
    EXPECT_EQ(subs[1].text(u"cycle"), QStringLiteral("Yearly"));

    // Unique uid indexes only on tables synced by then; later tables have none.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ux\\_%' ESCAPE '\\'"))
                  .toInt(),
              27);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='ux_meetings_uid'")).toInt(), 0);

    // The catalogue meets the user's exercises: no second Push-ups, the catalogue's keys filled in.
    auto push =
        rows(QStringLiteral("SELECT name, asset, measure, bodyweight FROM exercises WHERE lower(name)='push-ups'"));
    // The user's exercise was spelled in lower case, so the catalogue has to match names without
    // regard to case. The row keeps the user's spelling and gains the key and the bodyweight mark.
    ASSERT_EQ(push.size(), 1);
    EXPECT_EQ(push[0].text(u"name"), QStringLiteral("push-ups"));
    EXPECT_EQ(push[0].text(u"asset"), QStringLiteral("push_ups"));
    EXPECT_EQ(push[0].integer(u"bodyweight"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT measure FROM exercises WHERE name='Plank'")).toString(),
              QStringLiteral("time"));
    // An exercise the catalogue does not know stays marked as the user's own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT custom FROM exercises WHERE name='My curl'")).toInt(), 1);
}

// Four project files lead to only two new attachments: a.pdf was attached before the upgrade, and
// of the two rows sharing a path only the first is copied.
TEST_F(Upgrade, FromVersion39CopiesProjectFilesIntoAttachmentsOnce)
{
    upgradeFixture(39);
    auto att = rows(QStringLiteral("SELECT entityType, entityId, name, path FROM attachments ORDER BY id"));
    ASSERT_EQ(att.size(), 3);
    EXPECT_EQ(att[0].text(u"path"), QStringLiteral("/f/a.pdf")); // was there already
    EXPECT_EQ(att[1].text(u"path"), QStringLiteral("/f/b.pdf"));
    EXPECT_EQ(att[1].integer(u"entityId"), 5);
    EXPECT_EQ(att[2].text(u"name"), QStringLiteral("c.pdf")); // the first of two with that path
    EXPECT_EQ(att[2].integer(u"entityId"), 6);
    for (const Row &a : att)
        EXPECT_EQ(a.text(u"entityType"), QStringLiteral("project"));
    // The files are copied, not moved, so the source table keeps all its rows, the duplicate
    // included.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM project_files")).toInt(), 4);
}

class UpgradeInbox : public Upgrade, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradeInbox, FilesWaitingLinesAsNotesAfterTheVocabularies)
{
    // Must come before the upgrade, since the filing stamps are written while it runs.
    fixClock(fixed);
    upgradeFixture(GetParam());
    const QString now = localIso(fixed);
    auto notes = rows(QStringLiteral("SELECT text FROM notes WHERE folder='Inbox' ORDER BY id"));
    // Of four inbox lines only the first and the last become notes; the second is blank and the
    // third was filed earlier.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].text(u"text"), QStringLiteral("buy milk"));
    EXPECT_EQ(notes[1].text(u"text"), QStringLiteral("call mom"));
    auto inbox = rows(QStringLiteral("SELECT text, filedAt, filedTo FROM inbox ORDER BY id"));
    ASSERT_EQ(inbox.size(), 4);
    EXPECT_EQ(inbox[0].text(u"filedAt"), now);
    EXPECT_EQ(inbox[0].text(u"filedTo"), QStringLiteral("note"));
    EXPECT_TRUE(inbox[1].value(u"filedAt").isNull()); // only blanks: neither copied nor marked
    EXPECT_TRUE(inbox[1].value(u"filedTo").isNull());
    // A line that was filed before keeps its own time; stamping it again would give the time of
    // this upgrade.
    EXPECT_EQ(inbox[2].text(u"filedAt"), QStringLiteral("2025-03-02T09:00:00.000")); // filed before
    EXPECT_EQ(inbox[3].text(u"filedAt"), now);

    // The vocabularies came first: tags stands before meetings in the file's catalogue when
    // the upgrade made both.
    const int tagsAt = scalar(QStringLiteral("SELECT rowid FROM sqlite_master WHERE name='tags'")).toInt();
    const int meetingsAt = scalar(QStringLiteral("SELECT rowid FROM sqlite_master WHERE name='meetings'")).toInt();
    // Rows of sqlite_master stand in the order the tables were made, so a lower rowid means made
    // earlier. The version 43 file already had meetings, and its position there says nothing about
    // this upgrade.
    if (GetParam() < 43) {
        EXPECT_LT(tagsAt, meetingsAt);
    }
    // The table is new and empty when coming from 42, while the one meeting in the version 43 file
    // must survive.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM meetings")).toInt(), GetParam() < 43 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UpgradeInbox, ::testing::Values(42, 43),
                         [](const auto &info) { return "v" + std::to_string(info.param); });

// Checks that a value already stored in ai_messages is left as it was, and that genres found in
// the user's records become tags.
TEST_F(Upgrade, FromVersion42KeepsExistingReasoningAndHarvestsGenres)
{
    upgradeFixture(42);
    EXPECT_EQ(scalar(QStringLiteral("SELECT reasoning FROM ai_messages")).toString(), QStringLiteral("thought"));
    auto genres =
        rows(QStringLiteral("SELECT value, sortOrder, builtIn FROM tags WHERE kind='game_genre' ORDER BY sortOrder"));
    ASSERT_EQ(genres.size(), 2);
    EXPECT_EQ(genres[0].text(u"value"), QStringLiteral("Roguelike"));
    EXPECT_EQ(genres[1].text(u"value"), QStringLiteral("Action"));
    EXPECT_EQ(genres[1].integer(u"sortOrder"), 101);
    // Gathered genres are not marked as built in, which keeps them out of the count of built-in
    // vocabularies.
    EXPECT_EQ(genres[0].integer(u"builtIn"), 0);
}

TEST_F(Upgrade, FailingStepRollsBackAndLeavesTheOldFile)
{
    // A trigger of the user's that refuses updates of to-dos makes step 14's fix fail.
    loadFixture(
        13, QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON todos BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Taken after the trigger was added, so it describes the exact file that the upgrade starts
    // from.
    const QByteArray before = fileHash(dbFile());
    // The second round shows that a failure is not remembered as an open database: asking again
    // tries the upgrade again and meets the same refusal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            blockOn(store().db());
            FAIL() << "the upgrade succeeded";
        } catch (const SqlError &e) {
            // The text of the trigger shows that the upgrade stopped at the intended place and not
            // for some other reason.
            EXPECT_TRUE(e.message().contains(QStringLiteral("refused"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(fileHash(dbFile()), before);
    // Opened directly, because going through the store would start the upgrade once more.
    Sql s(dbFile());
    EXPECT_EQ(s.userVersion(), 13);
    // Neither a column nor a table that the upgrade adds may remain, so the steps before the
    // failing one are undone along with it.
    EXPECT_FALSE(s.columnsOf(QStringLiteral("todos")).contains(QStringLiteral("priority")));
    EXPECT_FALSE(s.tableExists(QStringLiteral("reminders")));
}
