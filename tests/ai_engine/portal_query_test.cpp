// The assistant's read-only queries: the statement filter, the table of rows, the guarded
// connection (tables it may read, the time limit, the row cap), the column descriptions, the
// overview, the search and the project look-up.
#include "ai/portal_data.h"
#include "ai/portal_query.h"
#include "engine_test_util.h"
#include "support/case_name.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace vexo;
using namespace vexo::test;

namespace {

// Follows a query of the assistant from its text to the answer it reads. The filter looks at the
// wording first, then the guarded connection decides which tables may be read and stops statements
// that run too long, and the rows come back as lines of text. Refusals and SQLite errors come back
// as sentences too, so the tests compare strings and expect no exceptions. Most tests work on a
// fresh store through the Queries fixture; describe, overview, searchAll and findProjects are
// called on the same data without any SQL from the caller.
struct Filter {
    const char *name;
    const char *sql;
    const char *sentence; // nullptr: may run
};

// Stands in the same namespace as Filter, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Filter &f, std::ostream *os) { *os << '"' << f.sql << '"'; }

class QueryFilter : public ::testing::TestWithParam<Filter> {};

TEST_P(QueryFilter, RefusesWithItsSentence)
{
    const auto refusal = PortalQuery::refuse(QString::fromUtf8(GetParam().sql));
    // The message behind the expectation is evaluated just when it fails, so refusal is not
    // dereferenced while it is empty.
    if (!GetParam().sentence)
        EXPECT_FALSE(refusal.has_value()) << refusal->toStdString();
    else
        EXPECT_EQ(refusal.value_or(QStringLiteral("<none>")), QString::fromUtf8(GetParam().sentence));
}

// The answer to a statement whose first word is neither SELECT nor WITH.
const char *kOnlySelect =
    "Only SELECT (or WITH ... SELECT) can be run here. To change a record use create_record or update_record.";

// Semicolons at the end are ignored, one between statements is not. Forbidden words count as whole
// words, so createdAt and my_update_log pass, but quotes are not taken into account, so a text
// that contains Update is refused. The sentence repeats the word as it was typed. The insert
// behind WITH passes the check of the first word and is caught by this one.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryFilter,
    ::testing::Values(Filter{"trailing_semicolons", "select 1 ;  ;", nullptr},
                      Filter{"select_with_common_table", "  WITH x AS (SELECT 1) SELECT * FROM x", nullptr},
                      Filter{"word_update_inside_a_name", "SELECT createdAt FROM my_update_log", nullptr},
                      Filter{"two_statements", "select 1; select 2", "Send one statement at a time — no semicolons."},
                      Filter{"only_semicolons", " ; ", "The query was empty."},
                      Filter{"explain", "EXPLAIN SELECT 1", kOnlySelect},
                      Filter{"insert", "INSERT INTO todos (title) VALUES ('x')", kOnlySelect},
                      Filter{"update_in_a_text", "SELECT * FROM todos WHERE title LIKE '%Update%'",
                             "The word \"Update\" is not allowed in a query. This tool reads; it never writes."},
                      Filter{"insert_after_with", "WITH t AS (SELECT 1) insert INTO todos SELECT * FROM t",
                             "The word \"insert\" is not allowed in a query. This tool reads; it never writes."}),
    vexo::test::caseName);

TEST(QueryCells, OneLineAtMostSixtyUnits)
{
    // NULL becomes an empty cell, not a word.
    EXPECT_EQ(PortalQuery::_cell(QVariant()), QString());
    EXPECT_EQ(PortalQuery::_cell(qlonglong(42)), QStringLiteral("42"));
    // A real number keeps its decimal, so it can be told from the integer 2.
    EXPECT_EQ(PortalQuery::_cell(2.0), QStringLiteral("2.0"));
    EXPECT_EQ(PortalQuery::_cell(0.1), QStringLiteral("0.1"));
    // A line break inside a value would split the row over two lines, so it becomes a blank.
    EXPECT_EQ(PortalQuery::_cell(QStringLiteral(" two\nlines ")), QStringLiteral("two lines"));
    EXPECT_EQ(PortalQuery::_cell(QString(60, QLatin1Char('x'))), QString(60, QLatin1Char('x')));
    // The limit of 60 does not include the ellipsis, so a shortened cell is 61 units long.
    EXPECT_EQ(PortalQuery::_cell(QString(61, QLatin1Char('x'))), QString(60, QLatin1Char('x')) + QChar(0x2026));
}

class Queries : public EngineTest {
protected:
    // Returns the text the assistant would read, whether that is a table of rows or a refusal.
    QString select(const QString &q) { return blockOn(PortalQuery::select(q)); }
};

TEST_F(Queries, SixtyOneRowsShowSixtyAndTheNote)
{
    sql([](Sql &db) {
        // One row more than the 60 that are shown, the smallest number that brings up the note.
        for (int i = 1; i <= 61; ++i)
            db.exec(QStringLiteral("INSERT INTO todos (title) VALUES (?)"), {QStringLiteral("Task %1").arg(i)});
    });
    const QString out = select(QStringLiteral("SELECT id, title FROM todos ORDER BY id;"));
    const QStringList lines = out.split(QLatin1Char('\n'));
    // The header, 60 rows and the note.
    ASSERT_EQ(lines.size(), 62);
    EXPECT_EQ(lines.first(), QStringLiteral("id | title"));
    EXPECT_EQ(lines.at(1), QStringLiteral("1 | Task 1"));
    EXPECT_EQ(lines.at(60), QStringLiteral("60 | Task 60"));
    EXPECT_EQ(lines.last(), QStringLiteral("… 1 more rows not shown (61 total). Add a LIMIT or an aggregate."));
}

TEST_F(Queries, ValuesNoRowsAndRejections)
{
    // The NULL leaves nothing between its bars, so the columns still line up by count.
    EXPECT_EQ(select(QStringLiteral("SELECT 2.0 AS r, NULL AS n, 3 AS i")), QStringLiteral("r | n | i\n2.0 |  | 3"));
    // Without rows there is a sentence and no header line.
    EXPECT_EQ(select(QStringLiteral("SELECT title FROM todos")), QStringLiteral("No rows matched."));
    // SQLite's own message is passed on, with a hint on where to find the right names.
    EXPECT_EQ(select(QStringLiteral("SELECT nope FROM todos")),
              QStringLiteral("SQLite rejected that query: no such column: nope\nCall describe_data to check the table "
                             "and column names."));
    // A table function that reads no stored table is permitted, although json_each is not among
    // the listed tables.
    EXPECT_EQ(select(QStringLiteral("SELECT value FROM json_each('[1,2]')")), QStringLiteral("value\n1\n2"));
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) n FROM fin_profiles")), QStringLiteral("n\n0"));
    // One value may hold at most a megabyte.
    EXPECT_EQ(select(QStringLiteral("SELECT length(zeroblob(1048576)) n")), QStringLiteral("n\n1048576"));
    // One byte over 1048576, which is 1024 times 1024, is refused by SQLite itself, and the error
    // takes the same path as a wrong column name.
    EXPECT_EQ(select(QStringLiteral("SELECT length(zeroblob(1048577)) n")),
              QStringLiteral("SQLite rejected that query: string or blob too big\nCall describe_data to check the "
                             "table and column names."));
}

TEST_F(Queries, RowsBeyondTenThousandAreNotFetched)
{
    // Counts upwards without an end, so the queries below stop because of the cap or their own
    // LIMIT.
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    QString out = select(endless + QStringLiteral("SELECT x FROM c"));
    // Fetching ends at 10000 rows and 60 are shown, which leaves 9940. The real total is unknown,
    // so both numbers are given as "more than".
    EXPECT_TRUE(out.endsWith(
        QStringLiteral("\n… more than 9940 rows not shown (more than 10000 in total). Add a LIMIT or an aggregate.")))
        << out.right(120).toStdString();
    // Exactly 10000 rows gives the exact wording. Telling this from the case above takes finding
    // out whether another row follows the ten-thousandth.
    out = select(endless + QStringLiteral("SELECT x FROM c LIMIT 10000"));
    EXPECT_TRUE(
        out.endsWith(QStringLiteral("\n… 9940 more rows not shown (10000 total). Add a LIMIT or an aggregate.")));
}

TEST_F(Queries, OnlyTheSectionsTablesCanBeRead)
{
    // The refusal names every readable table, so the assistant can correct its query without
    // another look-up. The order is part of the expected text.
    const QString tables = QStringLiteral(
        "It can read these tables: todos, notes, projects, events, reminders, inventory, subscriptions, backlog, "
        "media, "
        "books, goals, goal_milestones, habits, fin_entries, debts, recipes, journal, builds, focus_sessions, "
        "fin_profiles.");
    // The second field is the table the refusal must name: in a join the closed one of the two,
    // and for a CTE the table it reads, not the name of the CTE.
    struct Case {
        const char *sql;
        const char *table;
    } cases[] = {
        {"SELECT * FROM settings", "settings"},
        {"SELECT COUNT(*) FROM ai_messages", "ai_messages"},
        {"SELECT t.title FROM todos t JOIN tombstones x ON x.uid = t.uid", "tombstones"},
        {"SELECT name FROM sqlite_master", "sqlite_master"},
        {"WITH s AS (SELECT value FROM settings) SELECT * FROM s", "settings"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(select(QString::fromLatin1(c.sql)),
                  QStringLiteral("The table \"%1\" is not open to the assistant. ").arg(QLatin1String(c.table)) +
                      tables)
            << c.sql;
    // Pragmas as table functions are refused too.
    EXPECT_TRUE(select(QStringLiteral("SELECT * FROM pragma_table_info('settings')")).contains(QStringLiteral("not")));
    // The store's own connection still reads them.
    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toLongLong(), 0);
}

// Denied unless listed: a table or view that a newer version, the user or another program added
// to the file is closed like the settings, read directly, through a view, a CTE or a subquery.
TEST_F(Queries, ATableCreatedOutsideTheSchemaIsRefused)
{
    // Plants a recognisable value in an unlisted table, a view over that table, and a view over a
    // table that is listed.
    sql([](Sql &db) {
        db.execScript(QStringLiteral("CREATE TABLE bank_logins (site TEXT, password TEXT);"
                                     "INSERT INTO bank_logins VALUES ('bank', 'hunter2');"
                                     "CREATE VIEW open_todos AS SELECT title FROM todos;"
                                     "CREATE VIEW logins AS SELECT * FROM bank_logins;"));
    });
    // The next query opens its connection with the new tables and views already in the file.
    PortalQuery::reset();
    const QString refused = QStringLiteral("The table \"bank_logins\" is not open to the assistant. It can read");
    // Each statement reaches the same table by another path. For the view logins the refusal names
    // bank_logins, the table underneath.
    for (const char *statement :
         {"SELECT * FROM bank_logins", "SELECT COUNT(*) FROM bank_logins", "SELECT * FROM logins",
          "WITH s AS (SELECT password FROM bank_logins) SELECT * FROM s",
          "SELECT (SELECT password FROM bank_logins LIMIT 1) p", "SELECT t.title FROM todos t, bank_logins b"}) {
        const QString out = select(QString::fromLatin1(statement));
        EXPECT_TRUE(out.startsWith(refused)) << statement << " gave " << out.toStdString();
        // Looks for the stored value as well, because a refusal followed by rows would still pass
        // the check of its beginning.
        EXPECT_FALSE(out.contains(QStringLiteral("hunter2")));
    }
    // A view is not listed either, even one over a listed table; a CTE of the same name as a
    // closed table is refused with it, while any other CTE reads.
    EXPECT_TRUE(select(QStringLiteral("SELECT title FROM open_todos"))
                    .startsWith(QStringLiteral("The table \"open_todos\" is not open to the assistant.")));
    // The CTE here has its own data and does not touch the stored table; it is refused for its
    // name alone.
    EXPECT_TRUE(select(QStringLiteral("WITH bank_logins AS (SELECT 1 x) SELECT COUNT(*) FROM bank_logins"))
                    .startsWith(refused));
    EXPECT_EQ(select(QStringLiteral("WITH c AS (SELECT 1 x) SELECT COUNT(*) n FROM c")), QStringLiteral("n\n1"));
}

TEST_F(Queries, AnEndlessQueryStopsAfterFiveSecondsWhileTheInterfaceRuns)
{
    QElapsedTimer since;
    qint64 last = 0, worstGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    // The timer fires in the test's own event loop every 5 ms. If the query held that loop, no
    // tick could run, so the longest gap between two ticks shows how long the interface would have
    // stood still.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = since.elapsed();
        worstGap = std::max(worstGap, now - last);
        last = now;
    });
    // Opens the connection beforehand, so that its opening does not count towards the measured
    // time.
    blockOn(PortalQuery::findProjects(QStringLiteral("warm the connection up")));
    // A save of the store meanwhile waits for the read instead of failing.
    auto save = QtConcurrent::run([this] {
        // Gives the query time to start, so the write falls into the five seconds in which it
        // runs.
        QThread::msleep(300);
        try {
            sql([](Sql &db) { db.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('saved')")); });
            return QStringLiteral("saved");
        } catch (const SqlError &e) {
            return e.message();
        }
    });
    // Started before the timer, because the first tick already reads it.
    since.start();
    tick.start();
    // COUNT(*) over an endless recursion never delivers a row, so the row cap cannot end it; that
    // leaves the time limit.
    const QString out = select(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c"));
    const qint64 took = since.elapsed();
    tick.stop();
    EXPECT_EQ(out, QStringLiteral("The query ran longer than 5 seconds and was stopped. Add a LIMIT or an aggregate."));
    // The lower bound shows that the query was not stopped early, and the upper one allows two
    // seconds for the stop to take effect.
    EXPECT_GE(took, 5000);
    EXPECT_LT(took, 7000);
    // A blocked interface would miss the whole five seconds; a loaded machine (tests running in
    // parallel on two cores) delays a tick by a few hundred ms at worst.
    EXPECT_LT(worstGap, 1000);
    save.waitForFinished();
    EXPECT_EQ(save.result(), QStringLiteral("saved"));
    // The connection answers again at once.
    EXPECT_EQ(select(QStringLiteral("SELECT 1 AS one")), QStringLiteral("one\n1"));
}

TEST_F(Queries, DescribeOneSectionOrAll)
{
    // The name is accepted in any case. The answer is a line with the section and its table, then
    // the columns, indented by two blanks.
    const QString books = blockOn(PortalQuery::describe(QStringLiteral("Books")));
    EXPECT_TRUE(books.startsWith(QStringLiteral("books (table \"books\")\n  id INTEGER, title TEXT, author TEXT")))
        << books.toStdString();
    // An unknown name is answered with the list of valid ones, so the caller can choose again.
    EXPECT_EQ(blockOn(PortalQuery::describe(QStringLiteral("inbox"))),
              QStringLiteral("There is no section called \"inbox\". The sections are: ") + sectionNameList() +
                  QLatin1Char('.'));
    // The section is still known, but its table is gone. That gets a different sentence from an
    // unknown name.
    sql([](Sql &db) { db.execScript(QStringLiteral("DROP TABLE debts")); });
    EXPECT_EQ(blockOn(PortalQuery::describe(QStringLiteral("debts"))),
              QStringLiteral("That table does not exist in this save."));
    // A blank name asks for all sections.
    const QString all = blockOn(PortalQuery::describe(QStringLiteral("  ")));
    EXPECT_TRUE(all.startsWith(QStringLiteral("Sections, and the tables behind them.\nQuery them with query_data "
                                              "using the table name.\n\ntodos (table \"todos\")\n  id INTEGER, ")));
    // In the full list a missing table is left out silently instead of being reported.
    EXPECT_FALSE(all.contains(QStringLiteral("debts (table")));
    EXPECT_TRUE(all.contains(QStringLiteral("\n\nfocus_sessions (table \"focus_sessions\")")));
    // The text ends with how tables refer to each other, which the column lists alone do not show.
    EXPECT_TRUE(all.endsWith(QStringLiteral("fin_entries.profileId points at fin_profiles.id.")));
}

TEST_F(Queries, OverviewWithoutTheDebtsTable)
{
    // The overview counts upcoming events from today, so the day has to be fixed. The time matters
    // too: one of the events below lies an hour before it.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    addProject(QStringLiteral("A"), 0, QStringLiteral("live"));
    addProject(QStringLiteral("B"), 1, QStringLiteral("dev"));
    addProject(QStringLiteral("C"), 2, QStringLiteral("dev"));
    addTodo(QStringLiteral("open"));
    // With a completion time this one is no longer open, but it still counts among the 2 to-dos.
    addTodo(QStringLiteral("done"), {}, QStringLiteral("2026-05-01T10:00:00.000"));
    sql([](Sql &db) {
        // Upcoming counts from the start of the day, so the 08:00 event is included at 09:00 and
        // the one from 3 May is not. The inventory value takes the owned item alone, 400.50. For
        // subscriptions, 10 a month plus 120 a year divided by 12 makes 20.00 a month, or 240.00 a
        // year; the cancelled one and the one with a lower-case status are left out. Of the two
        // goals, which differ in the case of their status, one counts.
        db.execScript(QStringLiteral(
            "DROP TABLE debts;"
            "INSERT INTO events (title, startAt) VALUES ('past', '2026-05-03T10:00:00.000'),"
            " ('today', '2026-05-04T08:00:00.000'), ('later', '2026-06-01');"
            "INSERT INTO inventory (name, price, ownedFlag) VALUES ('Deck', 400.5, 1), ('Sold', 99, 0);"
            "INSERT INTO subscriptions (name, price, cycle, status) VALUES ('Music', 10, 'Monthly', 'Active'),"
            " ('Cloud', 120, 'yearly', 'Active'), ('Old', 50, 'Monthly', 'Cancelled'),"
            " ('Lowercase', 10, 'Monthly', 'active');"
            "INSERT INTO goals (title, status) VALUES ('Run', 'active'), ('Read', 'Active');"));
    });
    const QString out = blockOn(PortalQuery::overview());
    // The dropped debts table has no line in the counts, and the rest of the overview is
    // unaffected.
    EXPECT_EQ(out, QStringLiteral("SECTION COUNTS\n- todos: 2\n- notes: 0\n- projects: 3\n- events: 3\n- reminders: 0\n"
                                  "- inventory: 2\n- subscriptions: 4\n- games: 0\n- media: 0\n- books: 0\n- goals: 2\n"
                                  "- milestones: 0\n- habits: 0\n- finances: 0\n- recipes: 0\n- journal: 0\n"
                                  "- builds: 0\n- focus_sessions: 0\n\nHEADLINES\n- open to-dos: 1\n"
                                  "- upcoming events: 2\n- inventory value (owned): 400.50\n"
                                  "- subscriptions: 20.00 per month (240.00 per year)\n- active goals: 1\n"
                                  "- projects by status: dev: 2, live: 1\n\n"
                                  "Use describe_data for columns, then query_data for anything more specific."));
}

TEST_F(Queries, SearchEverywhere)
{
    sql([](Sql &db) {
        // The doubled quotes are SQL's way of writing one apostrophe, so the stored texts read
        // "it's".
        db.execScript(QStringLiteral("INSERT INTO notes (text) VALUES ('it''s done'), ('plain');"
                                     "INSERT INTO books (title, notes) VALUES ('Dune', 'it''s long');"));
    });
    // Blanks around the text and its case are ignored, and the apostrophe must not end a string in
    // the SQL. The book matches in its notes but is shown by its title.
    EXPECT_EQ(blockOn(PortalQuery::searchAll(QStringLiteral(" IT'S "))),
              QStringLiteral("notes:\n  #1 it's done\nbooks:\n  #1 Dune"));
    EXPECT_EQ(blockOn(PortalQuery::searchAll(QStringLiteral("  "))),
              QStringLiteral("Give me something to search for."));
    EXPECT_EQ(blockOn(PortalQuery::searchAll(QStringLiteral("zebra"))),
              QStringLiteral("Nothing anywhere matches \"zebra\"."));
    sql([](Sql &db) {
        // Seven matching notes, two more than a section shows.
        for (int i = 0; i < 7; ++i)
            db.exec(QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {QStringLiteral("zebra %1\nline").arg(i)});
    });
    const QString hits = blockOn(PortalQuery::searchAll(QStringLiteral("zebra")));
    EXPECT_EQ(hits.count(QStringLiteral("  #")), 5);
    // Two notes were there before, so the first of these has id 3. Its line break is shown as a
    // blank, to keep one hit on one line.
    EXPECT_TRUE(hits.contains(QStringLiteral("  #3 zebra 0 line\n")));
}

TEST_F(Queries, FindProjectsExactThenPrefixThenContained)
{
    // Sort orders are 1, 2 and 0, so the expected order differs from both the order of insertion
    // and the alphabet.
    addProject(QStringLiteral("Apple"), 1);
    addProject(QStringLiteral("App"), 2);
    addProject(QStringLiteral("Mapper"), 0);
    const auto names = [](const QList<PortalProject> &list) {
        QStringList n;
        for (const PortalProject &p : list)
            n << p.name;
        return n;
    };
    // An exact match ends the search: Apple also begins with "app" but is not returned.
    EXPECT_EQ(names(blockOn(PortalQuery::findProjects(QStringLiteral(" app ")))), QStringList{"App"});
    // With no exact match the names beginning with the text are returned by sort order. Mapper
    // contains "ap" too, but is left out because the prefix step already found something.
    EXPECT_EQ(names(blockOn(PortalQuery::findProjects(QStringLiteral("AP")))), (QStringList{"Apple", "App"}));
    // No name begins with "pp", so the names that contain it are returned, Mapper first with sort
    // order 0.
    EXPECT_EQ(names(blockOn(PortalQuery::findProjects(QStringLiteral("pp")))), (QStringList{"Mapper", "Apple", "App"}));
    // Empty text is contained in every name, so it has to be turned away instead of returning all
    // projects.
    EXPECT_TRUE(blockOn(PortalQuery::findProjects(QStringLiteral(""))).isEmpty());
    EXPECT_TRUE(blockOn(PortalQuery::findProjects(QStringLiteral("zzz"))).isEmpty());
}

TEST_F(Queries, ReopensWhenTheDatabaseMoves)
{
    addProject(QStringLiteral("Alpha"));
    EXPECT_EQ(blockOn(PortalQuery::findProjects(QStringLiteral("alpha"))).size(), 1);
    QTemporaryDir other;
    // On Windows this variable names the folder for local application data; pointing it to an
    // empty directory moves the store there.
    qputenv("LOCALAPPDATA", other.path().toLocal8Bit());
    AppDb::resetForTests();
    // PortalQuery::reset() is deliberately not called: the read-only connection has to notice by
    // itself that the store has moved, or it would still find Alpha in the old file.
    EXPECT_TRUE(blockOn(PortalQuery::findProjects(QStringLiteral("alpha"))).isEmpty());
    // Comes before the end of the test, where other goes out of scope and deletes its directory.
    AppDb::resetForTests();
}

} // namespace
