// Record writes of any section: the checks of prepare and their sentences, the stored forms,
// the time stamps, and the writes themselves with the store's counters.
#include "ai/portal_data.h"
#include "ai/portal_writes.h"
#include "core/records/recipes.h"
#include "engine_test_util.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Runs the write path on a section name and a JSON literal, waiting for each task to finish. The
// refusal tests need no row written, since prepare alone runs the checks and builds the columns;
// the insert and update tests go on to the database and read the row back with SQL.
class Writes : public EngineTest {
protected:
    // The literal must be valid JSON: a slip in it throws a parse error, which refusal does not
    // take for a refused record. With creating left at true, the fields a new record needs are
    // checked as well.
    PreparedRecord prepare(const char *section, const char *values, bool creating = true)
    {
        return blockOn(PortalWrites::prepare(QString::fromLatin1(section), Json::parse(values), creating));
    }
    // The sentence prepare refuses with, or "<prepared>".
    QString refusal(const char *section, const char *values, bool creating = true)
    {
        // Only PortalWriteError becomes a sentence. Another exception passes through and fails the
        // test, and a record that was accepted gives a marker that no expected sentence equals, so
        // a missing refusal shows up as a mismatch.
        try {
            prepare(section, values, creating);
        } catch (const PortalWriteError &e) {
            return e.message();
        }
        return QStringLiteral("<prepared>");
    }
    QVariant stored(const QString &query) { return scalar(query); }
};

TEST_F(Writes, RefusalsAndTheirSentences)
{
    // Both names begin with "Ha", which makes that text ambiguous in the table below, while the
    // full "Harlune" still finds one project.
    addProject(QStringLiteral("Harlune"));
    addProject(QStringLiteral("Hatch"));
    const QString games = QStringLiteral(
        "You can set: name, developer, genre, hoursPlayed, lastFinished, launcher, platform, score, status, "
        "summary");
    struct Case {
        const char *section;
        const char *values;
        bool creating;
        QString sentence;
    } cases[] = {
        {"inbox", R"({"text":"x"})", true,
         QStringLiteral("There is no section called \"inbox\". The sections are: ") + sectionNameList()},
        {"games", R"({"name":"Hades","a":1})", true, QStringLiteral("The games section has no field \"a\". ") + games},
        {"backlog", R"({"a":1,"imagePath":"x.png"})", false,
         QStringLiteral("The games section has no fields \"a\", \"imagePath\". ") + games},
        {"games", R"({"name":null})", true, QStringLiteral("A games record needs name.")},
        {"journal", R"({"mood":3})", true, QStringLiteral("A journal record needs day and text.")},
        {"finances", R"({"title":"Rent"})", true, QStringLiteral("A finances record needs amount.")},
        {"games", R"({"project":"Harlune","id":4})", false, QStringLiteral("Nothing to write.")},
        {"games", R"({"project":"Harlune","id":4})", true, QStringLiteral("A games record needs name.")},
        {"todos", R"({"title":"x","project":"zzz"})", true,
         QStringLiteral("No project matches \"zzz\". Use query_data on the projects table to see the names.")},
        {"todos", R"({"title":"x","project":" "})", true,
         QStringLiteral("No project matches \" \". Use query_data on the projects table to see the names.")},
        {"todos", R"({"title":"x","project":"Ha"})", true,
         QStringLiteral("\"Ha\" matches several projects: Harlune, Hatch. Ask the user which one they mean.")},
        // Values the section's screens could not read back are refused, not stored.
        {"todos", R"({"dueAt":"next friday"})", false,
         QStringLiteral("The todos field \"dueAt\" holds \"next friday\", which is not a date. Use ISO-8601, e.g. "
                        "2026-08-20 or 2026-08-20T14:30.")},
        {"todos", R"({"priority":"high"})", false,
         QStringLiteral("The todos field \"priority\" holds \"high\", which is not a number.")},
        {"journal", R"({"day":"tomorrow","text":"x"})", true,
         QStringLiteral("The journal field \"day\" holds \"tomorrow\", which is not a day. Use YYYY-MM-DD.")},
        {"events", R"({"title":"Gig","startAt":"2026-08-20","tickets":"ticket.pdf"})", true,
         QStringLiteral("The events field \"tickets\" must be a list of file names.")},
        {"recipes", R"({"title":"Cake","ingredients":["2 eggs"]})", true,
         QStringLiteral("The recipes field \"ingredients\" must be a list of objects such as {\"q\": 2, \"u\": "
                        "\"piece\", \"n\": \"eggs\"}.")},
    };
    // A failed row does not stop the loop, so one run shows each wrong sentence, and the section
    // and values printed with it tell which row it was.
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.section, c.values, c.creating), c.sentence) << c.section << " " << c.values;
}

TEST_F(Writes, PreparedColumnsInOrderWithStamps)
{
    // The stamps come from this clock. Fixed at 09:30 on 4 May 2026, it gives exactly
    // 2026-05-04T09:30:00.000; with a running clock the expected record could not be written down.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
    // "harlune" is also the beginning of "Harlune Two", yet it is not refused as ambiguous: a full
    // match, whatever its case, wins over a partial one. The second project is there to prove
    // that.
    const qint64 harlune = addProject(QStringLiteral("Harlune"));
    addProject(QStringLiteral("Harlune Two"));
    // The id 9 must vanish, since the database numbers a new row, and true must become the integer
    // 1. The comparison below covers the order of the columns as well as their values.
    const PreparedRecord todo =
        prepare("todos", R"({"id":9,"title":"Fix","project":"harlune","onDashboard":true,"projectId":77})");
    // The matched project replaces the projectId the model sent, in its place.
    const PreparedRecord expected{{"title", QStringLiteral("Fix")},
                                  {"onDashboard", qint64(1)},
                                  {"projectId", harlune},
                                  {"createdAt", QStringLiteral("2026-05-04T09:30:00.000")},
                                  {"updatedAt", QStringLiteral("2026-05-04T09:30:00.000")}};
    EXPECT_EQ(todo, expected);
    // A change gets no stamps; an empty text counts as present.
    EXPECT_EQ(prepare("games", R"({"name":"","score":false})", false),
              (PreparedRecord{{"name", QString()}, {"score", qint64(0)}}));
    EXPECT_EQ(prepare("games", R"({"name":""})").last().first, QStringLiteral("updatedAt")); // no createdAt column
}

// A list has no single stored form. _coerce alone gives compact JSON text, but insert follows the
// column: ingredients and tickets stay JSON, while the formats of a book become a comma-separated
// text. A list stored in the wrong form would be unreadable to the code that loads that column.
TEST_F(Writes, ListsAreStoredInTheFormTheirColumnIsRead)
{
    EXPECT_EQ(PortalWrites::_coerce(Json::parse(R"(["a","b"])")), QVariant(QStringLiteral(R"(["a","b"])")));
    EXPECT_EQ(PortalWrites::_coerce(Json::parse(R"({"k":[1,2.5]})")), QVariant(QStringLiteral(R"({"k":[1,2.5]})")));
    // SQLite has no boolean type, so true is stored as the integer 1. The expected value is typed
    // qint64 to match what is bound.
    EXPECT_EQ(PortalWrites::_coerce(Json(true)), QVariant(qint64(1)));
    EXPECT_EQ(PortalWrites::_coerce(Json(2.5)), QVariant(2.5));
    EXPECT_TRUE(PortalWrites::_coerce(Json()).isNull());

    const qint64 recipe = blockOn(PortalWrites::insert(
        QStringLiteral("recipes"),
        Json::parse(
            R"({"title":"Cake","ingredients":[{"q":2,"u":"piece","n":"eggs"},{"q":200,"u":"g","n":"flour"}]})")));
    const QString ingredients =
        stored(QStringLiteral("SELECT ingredients FROM recipes WHERE id = %1").arg(recipe)).toString();
    // Decoding with the reader of the records is a stronger check than comparing text: both
    // ingredients must come back as entries, whatever the spacing or key order of the JSON.
    EXPECT_EQ(decodeIngredients(ingredients).size(), 2);
    const qint64 book = blockOn(
        PortalWrites::insert(QStringLiteral("books"), Json::parse(R"({"title":"Dune","formats":["Kindle","Audio"]})")));
    EXPECT_EQ(stored(QStringLiteral("SELECT formats FROM books WHERE id = %1").arg(book)).toString(),
              QStringLiteral("Kindle,Audio"));
    // The value shown for a write must equal the text that the insert above stored, so both have
    // to apply the same rule for the column.
    EXPECT_EQ(PortalWrites::shownValue(QStringLiteral("books"), QStringLiteral("formats"),
                                       Json::parse(R"(["Kindle","Audio"])")),
              QStringLiteral("Kindle,Audio"));
    // The section is named "calendar" here but the row lands in the events table, just as "games"
    // writes to backlog. The name given by the caller must not be used as a table name directly.
    const qint64 event = blockOn(
        PortalWrites::insert(QStringLiteral("calendar"),
                             Json::parse(R"({"title":"Gig","startAt":"2026-08-20T20:00","tickets":["t.pdf"]})")));
    EXPECT_EQ(stored(QStringLiteral("SELECT tickets FROM events WHERE id = %1").arg(event)).toString(),
              QStringLiteral(R"(["t.pdf"])"));
}

TEST_F(Writes, InsertAndUpdateAdvanceTheCounters)
{
    // The counters are compared with their values from before the insert, so the test does not
    // depend on what the setup has already counted.
    const int changed = store().changed.value();
    const int data = store().dataChanged.value();
    const qint64 id =
        blockOn(PortalWrites::insert(QStringLiteral("games"), Json::parse(R"({"name":"Hades","score":true})")));
    EXPECT_EQ(stored(QStringLiteral("SELECT score FROM backlog WHERE id = %1").arg(id)), QVariant(qlonglong(1)));
    EXPECT_EQ(store().changed.value(), changed + 1);
    EXPECT_EQ(store().dataChanged.value(), data + 1);

    // The row is chosen by the id argument and the 99 among the values is ignored. The query below
    // would find no row under the old id if the update had written it. The result is the number of
    // rows changed.
    EXPECT_EQ(blockOn(PortalWrites::update(QStringLiteral("games"), id, Json::parse(R"({"id":99,"status":"Done"})"))),
              1);
    EXPECT_EQ(stored(QStringLiteral("SELECT status FROM backlog WHERE id = %1").arg(id)).toString(),
              QStringLiteral("Done"));
    EXPECT_EQ(store().dataChanged.value(), data + 2);
    // No such row: nothing changes and nothing is announced.
    EXPECT_EQ(blockOn(PortalWrites::update(QStringLiteral("games"), id + 100, Json::parse(R"({"status":"x"})"))), 0);
    EXPECT_EQ(store().dataChanged.value(), data + 2);
}

} // namespace
