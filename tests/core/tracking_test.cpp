/*
 * Checks how habits, goals, journal entries, milestones and focus sessions are read, written and
 * counted. The first half needs no store: it builds records from row maps or by hand and tests
 * schedule parsing, fallbacks for unreadable values and the days left until a goal's period ends.
 * The second half saves records through the store operations and reads them back, checking order,
 * limits, what a delete takes with it and which rows are skipped. Where a test needs a form that
 * the save operations would not write, it inserts the row with plain SQL and reads it through the
 * same operations.
 */
#include "core/iso_time.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/records/tracking.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QSet>
#include <cstdlib>
#include <ctime>

using namespace vexo;

// Parsing and applying are held apart: want is the list as read from the stored text, in its
// stored order, while appliesOn lists the weekdays that match, Monday as 1 to Sunday as 7.
struct ScheduleCase {
    const char *name;
    const char *stored;
    QList<int> want;
    QList<int> appliesOn; // weekdays the habit applies on
};

void PrintTo(const ScheduleCase &c, std::ostream *os) { *os << '"' << c.stored << '"'; }

class HabitSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(HabitSchedule, ReadsAndApplies)
{
    const ScheduleCase c = GetParam();
    const Habit h = Habit::fromRow(Row::fromMap({{QStringLiteral("name"), QStringLiteral("Run")},
                                                 {QStringLiteral("schedule"), QString::fromLatin1(c.stored)}}));
    // The parsed list may hold numbers that are no weekday. "7, 2,,9" reads as 7, 2, 9 with the
    // blank entry dropped, and the 9 stays in the list but matches no date.
    EXPECT_EQ(h.schedule, c.want);
    QList<int> applies;
    // The loop walks the week in order, so the collected days come out ascending whatever order
    // the schedule has: 7, 2, 9 gives 2, 7.
    for (QDate d(2026, 3, 2); d < QDate(2026, 3, 9); d = d.addDays(1)) // Monday .. Sunday
        if (h.appliesOn(d))
            applies << d.dayOfWeek();
    EXPECT_EQ(applies, c.appliesOn);
}

// An empty schedule means every day, not no day, so code that clears the list switches the habit
// on for the whole week.
INSTANTIATE_TEST_SUITE_P(Cases, HabitSchedule,
                         ::testing::Values(ScheduleCase{"three_days", "1,3,5", {1, 3, 5}, {1, 3, 5}},
                                           ScheduleCase{"empty_is_every_day", "", {}, {1, 2, 3, 4, 5, 6, 7}},
                                           ScheduleCase{"letters_and_repeats_dropped", "3,x,3", {3}, {3}},
                                           ScheduleCase{"blanks_and_day_9", "7, 2,,9", {7, 2, 9}, {2, 7}}),
                         vexo::test::caseName);

TEST(TrackingRows, HabitWritesScheduleAndLenientMoments)
{
    // The days are given as 5, 1 to show that writing keeps their order and does not sort them.
    Habit h(QStringLiteral("Read"), std::nullopt, QDateTime(QDate(2026, 1, 2), QTime(8, 0)), {5, 1});
    const QVariantMap row = h.toRow();
    EXPECT_EQ(row.value(QStringLiteral("schedule")).toString(), QStringLiteral("5,1"));
    EXPECT_EQ(row.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-01-02T08:00:00.000"));
    // The habit was never saved, yet its row still carries the id key; only the value is empty.
    EXPECT_TRUE(row.contains(QStringLiteral("id")));

    // Taken before the goal is read, because an unreadable createdAt falls back to the current
    // time and must then be no earlier than this.
    const QDateTime before = QDateTime::currentDateTime();
    const Goal g = Goal::fromRow(Row::fromMap({{QStringLiteral("title"), QStringLiteral("Ship")},
                                               {QStringLiteral("createdAt"), QStringLiteral("yesterday")},
                                               {QStringLiteral("completedAt"), QStringLiteral("nope")},
                                               {QStringLiteral("year"), QVariant()}}));
    EXPECT_GE(g.createdAt, before);
    // A damaged completion time reads as none, unlike createdAt. Falling back to now here would
    // turn an open goal into a finished one.
    EXPECT_FALSE(g.completedAt.has_value());
    EXPECT_EQ(g.year, QDate::currentDate().year());
    EXPECT_EQ(g.period, QStringLiteral("year"));
    EXPECT_EQ(g.status, QStringLiteral("active"));
    EXPECT_EQ(g.colorValue, 0xFF9D4EDDLL);
}

// A quarter of 0 goes with the yearly cases, where it plays no part, and is also tried with a
// quarterly period. The wanted count is negative once the last day is over.
struct DaysLeftCase {
    const char *name;
    const char *period;
    int year, quarter;
    QDateTime now;
    int want;
};

void PrintTo(const DaysLeftCase &c, std::ostream *os)
{
    *os << c.period << c.year << "q" << c.quarter << "_at_" << qPrintable(localIso(c.now));
}

class GoalDaysLeft : public ::testing::TestWithParam<DaysLeftCase> {};

// The count runs to the midnight that begins the period's last day, and fractions are cut toward
// zero. From noon on 1 December to 31 December is 29.5 days and gives 29; one millisecond past
// midnight on 30 December already gives 0.
TEST_P(GoalDaysLeft, CountsWholeDaysTowardZero)
{
    const DaysLeftCase c = GetParam();
    Goal g(QStringLiteral("g"), c.year);
    g.period = QString::fromLatin1(c.period);
    g.quarter = c.quarter;
    EXPECT_EQ(g.daysLeftAt(c.now), c.want);
}

namespace {
// Builds a moment in local time, which is why the daylight saving test below can change what it
// means by changing TZ first.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}
} // namespace

// The last day itself gives 0 up to its final millisecond, and the next midnight gives -1. That
// value holds through all of 1 January, and 2 January gives -2, so 0 covers nearly two days but
// each negative number just one.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoalDaysLeft,
    ::testing::Values(DaysLeftCase{"year_day_before_last", "year", 2026, 0, at(2026, 12, 30), 1},
                      DaysLeftCase{"year_just_past_midnight", "year", 2026, 0, at(2026, 12, 30, 0, 0, 0, 1), 0},
                      DaysLeftCase{"year_last_moment", "year", 2026, 0, at(2026, 12, 31, 23, 59, 59, 999), 0},
                      DaysLeftCase{"year_day_after", "year", 2026, 0, at(2027, 1, 1), -1},
                      DaysLeftCase{"year_end_of_day_after", "year", 2026, 0, at(2027, 1, 1, 23, 59), -1},
                      DaysLeftCase{"year_two_days_after", "year", 2026, 0, at(2027, 1, 2, 12, 0), -2},
                      DaysLeftCase{"year_month_before", "year", 2026, 0, at(2026, 12, 1, 12, 0), 29},
                      DaysLeftCase{"second_quarter", "quarter", 2026, 2, at(2026, 6, 29), 1}, // ends on 30 June
                      DaysLeftCase{"quarter_0", "quarter", 2026, 0, at(2025, 12, 30),
                                   1}, // 31 December of the year before
                      DaysLeftCase{"fourth_quarter", "quarter", 2026, 4, at(2026, 12, 30), 1}),
    vexo::test::caseName);

TEST(GoalDaysLeftDst, ACalendarDayAcrossTheSpringChangeStillCounts)
{
    // In Berlin the clocks go forward on 29 March 2026: from that midnight to the end of the
    // first quarter (31 March) is two calendar days but only 47 hours.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it read earlier, so tzset has to follow each change of TZ for
    // the new value to count.
    tzset();
    const QDateTime from = at(2026, 3, 29);
    // Without the zone's data the span would not be 47 hours, so this shows that the change of
    // zone really took effect before anything is concluded from it.
    if (from.secsTo(at(2026, 3, 31)) != 47 * 3600) {
        // GTEST_SKIP leaves the function at once, so the old zone has to be put back before it.
        qputenv("TZ", oldTz);
        tzset();
        GTEST_SKIP() << "time zone data for Europe/Berlin not available";
    }
    Goal g(QStringLiteral("q1"), 2026);
    g.period = QStringLiteral("quarter");
    g.quarter = 1;
    // Dividing 47 hours by 24 would cut to 1. The expected 2 holds only if the difference is taken
    // in calendar days.
    EXPECT_EQ(g.daysLeftAt(from), 2);
    // From noon on the 29th it is a day and a half to the 31st, and the half is cut off.
    EXPECT_EQ(g.daysLeftAt(at(2026, 3, 29, 12, 0)), 1);
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this and later tests
    // run in the old zone.
    qputenv("TZ", oldTz);
    tzset();
}

// ---- store operations ----

class TrackingStore : public vexo::test::StoreTest {};

TEST_F(TrackingStore, HabitDaysToggleAndGoWithTheHabit)
{
    Habit h(QStringLiteral("Stretch"));
    h.id = blockOn(ops::saveHabit(store(), h));
    // The id is dereferenced from here on, so a missing one has to end the test.
    ASSERT_TRUE(h.id.has_value());
    const QString d1 = QStringLiteral("2026-03-01"), d2 = QStringLiteral("2026-03-02");
    blockOn(ops::toggleHabitDay(store(), *h.id, d1));
    blockOn(ops::toggleHabitDay(store(), *h.id, d2));
    EXPECT_EQ(blockOn(ops::habitDays(store(), *h.id)), (QSet<QString>{d1, d2}));
    // Toggling a day that is already set removes it again and leaves the other day alone.
    blockOn(ops::toggleHabitDay(store(), *h.id, d1));
    EXPECT_EQ(blockOn(ops::habitDays(store(), *h.id)), (QSet<QString>{d2}));

    // A goal may point at a habit. Deleting the habit clears its logged days but neither deletes
    // the goal nor empties its habitId, so readers of goals must expect an id with no habit behind
    // it.
    Goal g(QStringLiteral("Flexible"));
    g.habitId = h.id;
    blockOn(ops::saveGoal(store(), g));
    blockOn(ops::deleteHabit(store(), *h.id));
    EXPECT_TRUE(blockOn(ops::habits(store())).isEmpty());
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM habit_log")).toInt(); }), 0);
    EXPECT_EQ(blockOn(ops::goals(store())).value(0).habitId, h.id);
}

TEST_F(TrackingStore, JournalKeepsOneEntryPerDayAndListsNewestFirst)
{
    for (int d = 1; d <= 9; ++d) {
        JournalEntry e(dayKey(QDate(2026, 2, d)), QStringLiteral("day %1").arg(d));
        blockOn(ops::saveJournal(store(), e));
    }
    // This entry has no id, only a day that is already taken. Saving must rewrite the row of that
    // day and return its id, which the comparison with the entry read back confirms.
    JournalEntry again(QStringLiteral("2026-02-03"), QStringLiteral("rewritten"));
    again.mood = 4;
    again.id = blockOn(ops::saveJournal(store(), again));
    const auto third = blockOn(ops::journalFor(store(), QStringLiteral("2026-02-03")));
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(again.id, third->id);
    EXPECT_EQ(third->text, QStringLiteral("rewritten"));
    EXPECT_EQ(third->mood, 4);

    // Of nine days the newest seven are 9 down to 3 February. The rewritten third is still last,
    // so the list goes by day and not by the time of saving.
    const auto week = blockOn(ops::journalEntries(store(), 7));
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.first().day, QStringLiteral("2026-02-09"));
    EXPECT_EQ(week.last().day, QStringLiteral("2026-02-03"));
    // Nine and not ten: the rewrite added no row.
    EXPECT_EQ(blockOn(ops::journalEntries(store())).size(), 9);
    blockOn(ops::deleteJournal(store(), *again.id));
    EXPECT_FALSE(blockOn(ops::journalFor(store(), QStringLiteral("2026-02-03"))).has_value());
}

TEST_F(TrackingStore, MilestonesGroupByGoalInOrderOfTheirFirstMilestone)
{
    EXPECT_TRUE(blockOn(ops::allMilestones(store())).isEmpty());
    Goal a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.id = blockOn(ops::saveGoal(store(), a));
    b.id = blockOn(ops::saveGoal(store(), b));
    // Returns the milestone with the id it was given, so that the caller can delete it later.
    auto add = [&](const Goal &g, const char *title, int order) {
        GoalMilestone m;
        m.goalId = *g.id;
        m.title = QString::fromLatin1(title);
        m.sortOrder = order;
        m.id = blockOn(ops::saveMilestone(store(), m));
        return m;
    };
    add(a, "a2", 2);
    add(b, "b1", 0);
    const GoalMilestone a1 = add(a, "a1", 1);
    const auto map = blockOn(ops::allMilestones(store()));
    // The sort orders are b1 0, a1 1 and a2 2, so B comes first although A was saved first and a2
    // was the first milestone added. The separate id list carries this order.
    EXPECT_EQ(map.goalIds, (QList<qint64>{*b.id, *a.id}));
    ASSERT_EQ(map.value(*a.id).size(), 2);
    EXPECT_EQ(map.value(*a.id)[0].title, QStringLiteral("a1"));

    blockOn(ops::deleteMilestone(store(), *a1.id));
    blockOn(ops::deleteGoal(store(), *b.id));
    // One milestone of A was deleted directly and B's went with its goal, so only a2 remains and B
    // is no longer listed.
    const auto left = blockOn(ops::allMilestones(store()));
    EXPECT_EQ(left.goalIds, QList<qint64>{*a.id});
    EXPECT_EQ(left.value(*a.id).size(), 1);
    EXPECT_EQ(blockOn(ops::goals(store())).size(), 1);
}

TEST_F(TrackingStore, FocusSessionsSinceMidnightAreTodaysNewestFirst)
{
    const QDate today(2026, 5, 10);
    fixClock(QDateTime(today, QTime(18, 0)));
    // The three starts are a minute before midnight, midnight itself and the morning after. The
    // lower bound is inclusive, so the session at 00:00 counts as today's.
    for (const QDateTime &t : {QDateTime(today.addDays(-1), QTime(23, 59)), QDateTime(today, QTime(0, 0)),
                               QDateTime(today, QTime(10, 30))}) {
        FocusSession s(25, std::nullopt);
        s.startedAt = t;
        blockOn(ops::saveFocusSession(store(), s));
    }
    const auto todays = blockOn(ops::focusSessions(store(), QDateTime(today, QTime(0, 0))));
    ASSERT_EQ(todays.size(), 2);
    EXPECT_EQ(todays[0].startedAt, QDateTime(today, QTime(10, 30)));
    EXPECT_EQ(todays[1].startedAt, QDateTime(today, QTime(0, 0)));
    const auto all = blockOn(ops::focusSessions(store()));
    ASSERT_EQ(all.size(), 3);
    // Newest first puts yesterday's session last.
    blockOn(ops::deleteFocusSession(store(), *all.last().id));
    EXPECT_EQ(blockOn(ops::focusSessions(store())).size(), 2);
}

// The focus section reads the newest sessions and those of the week; a start stored in another
// form (an offset, a damaged text read as now) is still among them for the section to weigh.
TEST_F(TrackingStore, FocusReadsHoldTheNewestAndEverySessionThatMayBeInTheWeek)
{
    const QDateTime monday(QDate(2026, 5, 4), QTime(0, 0));
    fixClock(monday.addDays(2));
    // An hour past midnight on 4 April and on 1, 3, 4 and 5 May; the week starts on 4 May.
    for (int day : {-30, -3, -1, 0, 1}) {
        FocusSession s(25, std::nullopt);
        s.startedAt = monday.addDays(day).addSecs(3600);
        blockOn(ops::saveFocusSession(store(), s));
    }
    store().runBlocking([](Sql &sql) {
        // 23:30 at -05:00 on 3 May is already 04:30 on 4 May in UTC, so its text looks older than
        // the week although the moment may lie in it. The garbled start sorts above all the dates,
        // because a letter comes after digits.
        sql.exec(QStringLiteral("INSERT INTO focus_sessions (minutes, startedAt, label) VALUES "
                                "(5, '2026-05-03T23:30:00.000-05:00', 'offset'), (5, 'garbled', 'damaged')"));
    });
    const FocusReads r = blockOn(ops::readFocus(store(), monday, 2));
    ASSERT_EQ(r.recent.size(), 2);
    EXPECT_EQ(r.recent[0].label, QStringLiteral("damaged")); // sorted as text, as every list of them is
    QStringList since;
    for (const FocusSession &s : r.since)
        since << (s.label.isEmpty() ? s.startedAt.toString(QStringLiteral("MM-dd")) : s.label);
    // The read reaches back further than Monday: 3 May is returned, 1 May is not. Callers must
    // still drop what lies before the week.
    EXPECT_EQ(since, (QStringList{"damaged", "05-05", "05-04", "offset", "05-03"})); // not 05-01
}

// A row whose required text is not text is skipped; the rest of the list still reads.
struct MalformedCase {
    const char *table;
    const char *good;
    // X'00' is a blob literal, and SQLite keeps a blob as a blob even in a text column, so the
    // reader meets a value that is not text.
    const char *bad;
    std::function<qsizetype(AppDb &)> count;
};

void PrintTo(const MalformedCase &c, std::ostream *os) { *os << c.table; }

class TrackingMalformed : public vexo::test::StoreTest, public ::testing::WithParamInterface<MalformedCase> {};

// The bad row stands between two good ones, so a reader that stopped at it would return 1 instead
// of 2. The journal case inserts the same day twice, which works because the rule of one entry per
// day is kept by the save operation and not by the table.
TEST_P(TrackingMalformed, SkipsTheRowAndReturnsTheRest)
{
    const MalformedCase c = GetParam();
    sql([&](Sql &s) {
        s.exec(QString::fromLatin1(c.good));
        s.exec(QString::fromLatin1(c.bad));
        s.exec(QString::fromLatin1(c.good));
    });
    EXPECT_EQ(c.count(store()), 2) << c.table;
}

// The milestones are counted under goal 1 although no such goal is stored. The test names come
// from the table field, so each case needs a table of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingMalformed,
    ::testing::Values(MalformedCase{"habits", "INSERT INTO habits (name) VALUES ('h')",
                                    "INSERT INTO habits (name) VALUES (X'00')",
                                    [](AppDb &db) { return blockOn(ops::habits(db)).size(); }},
                      MalformedCase{"journal", "INSERT INTO journal (day) VALUES ('2026-01-01')",
                                    "INSERT INTO journal (day) VALUES (X'00')",
                                    [](AppDb &db) { return blockOn(ops::journalEntries(db)).size(); }},
                      MalformedCase{"goals", "INSERT INTO goals (title) VALUES ('g')",
                                    "INSERT INTO goals (title) VALUES (X'00')",
                                    [](AppDb &db) { return blockOn(ops::goals(db)).size(); }},
                      MalformedCase{"goal_milestones", "INSERT INTO goal_milestones (goalId, title) VALUES (1, 'm')",
                                    "INSERT INTO goal_milestones (goalId, title) VALUES (1, X'00')",
                                    [](AppDb &db) { return blockOn(ops::allMilestones(db)).value(1).size(); }},
                      MalformedCase{"launchers", "INSERT INTO launchers (name, target) VALUES ('l', 't')",
                                    "INSERT INTO launchers (name, target) VALUES ('l', X'00')",
                                    [](AppDb &db) { return blockOn(ops::launchers(db)).size(); }}),
    [](const auto &info) { return std::string(info.param.table); });
