// What SQLite's authorizer says a job reads and writes: per run of a statement, also of one
// prepared and cached before the recording began, and named as a write's change notice names them.
#include "core/settings/dashboard_settings.h"
#include "core/settings/projects_settings.h"
#include "core/store_reader.h"
#include "core/table_recording.h"
#include "support/test_env.h"

using namespace vexo;

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Tables a, b and c; a view over a; an FTS index over c's rows and one of its own; a trigger on
// b that writes a log.
void makeSchema(Sql &db)
{
    db.execScript(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY, x); CREATE TABLE b (id INTEGER PRIMARY "
                                 "KEY, aId); CREATE TABLE c (id INTEGER PRIMARY KEY, body);"
                                 "CREATE VIEW av AS SELECT x FROM a WHERE x > 0;"
                                 "CREATE VIRTUAL TABLE c_index USING fts5(body, content='c', content_rowid='id');"
                                 "CREATE VIRTUAL TABLE words USING fts5(w);"
                                 "CREATE TABLE log (n); CREATE TRIGGER b_logged AFTER INSERT ON b BEGIN "
                                 "INSERT INTO log (n) SELECT COUNT(*) FROM a; END;"
                                 "INSERT INTO a (x) VALUES (1); INSERT INTO c (body) VALUES ('hello');"
                                 "INSERT INTO c_index (rowid, body) VALUES (1, 'hello'); INSERT INTO words VALUES "
                                 "('hello');"));
}

struct Case {
    const char *sql;
    QStringList reads;
    QStringList writes;
};

} // namespace

TEST(TableRecording, NamesWhatEachStatementReadsAndWritesAsAWriteWouldNameIt)
{
    const QList<Case> cases{
        {"SELECT x FROM a JOIN b ON b.aId = a.id", names({"a", "b"}), {}},
        {"SELECT COUNT(*) FROM b", names({"b"}), {}},
        {"WITH w AS (SELECT x FROM a) SELECT * FROM w", names({"a"}), {}},
        {"SELECT * FROM (SELECT body FROM c) s", names({"c"}), {}},
        // A view counts as the tables it reads.
        {"SELECT x FROM av", names({"a"}), {}},
        // An index over another table's rows counts as that table; one of its own as itself.
        {"SELECT rowid FROM c_index WHERE c_index MATCH 'hello'", names({"c"}), {}},
        {"SELECT w FROM words WHERE words MATCH 'hello'", names({"words"}), {}},
        {"SELECT COUNT(*) FROM words_data", names({"words"}), {}},
        // What a trigger reads is the write's doing; what it writes is the statement's.
        {"INSERT INTO b (aId) VALUES (1)", {}, names({"b", "log"})},
        {"UPDATE a SET x = x + 1 WHERE id IN (SELECT aId FROM b)", names({"a", "b"}), names({"a"})},
        {"DELETE FROM c WHERE id = 99", names({"c"}), names({"c"})},
        // The engine's own tables and temporary ones are no table of the store.
        {"SELECT name FROM sqlite_schema", {}, {}},
        {"CREATE TEMP TABLE scratch AS SELECT x FROM a", names({"a"}), {}},
    };
    Sql db(QStringLiteral(":memory:"));
    makeSchema(db);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TableRecording rec;
        db.exec(QString::fromLatin1(c.sql));
        EXPECT_EQ(rec.reads(), c.reads);
        EXPECT_EQ(rec.writes(), c.writes);
    }
}

TEST(TableRecording, ACachedStatementPreparedBeforeTheRecordingStillTellsItsTablesAtEachRun)
{
    Sql db(QStringLiteral(":memory:"));
    makeSchema(db);
    const QString read = QStringLiteral("SELECT x FROM a JOIN b ON b.aId = a.id");
    db.query(read); // prepared and cached while nothing records
    for (int run = 0; run < 2; ++run) {
        TableRecording rec;
        db.query(read);
        EXPECT_EQ(rec.reads(), names({"a", "b"})) << "run " << run;
    }
    // Outside a recording, runs are not recorded anywhere; a recording sees only its own runs.
    db.query(read);
    TableRecording rec;
    EXPECT_TRUE(rec.reads().isEmpty());
    db.exec(QStringLiteral("INSERT INTO c (body) VALUES ('x')"));
    EXPECT_EQ(rec.reads(), QStringList());
    EXPECT_EQ(rec.writes(), names({"c"}));
}

class TableRecordingStore : public test::StoreTest {};

TEST_F(TableRecordingStore, ASettingReadThroughTheRegistryIsItsChangeAndARawReadTheWholeTable)
{
    blockOn(store().db());
    {
        TableRecording rec;
        test::readSetting(dash_settings::kShowDone);
        EXPECT_EQ(rec.reads(), QStringList{dash_settings::kShowDone.change()});
    }
    {
        TableRecording rec;
        blockOn(settings::members(projects::kStoreStats));
        EXPECT_EQ(rec.reads(), QStringList{projects::kStoreStats.change()});
    }
    {
        TableRecording rec;
        blockOn(settings::getAll({dash_settings::kShowDone.name(), dash_settings::kUserName.name()}));
        QStringList both{dash_settings::kShowDone.change(), dash_settings::kUserName.change()};
        both.sort();
        EXPECT_EQ(rec.reads(), both);
    }
    {
        TableRecording rec;
        sql([](Sql &s) { s.query(QStringLiteral("SELECT key FROM settings")); });
        EXPECT_EQ(rec.reads(), QStringList{QStringLiteral("settings")});
    }
}

TEST_F(TableRecordingStore, TheReadersConnectionIsRecordedAndStillGuarded)
{
    blockOn(store().db());
    StoreReader::instance().close();
    {
        TableRecording rec;
        sql([](Sql &s) {
            StoreReader::instance().beside(
                s, [](Sql &side) { side.query(QStringLiteral("SELECT id FROM journal")); },
                [](Sql &main) { main.query(QStringLiteral("SELECT id FROM todos")); });
        });
        EXPECT_EQ(rec.reads(), names({"journal", "todos"}));
    }
    TableRecording rec;
    const QString denied = blockOn(
        StoreReader::instance().guarded({{QStringLiteral("todos")}}, [](Sql &s, const StoreReader::Guard &guard) {
            try {
                // As the assistant's reads: never from the cache, so that the guard is asked.
                s.prepare(QStringLiteral("SELECT id FROM journal"), false).run();
            } catch (const SqlError &) {
                return guard.deniedTable;
            }
            return QString();
        }));
    EXPECT_EQ(denied, QStringLiteral("journal"));
}
