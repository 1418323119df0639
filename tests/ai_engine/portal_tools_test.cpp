// The tool catalog, the system prompt and the dispatcher's answers for every kind of tool.
#include "ai/portal_data.h"
#include "ai/portal_tools.h"
#include "ai/portal_writes.h"
#include "core/iso_time.h"
#include "core/navigation.h"
#include "engine_test_util.h"
#include "support/case_name.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Names are compared in order because the checks below pick tools by position: index 3 is
// portal_overview, 7 is create_todo and 12 is create_record. A tool inserted in the middle shifts
// the later indexes, so both the list and the numbers must be updated together.
TEST(ToolCatalog, SixteenToolsWithTheirSchemas)
{
    const QList<AiTool> &tools = PortalTools::catalog();
    QStringList names;
    for (const AiTool &t : tools)
        names << t.name;
    EXPECT_EQ(names, (QStringList{"list_todos", "search_notes", "list_events", "portal_overview", "describe_data",
                                  "query_data", "search_everything", "create_todo", "update_todo", "create_note",
                                  "append_journal", "create_event", "create_record", "update_record", "open_section",
                                  "open_project"}));
    // Comparing addresses shows that a second call returns the same list object, not a freshly
    // built copy.
    EXPECT_EQ(&tools, &PortalTools::catalog());
    EXPECT_EQ(tools.at(3).parameters, Json::parse(R"({"type":"object","properties":{}})"));
    EXPECT_EQ(
        tools.at(3).description,
        QStringLiteral("Counts and headline figures for every section of the portal — projects, inventory, "
                       "subscriptions, goals, books, games and the rest. Start here for any \"how many\" or \"how "
                       "much\" question; one call usually answers it outright."));
    // The serialised text is compared, so the descriptions and the order of the priority names
    // must match as well as the set of properties. That order agrees with the saved numbers:
    // UpdateTodo expects "High" to become 3, the index of "high" counted from none at 0.
    EXPECT_EQ(tools.at(7).parameters.dump(), Json::parse(R"({"type":"object","properties":{
        "title":{"type":"string","description":"The task, imperative."},
        "due":{"type":"string","description":"ISO-8601 date or date-time, e.g. 2026-08-20 or 2026-08-20T14:30. Omit when no deadline was stated."},
        "priority":{"type":"string","enum":["none","low","medium","high"]},
        "project":{"type":"string","description":"Name of the project this task belongs to, matched against the existing projects. Omit for a standalone task."},
        "on_dashboard":{"type":"boolean","description":"Pin a project task to the home dashboard as well, so it shows up there and not only on the project. Set it when the user asks for the task to be on the dashboard, pinned, or kept in front of them."}},
        "required":["title"]})")
                                                 .dump());
    // The expected text is built from sectionNameList(), so a new section needs no edit here. The
    // section is optional for describe_data, hence the closing sentence about omitting it, which
    // create_record's description lacks.
    EXPECT_EQ(tools.at(4).parameters["properties"]["section"]["description"].get<std::string>(),
              ("One of: " + sectionNameList() + ". Omit for every section at once.").toStdString());
    EXPECT_EQ(tools.at(12).parameters["properties"]["section"]["description"].get<std::string>(),
              ("One of: " + sectionNameList()).toStdString());
    EXPECT_EQ(tools.at(8).parameters["properties"]["due"]["description"], "ISO-8601, or \"\" to clear.");
    EXPECT_EQ(tools.at(13).parameters["required"], Json::parse(R"(["section","id","values"])"));
    EXPECT_EQ(tools.at(6).parameters["properties"]["query"], Json::parse(R"({"type":"string"})"));
}

TEST(SystemPrompt, OneClockReadingAndTheSections)
{
    // This is the last millisecond of a Sunday, so any rounding up or shift forward would make the
    // prompt say Monday 2026-05-04.
    Clock::set(std::make_shared<FixedClock>(QDateTime(QDate(2026, 5, 3), QTime(23, 59, 59, 999))));
    const QString prompt = PortalTools::systemPrompt();
    // The clock is set through a static call and would outlast this test, so the fixed one is
    // taken out as soon as the prompt exists and before any check runs.
    Clock::set(nullptr);
    EXPECT_TRUE(
        prompt.startsWith(QStringLiteral("You are the assistant inside VeXo Portal, a personal productivity app "
                                         "that\nkeeps everything on the user's own device.")));
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("\n\nToday is Sunday 2026-05-03. Work out relative dates like \"Friday\" "
                                       "or \"next week\"\nfrom that;")));
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("\n\nThe sections are: ") + sectionNameList() + QStringLiteral(".\n\n")));
    EXPECT_TRUE(
        prompt.endsWith(QStringLiteral("leave the detail to the review cards the user is already looking at.\n")));
    // The prompt ends in a newline, so this count is also its number of lines. Adding, removing or
    // rewrapping a line of the prompt means changing it.
    EXPECT_EQ(prompt.count(QLatin1Char('\n')), 55);
}

// One row for ParseWhen. The test body reads text and local; name does not affect the check.
struct When {
    const char *name;
    const char *text;
    const char *local; // the moment in local ISO form; nullptr: none
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of When. Without it a failure would show the struct's raw bytes, which are just pointer values.
void PrintTo(const When &w, std::ostream *os) { *os << '"' << w.text << '"'; }

class ParseWhen : public ::testing::TestWithParam<When> {};

TEST_P(ParseWhen, IsoDatesAndTimes)
{
    const auto when = PortalTools::parseWhen(QString::fromLatin1(GetParam().text));
    // A null local marks text that must be refused. The early return keeps the code below from
    // reading an optional that is expected to be empty.
    if (!GetParam().local) {
        EXPECT_FALSE(when.has_value());
        return;
    }
    ASSERT_TRUE(when.has_value());
    // Converting to local time before comparing makes the rows independent of the machine's time
    // zone: "2026-08-20T14:30" names no zone and has to come back as 14:30 local wherever the test
    // runs.
    EXPECT_EQ(localIso(when->toLocalTime()), QString::fromLatin1(GetParam().local));
}

// The accepted rows cover outer blanks, the compact date form, a blank in place of T, and a
// fraction, where .25 means 250 ms and not 25. Impossible values are refused instead of rolled
// over: 30 February does not become 2 March, and hour 25 does not become 01:00 the next day.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWhen,
    ::testing::Values(When{"date", "2026-08-20", "2026-08-20T00:00:00.000"},
                      When{"basic_date_with_blanks", " 20260820 ", "2026-08-20T00:00:00.000"},
                      When{"minutes", "2026-08-20T14:30", "2026-08-20T14:30:00.000"},
                      When{"blank_separator_and_fraction", "2026-08-20 14:30:05.25", "2026-08-20T14:30:05.250"},
                      When{"hour_only", "2026-08-20T14", "2026-08-20T14:00:00.000"}, When{"empty", "", nullptr},
                      When{"words", "next friday", nullptr}, When{"day_30_of_february", "2026-02-30", nullptr},
                      When{"hour_25", "2026-08-20T25:00", nullptr}),
    vexo::test::caseName);

// An explicit offset is applied and the result is held in UTC: 14:30 at +02:00 is 12:30 UTC, the
// same moment as the text "12:30Z".
TEST(ParseWhenZones, AZoneGivesThatMomentInUtc)
{
    const auto when = PortalTools::parseWhen(QStringLiteral("2026-08-20T14:30:00+02:00"));
    ASSERT_TRUE(when.has_value());
    // The spec needs its own check because QDateTime's equality compares moments, so a local value
    // for the same instant would pass the next line too.
    EXPECT_EQ(when->timeSpec(), Qt::UTC);
    EXPECT_EQ(when->toUTC(), QDateTime(QDate(2026, 8, 20), QTime(12, 30), Qt::UTC));
    EXPECT_EQ(PortalTools::parseWhen(QStringLiteral("2026-08-20T12:30Z"))->toUTC(), when->toUTC());
}

// Lookup ignores case and outer blanks, and several words may lead to one screen: both "calendar"
// and "events" give the events section. Unknown or empty text gives nullopt, not a default screen.
TEST(ScreenByName, LabelsNamesAndDataSections)
{
    const std::pair<const char *, std::optional<PortalSection>> cases[] = {
        {"calendar", PortalSection::events},
        {"Events", PortalSection::events},
        {" Calendar ", PortalSection::events},
        {"recipes", PortalSection::cooking},
        {"builds", PortalSection::projects},
        {"gaming", PortalSection::gaming},
        {"inbox", std::nullopt},
        {"", std::nullopt},
    };
    // The text is streamed into the failure message because every row fails on the same source
    // line and could not be told apart otherwise.
    for (const auto &[text, section] : cases)
        EXPECT_EQ(PortalTools::_screenByName(QString::fromLatin1(text)), section) << text;
}

// GoogleTest builds a new fixture object for each test, so tools starts with no drafts and draft
// numbers begin at 1 in each test.
class Dispatch : public EngineTest {
protected:
    // The mounted flag and the two navigation values are reached through free functions and
    // outlive the fixture. They are reset here so that a test that navigates cannot influence the
    // next one, and the base class is torn down last.
    void TearDown() override
    {
        setPortalShellMounted(false);
        portalNav().set(QVariant());
        portalNavProject().set(QVariant());
        EngineTest::TearDown();
    }
    // Runs one tool call and waits for its result, which lets the tests read as plain sequences.
    // The input must be valid JSON, since it is parsed before the dispatcher sees it.
    AiToolResult run(const QString &name, const char *input = "{}")
    {
        return blockOn(tools.run(call(QStringLiteral("c1"), name, Json::parse(input))));
    }
    // For calls that must not be flagged as errors. That includes polite refusals such as "No
    // project matches", which are ordinary answers the model can act on; tests expecting isError
    // use run() directly. The checks are non-fatal, so the content is still returned for the
    // caller to compare.
    QString answer(const QString &name, const char *input = "{}")
    {
        const AiToolResult r = run(name, input);
        EXPECT_FALSE(r.isError) << r.content.toStdString();
        EXPECT_EQ(r.callId, QStringLiteral("c1"));
        EXPECT_EQ(r.name, name);
        return r.content;
    }
    PortalTools tools;
};

TEST_F(Dispatch, ListTodos)
{
    EXPECT_EQ(answer(QStringLiteral("list_todos")), QStringLiteral("No open to-dos."));
    addTodo(QStringLiteral("Ship"), QStringLiteral("2026-08-20T09:00:00.000"));
    for (int i = 0; i < 4; ++i)
        addTodo(QStringLiteral("Task %1").arg(i));
    // A fractional limit is cut, not rounded: 2.9 lists two tasks, where rounding would list
    // three. The due time is shortened to its date, and a task without one gets no brackets.
    EXPECT_EQ(answer(QStringLiteral("list_todos"), R"({"limit":2.9})"),
              QStringLiteral("- Ship (due 2026-08-20)\n- Task 0"));
    // A limit of 0 is honoured and gives an empty answer, which differs from the "No open to-dos."
    // sentence for an empty list.
    EXPECT_EQ(answer(QStringLiteral("list_todos"), R"({"limit":0})"), QString());
    // Five tasks joined by newlines contain four of them, so without a limit the whole list is
    // returned here.
    EXPECT_EQ(answer(QStringLiteral("list_todos")).count(QLatin1Char('\n')), 4);
    // Bad arguments come back as an error result with a fixed prefix, not as an exception. The
    // limit is neither clamped when negative nor converted when it arrives as the string "2".
    const AiToolResult negative = run(QStringLiteral("list_todos"), R"({"limit":-1})");
    EXPECT_TRUE(negative.isError);
    EXPECT_EQ(negative.content, QStringLiteral("That call failed: limit cannot be negative."));
    EXPECT_EQ(run(QStringLiteral("list_todos"), R"({"limit":"2"})").content,
              QStringLiteral("That call failed: limit must be a number."));
}

TEST_F(Dispatch, SearchNotesAndListEvents)
{
    sql([](Sql &db) {
        // Under a sync guard the stated times stand; without one the insert trigger stamps the
        // clock's now, and notes written within one millisecond tie.
        db.exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
        // The number is padded to two digits and used as the seconds, so Note 0 gets 00 and Note
        // 11 gets 11. The newest note is therefore the one with the highest number.
        for (int i = 0; i < 12; ++i)
            db.exec(QStringLiteral("INSERT INTO notes (text, updatedAt) VALUES (?, ?)"),
                    {QStringLiteral("Note %1\nbody").arg(i),
                     QStringLiteral("2026-01-01T00:00:%1.000").arg(i, 2, 10, QLatin1Char('0'))});
        // The guard row is removed again so that later writes in this database get their usual
        // trigger behaviour.
        db.exec(QStringLiteral("DELETE FROM sync_guard"));
    });
    // An empty query matches all twelve notes, but the answer stops at ten, which makes nine
    // newlines. They come newest first, and the line break inside a note becomes a blank so that
    // each note stays on one line.
    const QString all = answer(QStringLiteral("search_notes"), R"({"query":""})");
    EXPECT_EQ(all.count(QLatin1Char('\n')), 9);
    EXPECT_TRUE(all.startsWith(QStringLiteral("- Note 11 body\n- Note 10 body\n"))) << all.toStdString();
    EXPECT_EQ(answer(QStringLiteral("search_notes"), R"({"query":"NOTE 3"})"), QStringLiteral("- Note 3 body"));
    // The query is echoed in the lower-cased form, with its trailing blank kept.
    EXPECT_EQ(answer(QStringLiteral("search_notes"), R"({"query":"Zebra "})"),
              QStringLiteral("No notes match \"zebra \"."));

    // The default range is counted from this clock. The events on 5 and 6 May fall inside it and
    // the one on 1 July does not. Trip is inserted before Dentist, so the expected order shows
    // sorting by start, and an all-day event is listed without a time.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    sql([](Sql &db) {
        db.execScript(
            QStringLiteral("INSERT INTO events (title, startAt, allDay) VALUES"
                           " ('Trip', '2026-05-06T00:00:00.000', 1), ('Dentist', '2026-05-05T10:15:00.000', 0),"
                           " ('Later', '2026-07-01T10:00:00.000', 0)"));
    });
    EXPECT_EQ(answer(QStringLiteral("list_events")), QStringLiteral("- 2026-05-05T10:15 Dentist\n- 2026-05-06 Trip"));
    // With 0 days the range is empty of these events, and the number given is repeated in the
    // answer.
    EXPECT_EQ(answer(QStringLiteral("list_events"), R"({"days":0})"),
              QStringLiteral("Nothing scheduled in the next 0 days."));
}

// Project names match by part and without regard to case. Two matches or none produce a question
// or a hint and leave the draft list empty, so a task is not attached to a guessed project.
TEST_F(Dispatch, CreateTodoMatchesItsProject)
{
    addProject(QStringLiteral("Harlune Web"));
    addProject(QStringLiteral("Harlune App"), 1);
    EXPECT_EQ(answer(QStringLiteral("create_todo"), R"({"title":"Fix login","project":"harlune"})"),
              QStringLiteral("\"harlune\" matches several projects: Harlune Web, Harlune App. Ask which one."));
    EXPECT_EQ(
        answer(QStringLiteral("create_todo"), R"({"title":"Fix login","project":"Ostrawick"})"),
        QStringLiteral("No project matches \"Ostrawick\", so nothing was drafted. Check the name, or leave it off "
                       "for a standalone task."));
    EXPECT_TRUE(tools.drafts.isEmpty());
    EXPECT_EQ(answer(QStringLiteral("create_todo"),
                     R"({"title":"Fix login","project":"harlune app","on_dashboard":true,"due":"2026-08-20"})"),
              QStringLiteral("Drafted to-do 1: \"Fix login\". It is NOT saved — it is waiting for the user to approve "
                             "it. Do not tell the user it has been added."));
    ASSERT_EQ(tools.drafts.size(), 1);
    // The draft carries the project's id and its stored spelling, "Harlune App", in place of the
    // typed "harlune app". The id is 2 because it was the second project added. The due text is
    // kept as given.
    EXPECT_EQ(
        tools.drafts.first()->payload(),
        Json::parse(
            R"({"title":"Fix login","on_dashboard":true,"due":"2026-08-20","projectId":2,"project":"Harlune App"})"));
    // on_dashboard has a meaning for project tasks alone, so without a project it is dropped from
    // the payload.
    answer(QStringLiteral("create_todo"), R"({"title":"Alone","on_dashboard":true})");
    EXPECT_EQ(tools.drafts.last()->payload(), Json::parse(R"({"title":"Alone"})"));
}

// Matching covers completed tasks as well as open ones, because done:false must be able to reopen
// one. That is why the finished copy of "Ship release" makes the title ambiguous.
TEST_F(Dispatch, UpdateTodo)
{
    const qint64 ship = addTodo(QStringLiteral("Ship release"));
    addTodo(QStringLiteral("Ship release"), {}, QStringLiteral("2026-05-01T10:00:00.000"));
    const qint64 done = addTodo(QStringLiteral("Water plants"), {}, QStringLiteral("2026-05-01T10:00:00.000"));
    EXPECT_EQ(answer(QStringLiteral("update_todo"), R"({"title":" "})"),
              QStringLiteral("update_todo needs the task's title."));
    EXPECT_EQ(answer(QStringLiteral("update_todo"), R"({"title":"ship RELEASE","done":true})"),
              QStringLiteral("\"ship RELEASE\" matches several to-dos: Ship release, Ship release. Ask which one."));
    EXPECT_EQ(answer(QStringLiteral("update_todo"), R"({"title":"nothing"})"),
              QStringLiteral("No to-do matches \"nothing\"."));
    // A match with no field to change is answered with a prompt for one instead of an empty draft.
    EXPECT_EQ(answer(QStringLiteral("update_todo"), R"({"title":"water"})"),
              QStringLiteral("Nothing to change on \"Water plants\" — say which field."));
    EXPECT_EQ(answer(QStringLiteral("update_todo"), R"({"title":"water","priority":"urgent"})"),
              QStringLiteral("\"urgent\" is not a priority. Use none, low, medium or high."));
    EXPECT_EQ(answer(QStringLiteral("update_todo"), R"({"title":"water","due":"soon"})"),
              QStringLiteral("The due date \"soon\" cannot be read. Use ISO-8601, e.g. 2026-08-20 or 2026-08-20T14:30, "
                             "or \"\" to clear it."));
    EXPECT_TRUE(tools.drafts.isEmpty());
    EXPECT_EQ(
        answer(QStringLiteral("update_todo"), R"({"title":"water","done":false,"priority":"High","due":""})"),
        QStringLiteral("Drafted change to \"Water plants\" 1: \"Update \"Water plants\"\". It is NOT saved — it is "
                       "waiting for the user to approve it. Do not tell the user it has been added."));
    // Tool arguments are translated into column values: done false becomes a null completedAt,
    // "High" becomes 3 whatever its case, and an empty due becomes a null dueAt. The id is filled
    // in from the inserted row.
    EXPECT_EQ(
        tools.drafts.last()->payload(),
        Json::parse(
            QStringLiteral(
                R"({"section":"todos","id":%1,"values":{"completedAt":null,"priority":3,"dueAt":null},"label":"Water plants"})")
                .arg(done)
                .toStdString()));
    // The task was inserted with a completion time, so finding null afterwards proves that
    // applying the draft wrote to the database.
    blockOn(tools.drafts.last()->apply());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT completedAt FROM todos WHERE id = %1").arg(done)).isNull());
    Q_UNUSED(ship);
}

// Numbers run across all kinds of draft in one PortalTools. An applied draft stays in the list and
// keeps its number, so after three notes the journal line is 4 even though the first was already
// saved.
TEST_F(Dispatch, DraftsAreNumberedAcrossTheConversation)
{
    for (const char *title : {"One", "Two", "Three"})
        answer(QStringLiteral("create_note"),
               QStringLiteral(R"({"title":"%1","body":"b"})").arg(QLatin1String(title)).toUtf8());
    blockOn(tools.drafts.first()->apply());
    EXPECT_TRUE(answer(QStringLiteral("append_journal"), R"({"text":"Felt good"})")
                    .startsWith(QStringLiteral("Drafted journal line 4: \"Felt good\".")));
    // A refused note takes no number, which is why the event after it is 5.
    EXPECT_EQ(answer(QStringLiteral("create_note"), R"({"title":"","body":"  "})"),
              QStringLiteral("That note had no content, so nothing was drafted."));
    EXPECT_TRUE(answer(QStringLiteral("create_event"), R"({"title":"Gig","start":"2026-08-20"})")
                    .startsWith(QStringLiteral("Drafted calendar entry 5: \"Gig\".")));
    EXPECT_EQ(tools.drafts.size(), 5);
}

// A draft that could never be approved is not queued; the model is told why, so it can send it
// again in a form that can be saved.
struct Unapprovable {
    const char *name;
    const char *tool;
    const char *input;
    // The first part of the expected answer; the test appends the closing sentence shared by all
    // refusals of this kind.
    const char *reason;
};

void PrintTo(const Unapprovable &c, std::ostream *os) { *os << c.name; }

// WithParamInterface supplies the parameter without a second ::testing::Test base. TestWithParam
// would bring one in beside EngineTest and make the class ambiguous.
class UnapprovableDrafts : public EngineTest, public ::testing::WithParamInterface<Unapprovable> {};

TEST_P(UnapprovableDrafts, AreAnsweredWithTheReasonAndNotQueued)
{
    const Unapprovable &c = GetParam();
    PortalTools tools;
    const AiToolResult r =
        blockOn(tools.run(call(QStringLiteral("c1"), QString::fromLatin1(c.tool), Json::parse(c.input))));
    // The refusal is an ordinary answer, not a failed call, and the list must remain empty so that
    // the user is not shown a card that cannot be saved.
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.content, QString::fromUtf8(c.reason) + QStringLiteral(" Nothing was drafted: correct it and draft it "
                                                                      "again."));
    EXPECT_TRUE(tools.drafts.isEmpty());
}

// The rows cover a due date, a priority, an event start and a journal day. The journal row has its
// own wording because a day must have the form YYYY-MM-DD.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnapprovableDrafts,
    ::testing::Values(
        Unapprovable{"DueNextFriday", "create_todo", R"({"title":"Send the deck","due":"next Friday"})",
                     "The due date \"next Friday\" cannot be read as a date, so this to-do cannot be saved as shown."},
        Unapprovable{"UnknownPriority", "create_todo", R"({"title":"Send the deck","priority":"urgent"})",
                     "\"urgent\" is not a priority. A to-do's priority is none, low, medium or high."},
        Unapprovable{"StartSomeday", "create_event", R"({"title":"Gig","start":"someday"})",
                     "The start \"someday\" cannot be read as a date, so this calendar entry cannot be saved as "
                     "shown."},
        Unapprovable{"DayTomorrow", "append_journal", R"({"text":"Slept well","day":"tomorrow"})",
                     "The day \"tomorrow\" is not a date in the form YYYY-MM-DD, so this journal line cannot be "
                     "saved."}),
    vexo::test::caseName);

// Titles are joined into the answers as typed, never read as placeholders.
struct PercentTitle {
    const char *name;
    const char *title;
};

class PercentTitles : public EngineTest, public ::testing::WithParamInterface<PercentTitle> {};

TEST_P(PercentTitles, ReadBackAsTyped)
{
    const QString title = QString::fromUtf8(GetParam().title);
    PortalTools tools;
    // Input is taken as a Json value, not text, so the library escapes the title and no format
    // string touches it on the way in.
    const auto answer = [&](const char *tool, const Json &input) {
        return blockOn(tools.run(call(QStringLiteral("c"), QString::fromLatin1(tool), input))).content;
    };
    // The expected text is joined with + because QString::arg would itself treat %1 in the title
    // as a placeholder.
    EXPECT_TRUE(answer("create_todo", Json{{"title", title.toStdString()}})
                    .startsWith(QStringLiteral("Drafted to-do 1: \"") + title + QStringLiteral("\". It is NOT")));
    // The draft above was not applied, so no such to-do is stored yet. The row is inserted
    // directly to give update_todo exactly one match.
    const qint64 id = sql([&](Sql &db) {
        db.exec(
            QStringLiteral("INSERT INTO todos (title, sortOrder, createdAt) VALUES (?, 0, '2026-01-01T00:00:00.000')"),
            {title});
        return db.lastInsertId();
    });
    // This is number 2 because the unapplied creation is still draft 1.
    EXPECT_TRUE(answer("update_todo", Json{{"title", title.toStdString()}, {"priority", "high"}})
                    .startsWith(QStringLiteral("Drafted change to \"") + title + QStringLiteral("\" 2: \"Update \"") +
                                title + QStringLiteral("\"\".")));
    // The change, approved after the to-do has gone, says so by its title.
    sql([&](Sql &db) { db.exec(QStringLiteral("DELETE FROM todos WHERE id = ?"), {id}); });
    QString failure;
    // If apply() throws nothing, failure stays empty and the comparison below fails, so a silent
    // success is caught as well as a wrong message.
    try {
        blockOn(tools.drafts.last()->apply());
    } catch (const PortalWriteError &e) {
        failure = e.message();
    }
    EXPECT_EQ(failure, QStringLiteral("Nothing was changed: \"") + title + QStringLiteral("\" no longer exists."));
}

// Chained arg() calls would fill the %1 and %2 left in by an earlier title, %L1 is the localised
// marker that arg() also replaces, and printf-style formatting would shrink %% to a single sign.
INSTANTIATE_TEST_SUITE_P(Cases, PercentTitles,
                         ::testing::Values(PercentTitle{"percent_sign", "Pay 50% deposit"},
                                           PercentTitle{"numbered_placeholders", "Raise rent by 3%1 then %2"},
                                           PercentTitle{"doubled_and_localised", "100%% sure %L1"}),
                         vexo::test::caseName);

TEST_F(Dispatch, RecordsAreCheckedBeforeTheyAreQueued)
{
    // A field the section lacks is an error result that goes on to list the usable ones, so the
    // model can correct its call.
    const AiToolResult bad = run(QStringLiteral("create_record"), R"({"section":"games","values":{"name":"x","a":1}})");
    EXPECT_TRUE(bad.isError);
    EXPECT_TRUE(bad.content.startsWith(
        QStringLiteral("That call failed: The games section has no field \"a\". You can set: ")));
    EXPECT_TRUE(run(QStringLiteral("create_record"), R"({"section":"games","values":[1]})").isError);
    // The section name is matched without regard to case. The number is 1, which shows that the
    // two rejected calls queued nothing.
    EXPECT_TRUE(answer(QStringLiteral("create_record"), R"({"section":"Games","values":{"name":"Hades"}})")
                    .startsWith(QStringLiteral("Drafted Games record 1: \"Hades\".")));
    EXPECT_EQ(answer(QStringLiteral("update_record"), R"({"section":"games","values":{"name":"x"}})"),
              QStringLiteral("update_record needs the id of the record."));
    // The id 7.8 is cut to 7. This test has saved no game, yet the draft is queued, so at this
    // stage the section and fields are checked but not whether the record exists.
    EXPECT_TRUE(answer(QStringLiteral("update_record"), R"({"section":"games","id":7.8,"values":{"status":"Done"}})")
                    .startsWith(QStringLiteral("Drafted change 2: \"Update games #7\".")));
    EXPECT_EQ(answer(QStringLiteral("fly")), QStringLiteral("There is no tool called \"fly\"."));
}

TEST_F(Dispatch, NavigationOnlyWhileTheShellIsMounted)
{
    const qint64 app = addProject(QStringLiteral("Ostrawick"));
    // While the shell is not mounted, both tools refuse and must leave the navigation values null.
    // A stored request could otherwise take effect later, after the model was told it had not.
    EXPECT_EQ(answer(QStringLiteral("open_section"), R"({"section":"calendar"})"),
              QStringLiteral("The app window is not ready to navigate yet."));
    EXPECT_EQ(answer(QStringLiteral("open_project"), R"({"name":"ostra"})"),
              QStringLiteral("The app window is not ready to navigate yet."));
    EXPECT_TRUE(portalNav().value().isNull());
    EXPECT_TRUE(portalNavProject().value().isNull());

    setPortalShellMounted(true);
    // The answer uses the screen's label, while the stored request resolves to the section:
    // "calendar" opens Calendar, which is the events section.
    EXPECT_EQ(answer(QStringLiteral("open_section"), R"({"section":"calendar"})"), QStringLiteral("Opened Calendar."));
    EXPECT_EQ(requestedSection(portalNav().value()), PortalSection::events);
    EXPECT_EQ(answer(QStringLiteral("open_section"), R"({"section":"builds"})"), QStringLiteral("Opened Projects."));
    EXPECT_EQ(answer(QStringLiteral("open_section"), R"({"section":"inbox"})"),
              QStringLiteral("There is no section called \"inbox\"."));
    // Cleared so that the projects section found below must have been requested by open_project
    // itself and cannot be left over from the "builds" call.
    portalNav().set(QVariant());
    EXPECT_EQ(answer(QStringLiteral("open_project"), R"({"name":"ostra"})"),
              QStringLiteral("Opened the project Ostrawick."));
    EXPECT_EQ(portalNavProject().value().toLongLong(), app);
    EXPECT_EQ(requestedSection(portalNav().value()), PortalSection::projects);
    EXPECT_EQ(answer(QStringLiteral("open_project"), R"({"name":"zzz"})"),
              QStringLiteral("No project matches \"zzz\"."));
}

TEST_F(Dispatch, ReadToolsAnswerFromTheQueries)
{
    EXPECT_TRUE(answer(QStringLiteral("portal_overview")).startsWith(QStringLiteral("SECTION COUNTS\n- todos: 0")));
    EXPECT_TRUE(answer(QStringLiteral("describe_data")).startsWith(QStringLiteral("Sections, and the tables")));
    EXPECT_TRUE(
        answer(QStringLiteral("describe_data"), R"({"section":"books"})").startsWith(QStringLiteral("books (table")));
    // A result is written as a line of column names followed by the rows, so one column and one
    // row give two lines.
    EXPECT_EQ(answer(QStringLiteral("query_data"), R"({"sql":"SELECT 1 AS one"})"), QStringLiteral("one\n1"));
    // Reading a closed table is answered with an explanation, not an error result. The first 38
    // characters are enough to identify it and leave the rest of the wording free to change.
    EXPECT_EQ(answer(QStringLiteral("query_data"), R"({"sql":"SELECT * FROM settings"})").left(38),
              QStringLiteral("The table \"settings\" is not open to th"));
    EXPECT_EQ(answer(QStringLiteral("search_everything"), R"({"query":"x"})"),
              QStringLiteral("Nothing anywhere matches \"x\"."));
}

} // namespace
