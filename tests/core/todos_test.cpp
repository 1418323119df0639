/*
 * Covers to-dos both as records and as stored rows: when a repeating one falls due next, how its
 * rule is worded, what completing it does, and how the store lists, orders, pages and counts. The
 * record tests work without a store and hand a rule text and a moment straight to the record. The
 * store tests save through saveTodo and put the returned id back into the record, so that a later
 * save updates the same row. Results depend on the current time and the local zone, so tests that
 * rely on exact dates fix one or both first, and a clock set by hand has to be reset at the end.
 */
#include "core/iso_time.h"
#include "core/ops/dashboard_ops.h"
#include "core/ops/todo_ops.h"
#include "core/records/todos.h"
#include "local_zone.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;
using vexo::test::LocalZone;
using vexo::test::StoreTest;

namespace {
// value() makes a mistyped literal fail at once instead of passing an unusable date on to the
// comparison.
QDateTime at(const char *iso) { return parseLocalIso(QString::fromLatin1(iso)).value(); }
} // namespace

namespace {
// A missing date is an empty string and never a null pointer, because the test looks at the first
// character to decide.
struct OccurrenceCase {
    const char *name;
    const char *recur;
    const char *due; // "" = no due date
    const char *from;
    const char *want; // "" = none
};
void PrintTo(const OccurrenceCase &c, std::ostream *os) { *os << '"' << c.recur << "\" from " << c.from; }
} // namespace

class TodoNextOccurrence : public ::testing::TestWithParam<OccurrenceCase> {};

TEST_P(TodoNextOccurrence, FollowsTheRule)
{
    const OccurrenceCase c = GetParam();
    Todo t;
    t.title = QStringLiteral("t");
    t.recur = QString::fromLatin1(c.recur);
    if (*c.due)
        t.dueAt = at(c.due);
    // The moment is passed in, so these cases do not depend on the clock.
    const auto next = t.nextOccurrence(at(c.from));
    if (*c.want) {
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(next.has_value()) << c.recur << " from " << c.from;
        EXPECT_EQ(localIso(*next), localIso(at(c.want))) << c.recur << " from " << c.from;
    } else {
        // The message is evaluated only when the check fails, and then next holds a value, so
        // dereferencing it here is fine.
        EXPECT_FALSE(next.has_value()) << c.recur << " from " << c.from << " gave " << localIso(*next).toStdString();
    }
}

// The time of day comes from the due date, cut to the minute, or is 09:00 without one. The result
// always falls on a later day than the given moment: "monthly:15" asked at 08:00 on 15 January
// gives 15 February, although 09:00 was still to come. Weekdays count from Monday as 1, so
// "weekly:1,5" asked on Wednesday 7 January gives Friday the 9th.
INSTANTIATE_TEST_SUITE_P(
    Rules, TodoNextOccurrence,
    ::testing::Values(
        // Wednesday to the next Wednesday, keeping the due time.
        OccurrenceCase{"weekly_keeps_due_time", "weekly:3", "2026-01-07T14:30:00.000", "2026-01-07T18:00:00.000",
                       "2026-01-14T14:30:00.000"},
        OccurrenceCase{"weekly_two_days_no_due", "weekly:1,5", "", "2026-01-07T08:00:00.000",
                       "2026-01-09T09:00:00.000"},
        // The 31st means the last day of shorter months.
        OccurrenceCase{"day_31_in_april", "monthly:31", "", "2026-04-15T10:00:00.000", "2026-04-30T09:00:00.000"},
        OccurrenceCase{"day_31_after_april_end", "monthly:31", "", "2026-04-30T10:00:00.000",
                       "2026-05-31T09:00:00.000"},
        OccurrenceCase{"day_31_in_february_keeps_due_time", "monthly:31", "2026-01-31T07:15:00.000",
                       "2026-02-03T10:00:00.000", "2026-02-28T07:15:00.000"},
        OccurrenceCase{"day_31_in_leap_february", "monthly:31", "", "2028-02-03T10:00:00.000",
                       "2028-02-29T09:00:00.000"},
        OccurrenceCase{"day_30_in_february", "monthly:30", "", "2026-02-01T10:00:00.000", "2026-02-28T09:00:00.000"},
        OccurrenceCase{"day_15_on_the_day", "monthly:15", "", "2026-01-15T08:00:00.000", "2026-02-15T09:00:00.000"},
        OccurrenceCase{"unreadable_day_is_the_first", "monthly:x", "", "2026-01-15T08:00:00.000",
                       "2026-02-01T09:00:00.000"},
        OccurrenceCase{"daily_before_midnight", "daily", "", "2026-01-07T23:59:00.000", "2026-01-08T09:00:00.000"},
        OccurrenceCase{"daily_drops_seconds", "daily", "2026-01-01T06:05:59.900", "2026-01-07T00:00:00.000",
                       "2026-01-08T06:05:00.000"},
        OccurrenceCase{"day_0_none", "monthly:0", "", "2026-01-07T08:00:00.000", ""},
        OccurrenceCase{"weekly_no_days_none", "weekly:", "", "2026-01-07T08:00:00.000", ""},
        OccurrenceCase{"yearly_none", "yearly", "", "2026-01-07T08:00:00.000", ""},
        OccurrenceCase{"no_rule_none", "", "", "2026-01-07T08:00:00.000", ""}),
    vexo::test::caseName);

namespace {
struct RecurLabelCase {
    const char *name;
    const char *recur;
    const char *label;
};
void PrintTo(const RecurLabelCase &c, std::ostream *os) { *os << '"' << c.recur << '"'; }
} // namespace

class TodoRecurLabel : public ::testing::TestWithParam<RecurLabelCase> {};

TEST_P(TodoRecurLabel, NamesTheRule)
{
    Todo t;
    t.recur = QString::fromLatin1(GetParam().recur);
    EXPECT_EQ(t.recurLabel(), QString::fromLatin1(GetParam().label));
}

// Days are named in the order written, repeats included, and a number that is no weekday is left
// out: "weekly:3,1,9,3" reads "We Mo We". A weekly rule without days still has a label, although
// it has no next occurrence.
INSTANTIATE_TEST_SUITE_P(
    Rules, TodoRecurLabel,
    ::testing::Values(RecurLabelCase{"daily", "daily", "daily"},
                      RecurLabelCase{"weekly_two_days", "weekly:1,3", "Mo We"},
                      RecurLabelCase{"weekly_unsorted_repeats_bad_day", "weekly:3,1,9,3", "We Mo We"},
                      RecurLabelCase{"weekly_no_days", "weekly:", "weekly"},
                      RecurLabelCase{"monthly", "monthly:15", "monthly on the 15"},
                      RecurLabelCase{"yearly_unknown", "yearly", ""}, RecurLabelCase{"none", "", ""}),
    vexo::test::caseName);

TEST(TodoRecord, CompleteMovesARepeatingTodoAndFinishesOthers)
{
    Clock::set(std::make_shared<FixedClock>(at("2026-04-15T10:00:00.000")));
    Todo monthly;
    monthly.recur = QStringLiteral("monthly:31");
    // True means the to-do moved on to its next date. It stays open, which is why completedAt must
    // still be empty.
    EXPECT_TRUE(monthly.complete());
    EXPECT_FALSE(monthly.completedAt.has_value());
    // The 31st becomes 30 April, still ahead of the 15th, at the default 09:00.
    EXPECT_EQ(localIso(*monthly.dueAt), QStringLiteral("2026-04-30T09:00:00.000"));

    Todo yearly;
    yearly.recur = QStringLiteral("yearly");
    // recurring() accepts a rule that yields no next date, so it does not foretell what complete()
    // will do: this one is finished like an ordinary to-do.
    EXPECT_TRUE(yearly.recurring());
    EXPECT_FALSE(yearly.complete());
    EXPECT_EQ(yearly.completedAt, at("2026-04-15T10:00:00.000"));
    // The clock is shared by the whole process; left fixed, it would reach the tests that run
    // afterwards.
    Clock::set(nullptr);
}

// The day the clocks go back is 25 hours long: stepping from its midnight by 24 hours stays on
// the same day, which would make a daily to-do due again the day it was done.
TEST(TodoRecord, DailyTodoDoneOnTheAutumnChangeIsDueTheNextDay)
{
    LocalZone berlin("Europe/Berlin");
    // Proves that the zone is really in force: 24 hours after midnight it is 23:00 on the same
    // day. In a zone without the change this would already be the 27th, and the test would show
    // nothing.
    ASSERT_EQ(QDateTime(QDate(2025, 10, 26), QTime(0, 0)).addSecs(24 * 3600).date(), QDate(2025, 10, 26));
    Clock::set(std::make_shared<FixedClock>(QDateTime(QDate(2025, 10, 26), QTime(10, 0))));
    Todo t;
    t.recur = QStringLiteral("daily");
    ASSERT_TRUE(t.complete());
    EXPECT_EQ(t.dueAt->date(), QDate(2025, 10, 27));
    EXPECT_EQ(t.dueAt->time(), QTime(9, 0));
    // And across the spring change, a Sunday rule still lands on the Sunday.
    t.recur = QStringLiteral("weekly:7");
    // At 02:30 on 29 March the clocks in Berlin skip from 02:00 to 03:00, so that due time does
    // not exist on the target day. Only the date is checked for that reason.
    t.dueAt = QDateTime(QDate(2026, 3, 22), QTime(2, 30));
    EXPECT_EQ(t.nextOccurrence(QDateTime(QDate(2026, 3, 22), QTime(12, 0)))->date(), QDate(2026, 3, 29));
    Clock::set(nullptr);
}

TEST(TodoRecord, RowsReadLenientlyButTheTitleMustBeText)
{
    // Each odd value has its own fallback: priority 7 becomes none, a NULL board column "backlog",
    // an unreadable due date no date, and an onDashboard of 2 false.
    QVariantMap row{{QStringLiteral("id"), 4},
                    {QStringLiteral("title"), QStringLiteral("Ship")},
                    {QStringLiteral("priority"), 7},
                    {QStringLiteral("boardCol"), QVariant()},
                    {QStringLiteral("dueAt"), QStringLiteral("soon")},
                    {QStringLiteral("onDashboard"), 2},
                    {QStringLiteral("createdAt"), QStringLiteral("2026-01-02T03:04:05.006")}};
    const Todo t = Todo::fromRow(Row::fromMap(row));
    EXPECT_EQ(t.priority, TodoPriority::none);
    // The fallback is also what gets written, so saving a record read this way replaces the stored
    // 7 by 0.
    EXPECT_EQ(t.toRow().value(QStringLiteral("priority")), QVariant(0));
    EXPECT_EQ(t.boardCol, QStringLiteral("backlog"));
    EXPECT_FALSE(t.dueAt.has_value());
    EXPECT_FALSE(t.onDashboard);
    EXPECT_EQ(t.toRow().value(QStringLiteral("createdAt")), QVariant(QStringLiteral("2026-01-02T03:04:05.006")));
    row[QStringLiteral("priority")] = 3;
    EXPECT_EQ(Todo::fromRow(Row::fromMap(row)).toRow().value(QStringLiteral("priority")), QVariant(3));
    // A blob is not accepted as text. The title has no fallback, so the whole row is refused.
    row[QStringLiteral("title")] = QByteArray("x");
    EXPECT_THROW(Todo::fromRow(Row::fromMap(row)), RowError);
}

class TodoStore : public StoreTest {
protected:
    Todo add(const char *title, std::optional<qint64> projectId = {}, bool onDashboard = false)
    {
        Todo t;
        t.title = QString::fromLatin1(title);
        t.projectId = projectId;
        t.onDashboard = onDashboard;
        // Without the id, saving the returned to-do again would insert a second row.
        t.id = blockOn(ops::saveTodo(store(), t));
        return t;
    }
    static QStringList titles(const QList<Todo> &l)
    {
        QStringList out;
        for (const Todo &t : l)
            out << t.title;
        return out;
    }
};

TEST_F(TodoStore, OpenTodosListsTheDashboardOrAProjectInEachOrder)
{
    Todo a = add("a");
    Todo b = add("b", 7, true);
    add("c", 7);
    Todo d = add("d");
    Todo done = add("done");
    // Finished and saved again, so that it has to be missing from every open list below.
    done.completedAt = Clock::current();
    blockOn(ops::saveTodo(store(), done));
    ASSERT_TRUE(a.id && b.id && d.id);

    // The three orders are given different outcomes, so a list sorted by the wrong column cannot
    // pass.
    a.sortOrder = 2, a.priority = TodoPriority::low, a.dueAt = at("2026-03-02T10:00:00.000");
    b.sortOrder = 1, b.priority = TodoPriority::high;
    d.sortOrder = 0, d.priority = TodoPriority::low, d.dueAt = at("2026-03-01T10:00:00.000");
    for (Todo *t : {&a, &b, &d})
        t->id = blockOn(ops::saveTodo(store(), *t));

    // Without a project the list holds the loose to-dos and those project ones put on the
    // dashboard. So b is in and c is not, ordered by sortOrder 0, 1, 2.
    EXPECT_EQ(titles(blockOn(ops::openTodos(store()))), (QStringList{"d", "b", "a"}));
    // High comes before low. Of the two low ones d goes first, having both the smaller sortOrder
    // and the earlier due date.
    EXPECT_EQ(titles(blockOn(ops::openTodos(store(), std::nullopt, QStringLiteral("priority")))),
              (QStringList{"b", "d", "a"}));
    // b has no due date and therefore goes last.
    EXPECT_EQ(titles(blockOn(ops::openTodos(store(), std::nullopt, QStringLiteral("due")))),
              (QStringList{"d", "a", "b"}));
    // A project lists all its open to-dos, whether or not they are on the dashboard.
    EXPECT_EQ(titles(blockOn(ops::openTodos(store(), 7))), (QStringList{"c", "b"}));
    EXPECT_EQ(titles(blockOn(ops::completedTodos(store()))), (QStringList{"done"}));
    EXPECT_EQ(blockOn(ops::completedSince(store(), Clock::current().addSecs(-60))), 1);
    // The only finished to-do belongs to no project.
    EXPECT_EQ(titles(blockOn(ops::doneTodosForProject(store(), 7))), QStringList());
}

// The dashboard's page counts its open to-dos (loose ones and project ones put on the dashboard)
// through the narrow index kept for that count.
TEST_F(TodoStore, TheDashboardPageCountsItsOpenTodosThroughTheNarrowIndex)
{
    add("loose");
    add("loose too");
    add("in a project", 7);
    add("on the dashboard", 7, true);
    Todo done = add("done", {}, true);
    done.completedAt = Clock::current();
    blockOn(ops::saveTodo(store(), done));

    const TodoPage page = blockOn(ops::dashboardTodoPage(store(), QStringLiteral("manual"), 0, 2));
    // Two loose ones and the one put on the dashboard make 3; the plain project to-do and the
    // finished one do not count. The total covers everything, while the page holds at most the 2
    // rows asked for.
    EXPECT_EQ(page.total, 3);
    EXPECT_EQ(page.rows.size(), 2);
    // EXPLAIN QUERY PLAN describes the steps without running the query, and a step names the index
    // it uses. The condition is spelled out here, so it has to be kept in step with the one the
    // dashboard counts by.
    const QString plan = sql([](Sql &s) {
        QStringList steps;
        for (const Row &r : s.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM todos WHERE completedAt "
                                                   "IS NULL AND (projectId IS NULL OR onDashboard = 1)")))
            steps << r.text(u"detail");
        return steps.join(QLatin1Char(' '));
    });
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_todos_dashboard_open"))) << plan.toStdString();
}

TEST_F(TodoStore, ReorderGivesListPositionsInMemoryAndInTheTable)
{
    QList<Todo> l{add("x"), add("y"), add("z")};
    // The list is now z, y, x, while the table still has the old order.
    std::swap(l[0], l[2]);
    blockOn(ops::reorderTodos(store(), l));
    // The operation writes the new positions into the caller's list too, so the records can be
    // saved later without undoing the order.
    EXPECT_EQ(l[0].sortOrder, 0);
    EXPECT_EQ(l[2].sortOrder, 2);
    EXPECT_EQ(titles(blockOn(ops::openTodos(store()))), (QStringList{"z", "y", "x"}));
}

TEST_F(TodoStore, OneBadRowIsSkippedAndTheRestListed)
{
    add("fine");
    sql([](Sql &s) {
        // X'41' is a blob, which a to-do's title may not be, so reading this row as a record
        // throws.
        s.exec(QStringLiteral("INSERT INTO todos (title, createdAt) VALUES (X'41', '2026-01-01T00:00:00.000')"));
    });
    add("also fine");
    EXPECT_EQ(titles(blockOn(ops::openTodos(store()))), (QStringList{"fine", "also fine"}));
}

TEST_F(TodoStore, CompletionsPerDayCountsCalendarDays)
{
    LocalZone berlin("Europe/Berlin");
    // Makes sure the zone applies: 29 March 2026 has only 23 hours in Berlin. Going back 24 hours
    // from the next midnight would land on the 28th at 23:00, so days must be stepped by calendar.
    ASSERT_EQ(QDateTime(QDate(2026, 3, 29), QTime(0, 0)).secsTo(QDateTime(QDate(2026, 3, 30), QTime(0, 0))), 23 * 3600);
    fixClock(QDateTime(QDate(2026, 3, 30), QTime(8, 0))); // the day after the spring change
    sql([](Sql &s) {
        const char *stamps[] = {"2026-03-30T07:00:00.000",
                                "2026-03-29T23:30:00.000",
                                "2026-03-29T00:30:00.000",
                                "2026-03-24T12:00:00.000",
                                "2026-03-23T23:59:00.000",
                                "2026-03-31T09:00:00.000",
                                "garbage"};
        for (const char *c : stamps)
            s.exec(QStringLiteral("INSERT INTO todos (title, completedAt) VALUES ('t', ?)"), {QString::fromLatin1(c)});
    });
    // The seven entries run from 24 March to today, the 30th. The 24th has one, the 29th two and
    // the 30th one. 23 March at 23:59 is just too old, the 31st is still to come, and the
    // unreadable stamp belongs to no day.
    EXPECT_EQ(blockOn(ops::completionsPerDay(store())), (QList<int>{1, 0, 0, 0, 0, 2, 1}));
}

TEST_F(TodoStore, CompletionsPerDayOnAnEmptyTableIsSevenZeros)
{
    // The list has seven entries even with nothing to count, so callers can index it by day.
    EXPECT_EQ(blockOn(ops::completionsPerDay(store())), QList<int>(7, 0));
}

TEST_F(TodoStore, SaveAnswersTheRowIdForAnInsertAndAnUpdate)
{
    Todo t;
    t.title = QStringLiteral("first");
    const qint64 id = blockOn(ops::saveTodo(store(), t));
    t.id = id;
    t.title = QStringLiteral("renamed");
    // An update answers the same id as the insert did, so a caller may store the result without
    // asking which of the two happened.
    EXPECT_EQ(blockOn(ops::saveTodo(store(), t)), id);
    const QList<Todo> open = blockOn(ops::openTodos(store()));
    // A single row shows that the second save changed the first one instead of adding another.
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].id, id);
    EXPECT_EQ(open[0].title, QStringLiteral("renamed"));
}
