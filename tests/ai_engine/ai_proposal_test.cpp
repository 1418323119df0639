// Drafts: the two lines of the review card, and the write that approval performs by kind.
#include "ai/ai_proposal.h"
#include "ai/portal_writes.h"
#include "core/iso_time.h"
#include "core/ops/event_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "engine_test_util.h"
#include "support/case_name.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// Checks a draft from its creation to the write that approval performs. The first half is a table
// of payloads with the two lines shown for them. The second half applies drafts to a real store
// and reads the result back through the ops functions or plain SQL. Several tests change the
// database between creating a draft and applying it, since a draft may wait while the data under
// it moves on. They also follow the state of the draft, which stays pending after a failure and is
// final once it is approved or discarded.
struct Lines {
    const char *name;
    const char *kind;
    const char *payload;
    const char *summary;
    const char *detail;
};

// Names a failing row by its kind and payload; GoogleTest would otherwise print the bytes of the
// pointers.
void PrintTo(const Lines &l, std::ostream *os) { *os << l.kind << ' ' << l.payload; }

// There is no store behind this fixture, so both lines have to come from the payload alone.
class DraftLines : public ::testing::TestWithParam<Lines> {};

TEST_P(DraftLines, SummaryAndDetail)
{
    const auto draft = AiProposal::create(QString::fromLatin1(GetParam().kind), Json::parse(GetParam().payload));
    EXPECT_EQ(draft->summary(), QString::fromUtf8(GetParam().summary));
    EXPECT_EQ(draft->detail(), QString::fromUtf8(GetParam().detail));
}

// Empty values are skipped and at most six are shown: of a to h, b is empty and h would be the
// seventh, so a, c, d, e, f and g remain. A value used as the summary is not repeated in the
// detail, a priority of "none" is left out, and a due date that cannot be read is shown as it was
// written.
INSTANTIATE_TEST_SUITE_P(
    Cases, DraftLines,
    ::testing::Values(
        Lines{"todo_full", "todo",
              R"({"title":"Ship","due":"2026-08-20","priority":"High","project":"App","on_dashboard":true})", "Ship",
              "due 2026-08-20 · High priority · in App · pinned to dashboard"},
        Lines{"todo_loose_due", "todo", R"({"title":"Ship","due":"next friday","priority":"none"})", "Ship",
              "due next friday"},
        Lines{"note_from_body", "note", R"({"body":"  First line\nsecond"})", "First line", "First line"},
        Lines{"note_with_title", "note", R"({"title":"Plan","body":"Body"})", "Plan", "Body"},
        Lines{"journal_today", "journal", R"({"text":"Good day\nreally"})", "Good day", "on today"},
        Lines{"journal_on_a_day", "journal", R"({"text":"x","day":"2026-05-01"})", "x", "on 2026-05-01"},
        Lines{"event", "event", R"({"title":"Gig","start":"2026-08-20T20:00","location":"Hall"})", "Gig",
              "2026-08-20T20:00 · Hall"},
        Lines{"record_game", "record", R"({"section":"games","values":{"name":"Hades","genre":"Rogue","score":9}})",
              "Hades", "in games — genre: Rogue · score: 9"},
        Lines{"record_without_title_shows_six_values", "record",
              R"({"section":"inventory","values":{"a":1,"b":"","c":3,"d":4,"e":5,"f":6,"g":7,"h":8}})",
              "New inventory record", "in inventory — a: 1 · c: 3 · d: 4 · e: 5 · f: 6 · g: 7"},
        Lines{"record_list_value", "record",
              R"({"section":"books","values":{"title":"Dune","formats":["Kindle","Audio"]}})", "Dune",
              "in books — formats: Kindle,Audio"},
        Lines{"update_with_label", "update", R"({"section":"todos","id":3,"values":{"priority":3},"label":"Ship it"})",
              "Update \"Ship it\"", "in todos — priority: 3"},
        Lines{"update_without_label", "update", R"({"section":"games","id":12,"values":{"status":"Done"}})",
              "Update games #12", "in games — status: Done"},
        Lines{"unknown_kind", "other", R"({})", "other", ""}),
    vexo::test::caseName);

// Adds short helpers to EngineTest for building a draft from literal JSON and applying it to the
// test's store.
class Approval : public EngineTest {
protected:
    void apply(const AiProposalPtr &draft) { blockOn(draft->apply()); }
    // Turns the outcome into a string that can be compared. Only PortalWriteError is caught, so
    // any other exception still fails the test, and a draft that unexpectedly succeeds returns a
    // marker that matches none of the expected sentences.
    QString failure(const AiProposalPtr &draft)
    {
        try {
            apply(draft);
        } catch (const PortalWriteError &e) {
            return e.message();
        }
        return QStringLiteral("<applied>");
    }
    AiProposalPtr draft(const char *kind, const char *payload)
    {
        return AiProposal::create(QString::fromLatin1(kind), Json::parse(payload));
    }
};

TEST_F(Approval, ToDoAndEvent)
{
    const qint64 project = addProject(QStringLiteral("App"));
    // The literal projectId of 1 relies on the project above being the first row of its table. If
    // the ids differed, the query by project below would not find the to-do.
    auto todo = draft("todo", R"({"title":"Ship","due":"2026-08-20 14:30","priority":"High","on_dashboard":true,
                                 "projectId":1})");
    apply(todo);
    EXPECT_TRUE(todo->approved());
    EXPECT_FALSE(todo->isPending());
    const QList<Todo> open = blockOn(ops::openTodos(store(), project));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().title, QStringLiteral("Ship"));
    EXPECT_EQ(open.first().priority, TodoPriority::high);
    EXPECT_TRUE(open.first().onDashboard);
    // The due time was written with a space and without seconds; it is read as local time, so
    // 14:30 stays 14:30.
    EXPECT_EQ(localIso(*open.first().dueAt), QStringLiteral("2026-08-20T14:30:00.000"));

    // The event has an empty start, which means the present moment, so the clock must be fixed
    // before the draft is applied. The time of 9:00 is kept even though the entry lasts all day.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    apply(draft("event", R"({"title":"Gig","start":"","all_day":true,"location":"Hall","notes":"n"})"));
    const QList<EventItem> events = blockOn(ops::events(store()));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().startAt, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    EXPECT_TRUE(events.first().allDay);
    EXPECT_EQ(events.first().location, QStringLiteral("Hall"));
}

TEST_F(Approval, WhatCannotBeReadBlocksApproval)
{
    // Taken before any draft is tried, so the check after the loop can show that no refused draft
    // announced a change.
    const int before = store().dataChanged.value();
    struct Case {
        const char *kind;
        const char *payload;
        const char *sentence;
    } cases[] = {
        {"todo", R"({"title":"Ship","due":"next friday"})",
         "The due date \"next friday\" cannot be read as a date, so this to-do cannot be saved as shown."},
        {"todo", R"({"title":"Ship","priority":"urgent"})",
         "\"urgent\" is not a priority. A to-do's priority is none, low, medium or high."},
        {"event", R"({"title":"Gig","start":"someday"})",
         "The start \"someday\" cannot be read as a date, so this calendar entry cannot be saved as shown."},
        {"journal", R"({"text":"x","day":"tomorrow"})",
         "The day \"tomorrow\" is not a date in the form YYYY-MM-DD, so this journal line cannot be saved."},
    };
    for (const Case &c : cases) {
        const auto d = draft(c.kind, c.payload);
        // The same sentence must come from all three ways of asking: problem(), which answers at
        // once, check(), which is waited for, and apply(), which throws it. The card can therefore
        // show beforehand exactly what approval would say.
        EXPECT_EQ(d->problem().value_or(QString()), QString::fromUtf8(c.sentence));
        EXPECT_EQ(blockOn(d->check()).value_or(QString()), QString::fromUtf8(c.sentence));
        EXPECT_EQ(failure(d), QString::fromUtf8(c.sentence));
        // A refusal decides nothing: the draft can still be approved or discarded afterwards.
        EXPECT_TRUE(d->isPending());
    }
    EXPECT_EQ(store().dataChanged.value(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toLongLong(), 0);
    // A record draft whose field has gone is judged against the table.
    EXPECT_EQ(
        blockOn(draft("record", R"({"section":"games","values":{"name":"x","a":1}})")->check()).value_or(QString()),
        QStringLiteral("The games section has no field \"a\". You can set: name, developer, genre, hoursPlayed, "
                       "lastFinished, launcher, platform, score, status, summary"));
}

TEST_F(Approval, NotesAndJournalLines)
{
    // Three ways of joining title and body. "Plan for May" already begins with its title, so the
    // title is not added; " Plan " is trimmed and put above "steps"; with an empty body the title
    // stands alone, followed by a line break.
    apply(draft("note", R"({"title":"Plan","body":"Plan for May"})"));
    apply(draft("note", R"({"title":" Plan ","body":"steps"})"));
    apply(draft("note", R"({"title":"Only","body":""})"));
    QStringList texts;
    for (const Note &n : blockOn(ops::notes(store())))
        texts << n.text;
    // Sorting makes the comparison independent of the order in which notes are returned. A line
    // break sorts before a space, so "Plan\nsteps" comes ahead of "Plan for May".
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Only\n", "Plan\nsteps", "Plan for May"}));

    // The existing entry ends in spaces and a line break. Both must be removed before the new line
    // is joined on, or a gap would appear between the two sentences.
    sql([](Sql &db) {
        db.exec(QStringLiteral("INSERT INTO journal (day, text) VALUES ('2026-05-01', 'Morning run.  \n')"));
    });
    apply(draft("journal", R"({"text":"  Evening swim. ","day":"2026-05-01"})"));
    EXPECT_EQ(blockOn(ops::journalFor(store(), QStringLiteral("2026-05-01")))->text,
              QStringLiteral("Morning run.\nEvening swim."));
    // A journal draft without a day goes to today, so the date is fixed to know which row to read
    // back.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    auto today = draft("journal", R"({"text":"New day"})");
    EXPECT_EQ(today->detail(), QStringLiteral("on today"));
    apply(today);
    EXPECT_EQ(blockOn(ops::journalFor(store(), QStringLiteral("2026-05-04")))->text, QStringLiteral("New day"));
}

TEST_F(Approval, RecordsAndChangesAdvanceTheCountersAndAMissingRecordIsReported)
{
    const int before = store().dataChanged.value();
    // The value true ends up as the number 1 in the score column. The section called games is
    // stored in the table backlog, which is why the queries use that name.
    apply(draft("record", R"({"section":"games","values":{"name":"Hades","score":true}})"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT score FROM backlog WHERE name = 'Hades'")), QVariant(qlonglong(1)));
    EXPECT_EQ(store().dataChanged.value(), before + 1);
    // Record 1 is the one just inserted, the first in its table. Each successful write moves the
    // counter by exactly one.
    apply(draft("update", R"({"section":"games","id":1,"values":{"status":"Done"}})"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM backlog WHERE id = 1")).toString(), QStringLiteral("Done"));
    EXPECT_EQ(store().dataChanged.value(), before + 2);

    // Without a label, the sentence can only name the section and the number; with one, as in the
    // next draft, it uses the label instead.
    const auto gone = draft("update", R"({"section":"games","id":42,"values":{"status":"Done"}})");
    EXPECT_EQ(failure(gone), QStringLiteral("Nothing was changed: the games record #42 no longer exists."));
    EXPECT_TRUE(gone->isPending());
    const auto goneTodo = draft("update", R"({"section":"todos","id":42,"values":{"priority":1},"label":"Ship"})");
    EXPECT_EQ(failure(goneTodo), QStringLiteral("Nothing was changed: \"Ship\" no longer exists."));
    // Neither of the two failed updates may advance the counter, since no row was changed.
    EXPECT_EQ(store().dataChanged.value(), before + 2);
}

TEST_F(Approval, AToDoWhoseProjectWasDeletedSinceIsSavedWithoutIt)
{
    const qint64 project = addProject(QStringLiteral("Harlune"));
    const auto d = AiProposal::create(
        QStringLiteral("todo"),
        Json{{"title", "Fix login"}, {"project", "Harlune"}, {"projectId", project}, {"on_dashboard", true}});
    // The project goes away after the draft has stored its id, so approval meets an id that no
    // longer leads anywhere.
    sql([&](Sql &db) { db.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {project}); });
    apply(d);
    EXPECT_TRUE(d->approved());
    const QList<Todo> open = blockOn(ops::openTodos(store()));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().title, QStringLiteral("Fix login"));
    // The to-do itself is kept, but it loses both the link and the pin, although the payload asked
    // for on_dashboard.
    EXPECT_FALSE(open.first().projectId.has_value());
    EXPECT_FALSE(open.first().onDashboard);
}

// Done on a repeating to-do does what a tick does: it stays open and moves to its next date.
TEST_F(Approval, DoneOnARepeatingToDoMovesItToItsNextDate)
{
    // At 18:00 the due time of 8:30 has already passed. The next daily date is therefore 5 May,
    // and the time of day stays 8:30.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(18, 0)));
    const qint64 daily = addTodo(QStringLiteral("Water plants"), QStringLiteral("2026-05-04T08:30:00.000"));
    const qint64 once = addTodo(QStringLiteral("Post letter"), QStringLiteral("2026-05-04T08:30:00.000"));
    // From here on the two to-dos differ in their title and in this column, so the different
    // outcomes below come from the repetition.
    sql([&](Sql &db) { db.exec(QStringLiteral("UPDATE todos SET recur = 'daily' WHERE id = ?"), {daily}); });
    const auto done = [](qint64 id) {
        return AiProposal::create(QStringLiteral("update"),
                                  Json{{"section", "todos"},
                                       {"id", id},
                                       {"values", {{"completedAt", "2026-05-04T17:59:00.000"}}},
                                       {"label", "x"}});
    };
    apply(done(daily));
    apply(done(once));
    // The repeating to-do must not keep the completion time from the payload, or it would count as
    // done. The other one stores exactly that time.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT completedAt FROM todos WHERE id = ?"), {daily}).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT dueAt FROM todos WHERE id = ?"), {daily}).toString(),
              QStringLiteral("2026-05-05T08:30:00.000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT completedAt FROM todos WHERE id = ?"), {once}).toString(),
              QStringLiteral("2026-05-04T17:59:00.000"));
}

// A failed approval leaves its sentence on the draft for the card; a later success clears it.
TEST_F(Approval, AFailureStaysOnTheDraftUntilItIsSaved)
{
    const qint64 project = addProject(QStringLiteral("Harlune"));
    const auto d = draft("record", R"({"section":"goals","values":{"title":"Ship v2","project":"Harlune"}})");
    // The draft refers to its project by name. Renaming the project after the draft was made lets
    // the lookup fail at approval, and restoring the name further down lets the same draft
    // succeed.
    sql([&](Sql &db) { db.exec(QStringLiteral("UPDATE projects SET name = 'Renamed' WHERE id = ?"), {project}); });
    EXPECT_EQ(failure(d), QStringLiteral("No project matches \"Harlune\". Use query_data on the projects table to see "
                                         "the names."));
    // The sentence was thrown and is also kept on the draft, so it can still be read after the
    // exception has been handled.
    EXPECT_EQ(d->failure(), QStringLiteral("No project matches \"Harlune\". Use query_data on the projects table to "
                                           "see the names."));
    sql([&](Sql &db) { db.exec(QStringLiteral("UPDATE projects SET name = 'Harlune' WHERE id = ?"), {project}); });
    apply(d);
    EXPECT_TRUE(d->approved());
    // Success has to clear the old sentence, or an approved draft would still report a failure.
    EXPECT_TRUE(d->failure().isEmpty());
}

TEST_F(Approval, ADecidedDraftIsNotWrittenAgain)
{
    // The first decision is final: applying again writes nothing, and discarding after approval
    // leaves the draft approved.
    auto d = draft("note", R"({"body":"once"})");
    apply(d);
    apply(d);
    d->discard();
    EXPECT_TRUE(d->approved());
    EXPECT_FALSE(d->discarded());
    // The reverse order holds too: once discarded, a draft can be applied without an error but
    // writes nothing.
    auto dropped = draft("note", R"({"body":"never"})");
    dropped->discard();
    apply(dropped);
    // One note in total covers both halves of the test: two would mean a repeated write or a
    // discarded draft that was saved after all.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM notes")).toLongLong(), 1);
}

} // namespace
