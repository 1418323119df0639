/*
 * Checks events, meetings and the rows behind the calendar's overlay. The first suites test rules
 * on records held in memory: which days an event covers, how ticket lists are decoded, and how a
 * meeting's length and title are shown. The store tests then save through the ops and read back.
 * Raw SQL fills in rows with unreadable dates and the tables the overlay reads, so that skipping
 * and range limits can be seen.
 */
#include "core/iso_time.h"
#include "core/ops/calendar_ops.h"
#include "core/ops/event_ops.h"
#include "core/records/events.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;
using vexo::test::StoreTest;

namespace {
// The result is unwrapped with no fallback, so pass text that parses as a local ISO moment.
QDateTime at(const char *iso) { return parseLocalIso(QString::fromLatin1(iso)).value(); }

struct SpanCase {
    const char *name;
    const char *start;
    const char *end; // "" = none
    bool multiDay;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// SpanCase. Without it a failing case would be printed as raw bytes, pointers included.
void PrintTo(const SpanCase &c, std::ostream *os) { *os << c.start << " to " << c.end; }
} // namespace

class EventSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(EventSpan, IsMultiDayByLengthOrDate)
{
    EventItem e;
    e.startAt = at(GetParam().start);
    // An empty string leaves endAt unset, which is how an event without an end is held.
    if (*GetParam().end)
        e.endAt = at(GetParam().end);
    EXPECT_EQ(e.multiDay(), GetParam().multiDay);
}

// The calendar date decides, not just the length: 22:00 to 01:00 is three hours but touches two
// days. Comparing the day of the month alone would fail for 5 January to 5 February, where both
// are 5.
INSTANTIATE_TEST_SUITE_P(
    Spans, EventSpan,
    ::testing::Values(SpanCase{"past_midnight", "2026-01-05T22:00:00.000", "2026-01-06T01:00:00.000", true},
                      SpanCase{"same_day", "2026-01-05T09:00:00.000", "2026-01-05T17:00:00.000", false},
                      SpanCase{"into_next_month", "2026-01-31T23:00:00.000", "2026-02-01T01:00:00.000", true},
                      // Same day of the month, one month later.
                      SpanCase{"month_later_earlier_hour", "2026-01-05T09:00:00.000", "2026-02-05T08:00:00.000", true},
                      SpanCase{"no_end", "2026-01-05T09:00:00.000", "", false}),
    vexo::test::caseName);

TEST(EventRecord, CoversDayAndTicketLists)
{
    EventItem e;
    // With no end the event covers its start day and nothing else, but the whole of it: 23:59
    // counts, although the event starts at 22:00, and midnight after it does not.
    e.startAt = at("2026-01-05T22:00:00.000");
    EXPECT_TRUE(e.coversDay(at("2026-01-05T00:00:00.000")));
    EXPECT_TRUE(e.coversDay(at("2026-01-05T23:59:00.000")));
    EXPECT_FALSE(e.coversDay(at("2026-01-06T00:00:00.000")));
    // Days are compared, not moments. The event ends at 01:00 on the 7th, yet noon that day is
    // still covered.
    e.endAt = at("2026-01-07T01:00:00.000");
    EXPECT_TRUE(e.coversDay(at("2026-01-07T12:00:00.000")));
    EXPECT_FALSE(e.coversDay(at("2026-01-04T23:00:00.000")));

    // A number in the list is turned into text. An object, broken JSON, empty text and a value
    // that is not text give an empty list, so one bad tickets column does not raise an error.
    EXPECT_EQ(EventItem::_decodeList(QStringLiteral("[1, \"a.pdf\"]")), (QStringList{"1", "a.pdf"}));
    EXPECT_EQ(EventItem::_decodeList(QStringLiteral("{\"a\": 1}")), QStringList());
    EXPECT_EQ(EventItem::_decodeList(QStringLiteral("not json")), QStringList());
    EXPECT_EQ(EventItem::_decodeList(QStringLiteral("")), QStringList());
    EXPECT_EQ(EventItem::_decodeList(7), QStringList());
}

namespace {
struct LengthCase {
    const char *name;
    int seconds;
    const char *label;
};
void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.seconds << 's'; }
} // namespace

class MeetingLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MeetingLength, ShowsMinutesAndSeconds)
{
    Meeting m;
    // Zero and negative lengths give an empty label. Under a minute the minutes are left out, but
    // full minutes keep their seconds: 75 is 1m 15s and 120 is 2m 0s.
    m.durationSec = GetParam().seconds;
    EXPECT_EQ(m.lengthLabel(), QString::fromLatin1(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Lengths, MeetingLength,
                         ::testing::Values(LengthCase{"zero", 0, ""}, LengthCase{"negative", -3, ""},
                                           LengthCase{"s45", 45, "45s"}, LengthCase{"s59", 59, "59s"},
                                           LengthCase{"s75", 75, "1m 15s"}, LengthCase{"s120", 120, "2m 0s"}),
                         vexo::test::caseName);

TEST(MeetingRecord, DisplayTitleFallsBackToTheStartDay)
{
    Meeting m;
    m.startedAt = at("2026-11-12T10:00:00.000");
    // A title of blanks counts as missing. The fallback puts the day before the month with no
    // leading zeros, so 5 March gives 5/3.
    m.title = QStringLiteral("   ");
    EXPECT_EQ(m.displayTitle(), QStringLiteral("Meeting on 12/11"));
    m.startedAt = at("2026-03-05T10:00:00.000");
    EXPECT_EQ(m.displayTitle(), QStringLiteral("Meeting on 5/3"));
    // A real title is used, but trimmed.
    m.title = QStringLiteral(" Standup ");
    EXPECT_EQ(m.displayTitle(), QStringLiteral("Standup"));
}

class EventStore : public StoreTest {
protected:
    // Stores an event through the op and drops the new id, for tests that tell events apart by
    // title. The default end means none.
    void add(const char *title, const char *start, const char *end = "")
    {
        EventItem e;
        e.title = QString::fromLatin1(title);
        e.startAt = at(start);
        if (*end)
            e.endAt = at(end);
        blockOn(ops::saveEvent(store(), e));
    }
    static QStringList titles(const QList<EventItem> &l)
    {
        QStringList out;
        for (const EventItem &e : l)
            out << e.title;
        return out;
    }
};

TEST_F(EventStore, RangeTakesOverlapsAndSkipsBadRows)
{
    // Asked for 5 January up to midnight on the 6th. The trip overlaps it from both sides and is
    // taken; "before" has no end, so it does not reach past the 4th; "at end" starts exactly at
    // the upper limit, which is not part of the range.
    add("trip", "2026-01-03T10:00:00.000", "2026-01-06T10:00:00.000");
    add("before", "2026-01-04T10:00:00.000");
    add("inside", "2026-01-05T10:00:00.000");
    add("at end", "2026-01-06T00:00:00.000");
    // Put in by SQL because an event's startAt is a QDateTime, which could not carry this text.
    // The date is not ISO and the tickets are not valid JSON; the row is left out and the others
    // still come back.
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO events (title, startAt, tickets) VALUES ('bad', '05.01.2026', '{')"));
    });
    EXPECT_EQ(
        titles(blockOn(ops::eventsInRange(store(), at("2026-01-05T00:00:00.000"), at("2026-01-06T00:00:00.000")))),
        (QStringList{"trip", "inside"}));
    EXPECT_EQ(titles(blockOn(ops::events(store()))), (QStringList{"trip", "before", "inside", "at end"}));
}

TEST_F(EventStore, EventsAndMeetingsRoundTrip)
{
    EventItem e;
    e.title = QStringLiteral("Flight");
    e.tag = EventTag::flight;
    e.startAt = at("2026-01-03T10:00:00.000");
    e.tickets = {QStringLiteral("/t/a.pdf")};
    e.booked = true;
    e.external = true; // in memory only
    e.id = blockOn(ops::saveEvent(store(), e));
    const EventItem back = blockOn(ops::events(store())).value(0);
    EXPECT_EQ(back.id, e.id);
    EXPECT_EQ(back.tag, EventTag::flight);
    EXPECT_EQ(back.tickets, e.tickets);
    EXPECT_TRUE(back.booked);
    // The flag was true at the save and is false after reading, which shows it has no stored copy.
    EXPECT_FALSE(back.external);
    blockOn(ops::deleteEvent(store(), *e.id));
    EXPECT_TRUE(blockOn(ops::events(store())).isEmpty());

    Meeting older, newer;
    // The older meeting is saved first, so finding the newer one at the front shows that the list
    // runs from newest to oldest, not in the order of saving.
    older.startedAt = at("2026-01-03T10:00:00.000");
    newer.startedAt = at("2026-01-04T10:00:00.000");
    newer.durationSec = 61;
    older.id = blockOn(ops::saveMeeting(store(), older));
    newer.id = blockOn(ops::saveMeeting(store(), newer));
    auto list = blockOn(ops::meetings(store()));
    // ASSERT stops the test here if the list is short, before list[0] is read.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, newer.id);
    EXPECT_EQ(list[0].lengthLabel(), QStringLiteral("1m 1s"));
    blockOn(ops::deleteMeeting(store(), *older.id));
    EXPECT_EQ(blockOn(ops::meetings(store())).size(), 1);
}

// The calendar's overlay reads the open to-dos due in the month shown: each title comes back whole
// (any script, empty too) with its own moment, in table order, from one shared block of titles.
TEST_F(EventStore, OverlayTodosKeepEachTitleWithItsMoment)
{
    // The titles differ in length and one holds characters outside ASCII, so a wrong offset into
    // the shared block would cut or shift the titles after it. The dates are not in order either,
    // 14 March before 2 March, which tells table order from date order.
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO todos (title, dueAt) VALUES "
                              "('Call bank', '2026-03-14T14:00:00.000'), "
                              "('Überweisung 🏦 ✓', '2026-03-02T08:30:00.000'), "
                              "('bad moment', '14.03.2026'), "
                              "('no moment', NULL), "
                              "('', '2026-04-01T00:00:00.000')"));
        // A completed to-do with a due date inside the month, left out because completedAt is set.
        s.exec(QStringLiteral("INSERT INTO todos (title, dueAt, completedAt) VALUES "
                              "('done', '2026-03-05T10:00:00.000', '2026-03-05T11:00:00.000')"));
    });
    const CalendarOverlayRows rows = blockOn(ops::calendarOverlayRows(store(), QDate(2026, 3, 1), QDate(2026, 3, 31)));
    // Six rows go in and three come out: the unreadable moment, the missing one and the completed
    // to-do are dropped.
    ASSERT_EQ(rows.todos.size(), 3);
    const QStringList titles{rows.todos.title(0), rows.todos.title(1), rows.todos.title(2)};
    EXPECT_EQ(titles, (QStringList{"Call bank", QStringLiteral("Überweisung 🏦 ✓"), ""}));
    EXPECT_EQ(rows.todos.dueAt(0), at("2026-03-14T14:00:00.000"));
    EXPECT_EQ(rows.todos.dueAt(1), at("2026-03-02T08:30:00.000"));
    // Midnight on 1 April comes back although the last day asked for is 31 March, so a caller has
    // to place each to-do by its own moment and not assume that it lies in the month.
    EXPECT_EQ(rows.todos.dueAt(2), at("2026-04-01T00:00:00.000"));
}

// A month's overlay reads what can fall on its days, not the whole store: a moment written with
// an offset near the month's edge, or in a form that does not start with its date, is read to
// see; what lies beyond is not.
TEST_F(EventStore, OverlayReadsWhatCanFallInTheMonthShown)
{
    // "offset eve" is dated 28 February, but 23:30 at -05:00 is 04:30 UTC on 1 March, so its text
    // alone cannot rule it out. "spaced" begins with a blank, which sorts before any digit, so a
    // plain text comparison with the month's first day would lose it.
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO todos (title, dueAt) VALUES "
                              "('week before', '2026-02-22T10:00:00.000'), "
                              "('offset eve', '2026-02-28T23:30:00-05:00'), "
                              "('first', '2026-03-01T00:00:00.000'), "
                              "('spaced', ' 2026-03-10T09:00:00'), "
                              "('last', '2026-03-31T23:59:00.000'), "
                              "('in May', '2026-05-01T09:00:00.000')"));
        s.exec(
            QStringLiteral("INSERT INTO builds (projectId, version, buildNumber, released, releasedAt) VALUES "
                           "(1, '1.0', 1, 1, '2025-12-01T10:00:00.000'), (1, '1.1', 2, 1, '2026-03-03T10:00:00.000')"));
        // These days are bare dates without time or offset, so the limits are exact: 28 February
        // and 1 April fall outside, 31 March inside.
        s.exec(QStringLiteral("INSERT INTO workout_log (day) VALUES ('2026-02-28'), ('2026-03-31'), ('2026-04-01')"));
        s.exec(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (1, '2026-02-28'), (1, '2026-03-01')"));
    });
    const CalendarOverlayRows rows = blockOn(ops::calendarOverlayRows(store(), QDate(2026, 3, 1), QDate(2026, 3, 31)));
    QStringList titles;
    for (qsizetype i = 0; i < rows.todos.size(); ++i)
        titles << rows.todos.title(i);
    // The to-dos from 22 February and from May are far enough from the edges to be left out, and
    // the rest keep table order.
    EXPECT_EQ(titles, (QStringList{"offset eve", "first", "spaced", "last"}));
    // Of the two released builds, the one from December is outside the month. The size is asserted
    // first because the next line reads element 0.
    ASSERT_EQ(rows.builds.size(), 1);
    EXPECT_EQ(rows.builds[0].version, QStringLiteral("1.1"));
    EXPECT_EQ(rows.workoutDays, QStringList{"2026-03-31"});
    ASSERT_EQ(rows.habitDays.size(), 1);
    EXPECT_EQ(rows.habitDays[0].day, QStringLiteral("2026-03-01"));
}
