// The iCalendar reader, in a fixed zone with a daylight-saving change (29 March 2026).
#include "core/local_zone.h"
#include "services/gcal_service.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QFile>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

// Moments in failure messages as text rather than bytes.
static void PrintTo(const QDateTime &t, std::ostream *os) { *os << t.toString(Qt::ISODate).toStdString(); }

using namespace vexo;

namespace {

// The result carries no zone of its own: it is read as local time, so the moment it names depends
// on the process's local zone. Tests that use the fixture below have that zone set by its m_zone
// member.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Wraps a few property lines into a calendar with one VEVENT, so that a test states only the lines
// it is about. The window and the zone belong to the fixture because nearly all expected values
// depend on both.
class Ics : public ::testing::Test {
protected:
    // The refresh window of March 2026.
    QDateTime from() const { return at(2026, 2, 1); }
    // Midnight at the start of 1 June 2027, so an open rule with a daytime hour shows its last
    // occurrence on 31 May 2027 at the latest.
    QDateTime to() const { return at(2027, 6, 1); }

    // The lines must bring their own CRLF, the last one too, because END:VEVENT is appended
    // directly after them. Without it the closing line would become part of the last property's
    // value.
    QList<EventItem> parse(const QString &eventLines) const
    {
        return GCalService::parseIcs(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n") + eventLines +
                                         QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n"),
                                     from(), to());
    }
    // Keeps the parser's order and does not sort, so comparing with a list checks the order and
    // duplicates as well as the moments.
    QList<QDateTime> starts(const QString &eventLines) const
    {
        QList<QDateTime> out;
        for (const EventItem &e : parse(eventLines))
            out << e.startAt;
        return out;
    }

    // Being a member, it is set before the test body runs and lasts until the fixture is
    // destroyed. The hours expected of UTC and foreign-zone input are right for Amsterdam only.
    test::LocalZone m_zone{"Europe/Amsterdam"};
};

TEST_F(Ics, WeeklyByDayFromMonday)
{
    // 2 March 2026 is a Monday, so the start is itself the first of the five. COUNT covers both
    // weekdays together: 2, 4, 9, 11 and 16 March, not five of each.
    EXPECT_EQ(starts(QStringLiteral("DTSTART:20260302T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=5\r\n")),
              (QList<QDateTime>{at(2026, 3, 2, 9), at(2026, 3, 4, 9), at(2026, 3, 9, 9), at(2026, 3, 11, 9),
                                at(2026, 3, 16, 9)}));
}

TEST_F(Ics, WeeklyByDaySkipsDaysBeforeAWednesdayStart)
{
    // 4 March is a Wednesday. The Monday of that same week, 2 March, matches BYDAY but lies before
    // DTSTART and must not appear. With neither COUNT nor UNTIL, only the window ends this rule.
    const auto got = starts(QStringLiteral("DTSTART:20260304T183000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n"));
    // Fatal, because last() further down must not be called on an empty list.
    ASSERT_GE(got.size(), 5);
    EXPECT_EQ(got.mid(0, 5), (QList<QDateTime>{at(2026, 3, 4, 18, 30), at(2026, 3, 6, 18, 30), at(2026, 3, 9, 18, 30),
                                               at(2026, 3, 11, 18, 30), at(2026, 3, 13, 18, 30)}));
    // ... and on at 18:30 across the change to summer time, up to the window's end.
    for (const QDateTime &t : got)
        EXPECT_EQ(t.time(), QTime(18, 30)) << t.toString(Qt::ISODate).toStdString();
    // 31 May 2027 is a Monday. The next match would be Wednesday 2 June, after the window has
    // ended.
    EXPECT_EQ(got.last().toString(Qt::ISODate), QStringLiteral("2027-05-31T18:30:00"));
    // A Friday start reaches that last Monday too.
    EXPECT_EQ(starts(QStringLiteral("DTSTART:20260306T183000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n"))
                  .last()
                  .toString(Qt::ISODate),
              QStringLiteral("2027-05-31T18:30:00"));
}

TEST_F(Ics, DailyKeepsItsHourAcrossDaylightSaving)
{
    // Clocks go forward in the night of 28 to 29 March, so 09:00 to 09:00 is only 23 hours there.
    // Stepping by 24 hours of elapsed time would give 10:00 from the 29th on; stepping by calendar
    // day keeps 09:00.
    const auto got = starts(QStringLiteral("DTSTART:20260327T090000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n"));
    EXPECT_EQ(got, (QList<QDateTime>{at(2026, 3, 27, 9), at(2026, 3, 28, 9), at(2026, 3, 29, 9), at(2026, 3, 30, 9)}));
}

// One recurrence rule with its start and the occurrences it must give inside the fixture's window.
// Occurrences before 1 February 2026 do not belong in the list, even if the rule makes them.
struct RuleCase {
    const char *name;
    const char *dtstart;
    const char *rule;
    QList<QDateTime> first; // the first occurrences expected (all of them when `exact`)
    // False suits a rule without an end, where listing hundreds of dates would add nothing. An
    // empty list needs true here, since comparing the first zero items would pass whatever came
    // back.
    bool exact;
};

class IcsRules : public Ics, public ::testing::WithParamInterface<RuleCase> {};

// Sends the rule through the whole parser, not through _expand alone, so reading the property
// lines and limiting to the window are covered too.
TEST_P(IcsRules, Expands)
{
    const RuleCase c = GetParam();
    const auto got =
        starts(QStringLiteral("DTSTART:%1\r\nRRULE:%2\r\n").arg(QLatin1String(c.dtstart), QLatin1String(c.rule)));
    // mid() returns fewer items when the list is short, so a result with too few occurrences still
    // fails the second comparison.
    if (c.exact)
        EXPECT_EQ(got, c.first);
    else
        EXPECT_EQ(got.mid(0, c.first.size()), c.first);
}

// COUNT runs from DTSTART, not from the window: five days from 22 January end on the 26th, so
// nothing is left. The leap-day rule gives 2024 and then 2028, both outside the window. UNTIL at
// 08:00 UTC on 29 March is 10:00 in summer time, so the 09:00 occurrence that day still counts.
// The tenth-to-last day is the 22nd in a month of 31 days and the 21st in April. For the set
// positions, March's Mondays at 9 and 17 begin with the 2nd at 9 and end with the 30th at 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsRules,
    ::testing::Values(RuleCase{"MonthlyFirstMonday",
                               "20260202T100000",
                               "FREQ=MONTHLY;BYDAY=1MO;COUNT=3",
                               {at(2026, 2, 2, 10), at(2026, 3, 2, 10), at(2026, 4, 6, 10)},
                               true},
                      RuleCase{"WeeklyByDayUntilKeepsTheLastMonday",
                               "20260304T183000",
                               "FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20260316T235959Z",
                               {at(2026, 3, 4, 18, 30), at(2026, 3, 9, 18, 30), at(2026, 3, 11, 18, 30),
                                at(2026, 3, 16, 18, 30)},
                               true},
                      RuleCase{"DailyCountSpentBeforeTheWindow", "20260122T090000", "FREQ=DAILY;COUNT=5", {}, true},
                      RuleCase{"OpenDailyFromLongAgo",
                               "20200302T090000",
                               "FREQ=DAILY",
                               {at(2026, 2, 1, 9), at(2026, 2, 2, 9), at(2026, 2, 3, 9)},
                               false},
                      RuleCase{"IntervalZeroActsAsOne",
                               "20260301T090000",
                               "FREQ=DAILY;INTERVAL=0;COUNT=3",
                               {at(2026, 3, 1, 9), at(2026, 3, 2, 9), at(2026, 3, 3, 9)},
                               true},
                      RuleCase{"IntervalAndUntil",
                               "20260301T090000",
                               "freq=weekly;interval=2;until=20260329T080000Z",
                               {at(2026, 3, 1, 9), at(2026, 3, 15, 9), at(2026, 3, 29, 9)},
                               true},
                      RuleCase{"YearlyFromALeapDaySkipsCommonYears", "20240229T120000", "FREQ=YEARLY", {}, true},
                      RuleCase{"UnknownFrequencyGivesTheStartOnly",
                               "20260301T090000",
                               "FREQ=FORTNIGHTLY;COUNT=5",
                               {at(2026, 3, 1, 9)},
                               true},
                      RuleCase{"ValueOutOfRangeGivesTheStartOnly",
                               "20260301T090000",
                               "FREQ=MONTHLY;BYMONTHDAY=32",
                               {at(2026, 3, 1, 9)},
                               true},
                      RuleCase{"EverySixHours",
                               "20260301T000000",
                               "FREQ=HOURLY;INTERVAL=6;COUNT=4",
                               {at(2026, 3, 1, 0), at(2026, 3, 1, 6), at(2026, 3, 1, 12), at(2026, 3, 1, 18)},
                               true},
                      // Where libical 3.0 departs from RFC 5545 (its comparison leaves these out), by hand:
                      // a negative BYMONTHDAY limits DAILY too,
                      RuleCase{"DailyOnTheTenthToLastDay",
                               "20260322T080000",
                               "FREQ=DAILY;BYMONTHDAY=-10;COUNT=3",
                               {at(2026, 3, 22, 8), at(2026, 4, 21, 8), at(2026, 5, 22, 8)},
                               true},
                      // BYSETPOS picks within each week of a WEEKLY rule,
                      RuleCase{"WeeklyLastOfTwoDays",
                               "20260306T100000",
                               "FREQ=WEEKLY;BYDAY=TU,FR;BYSETPOS=-1;COUNT=3",
                               {at(2026, 3, 6, 10), at(2026, 3, 13, 10), at(2026, 3, 20, 10)},
                               true},
                      // and it picks among the times of the set, not among its days.
                      RuleCase{"SetPositionsCountTimesOfDay",
                               "20260302T090000",
                               "FREQ=MONTHLY;BYDAY=MO;BYHOUR=9,17;BYSETPOS=1,-1;COUNT=4",
                               {at(2026, 3, 2, 9), at(2026, 3, 30, 17), at(2026, 4, 6, 9), at(2026, 4, 27, 17)},
                               true}),
    vexo::test::caseName);

TEST_F(Ics, MonthlyFromThe31stSkipsMonthsWithoutIt)
{
    // Calls _expand directly because it takes its own window, and these dates lie before the
    // fixture's. February and April have no 31st; they are passed over without using up COUNT, so
    // three occurrences reach as far as May. Moving to the month's last day instead would give 29
    // February.
    const QList<QDateTime> got = GCalService::_expand(at(2024, 1, 31, 8), QStringLiteral("FREQ=MONTHLY;COUNT=3"),
                                                      at(2024, 1, 1), at(2025, 1, 1));
    EXPECT_EQ(got, (QList<QDateTime>{at(2024, 1, 31, 8), at(2024, 3, 31, 8), at(2024, 5, 31, 8)}));
}

TEST_F(Ics, DailySince2020ShowsEveryDayOfTheWindow)
{
    const auto got = starts(QStringLiteral("DTSTART:20200302T090000\r\nRRULE:FREQ=DAILY\r\n"));
    // One occurrence for each of the 485 days from 1 February 2026 to 1 June 2027. Over two
    // thousand earlier ones, back to March 2020, come before them; a limit on steps that also
    // counted those could cut the list short.
    ASSERT_EQ(got.size(), from().daysTo(to()));
    EXPECT_EQ(got.first(), at(2026, 2, 1, 9));
    EXPECT_EQ(got.last(), at(2027, 5, 31, 9));
    for (const QDateTime &t : got)
        ASSERT_EQ(t.time(), QTime(9, 0)) << t.toString(Qt::ISODate).toStdString();
}

TEST_F(Ics, HugeIntervalsStayInRange)
{
    // The start lies inside the window, so it must survive however absurd the step is. An empty
    // list would be as wrong as a second date.
    const QList<QDateTime> startOnly{at(2026, 3, 1)};
    // This interval is the largest signed 64-bit number, so adding it to a day count, or
    // multiplying it, overflows unless the range is checked first.
    EXPECT_EQ(
        GCalService::_expand(at(2026, 3, 1), QStringLiteral("FREQ=DAILY;INTERVAL=9223372036854775807"), from(), to()),
        startOnly);
    // This one fits in 64 bits but not in the int that QDate::addYears takes. Cutting it down
    // silently could produce a wrong but believable year.
    EXPECT_EQ(
        GCalService::_expand(at(2026, 3, 1), QStringLiteral("FREQ=YEARLY;INTERVAL=999999999999999999"), from(), to()),
        startOnly);
    // A COUNT below 1 is no rule: the start alone.
    EXPECT_EQ(
        GCalService::_expand(at(2026, 3, 1), QStringLiteral("FREQ=MONTHLY;INTERVAL=2147483647;COUNT=-1"), from(), to()),
        startOnly);
}

TEST_F(Ics, AllDayAndTimedEnds)
{
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a wrong
    // count, value(0) still gives a default-made item for an empty list, so the test goes on to
    // report instead of crashing.
    const auto one = [&](const char *lines) {
        const auto got = parse(QString::fromLatin1(lines));
        EXPECT_EQ(got.size(), 1) << lines;
        return got.value(0);
    };
    // An all-day DTEND names the first day after the event, so the 10th to the 11th is a single
    // day and has no end to show.
    EventItem e = one("DTSTART;VALUE=DATE:20260310\r\nDTEND;VALUE=DATE:20260311\r\n");
    EXPECT_TRUE(e.allDay);
    EXPECT_EQ(e.startAt, at(2026, 3, 10));
    EXPECT_FALSE(e.endAt);

    e = one("DTSTART;VALUE=DATE:20260310\r\nDTEND;VALUE=DATE:20260313\r\n");
    // The end is turned into the last day covered: 10 to 13 March takes in the 10th, 11th and
    // 12th.
    EXPECT_EQ(e.endAt, at(2026, 3, 12));

    // Over the change to summer time the days still count whole: 28 to 31 March ends on the 30th.
    e = one("DTSTART;VALUE=DATE:20260328\r\nDTEND;VALUE=DATE:20260331\r\n");
    // From midnight on the 28th to midnight on the 31st is 71 hours, not 72. Dividing the elapsed
    // hours by 24 and rounding down would find two days instead of three.
    EXPECT_EQ(e.endAt, at(2026, 3, 30));
    // 29 March itself has only 23 hours, yet it is one whole day and so has no end either.
    e = one("DTSTART;VALUE=DATE:20260329\r\nDTEND;VALUE=DATE:20260330\r\n");
    EXPECT_FALSE(e.endAt);

    e = one("DTSTART:20260310T090000\r\nDTEND:20260310T100000\r\n");
    EXPECT_FALSE(e.allDay);
    EXPECT_EQ(e.startAt, at(2026, 3, 10, 9));
    // A timed event that finishes on the day it starts leaves endAt empty; only an end on a later
    // date is kept, as in the next case.
    EXPECT_FALSE(e.endAt);

    e = one("DTSTART:20260310T090000\r\nDTEND:20260311T100000\r\n");
    EXPECT_EQ(e.endAt, at(2026, 3, 11, 10));

    // A weekly two-day event keeps its length at each occurrence.
    const auto weekly =
        parse(QStringLiteral("DTSTART:20260320T200000\r\nDTEND:20260321T080000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n"));
    // Fatal, since the lines below index the second occurrence.
    ASSERT_EQ(weekly.size(), 2);
    EXPECT_EQ(weekly[1].startAt, at(2026, 3, 27, 20));
    // The length of twelve hours is carried over from the first occurrence: 20:00 on the 27th
    // gives 08:00 on the 28th. Copying DTEND itself would put the end before the start.
    EXPECT_EQ(weekly[1].endAt, at(2026, 3, 28, 8));
}

// One date text and what it must be read as.
struct DateCase {
    const char *name;
    // A | in the text stands for GCalService::kParamSeparator, which the test puts in before
    // parsing. The rows can then show where the name and its parameters end and the value begins.
    const char *text;
    // Empty when the text must be refused. The allDay value of such a row is not compared.
    std::optional<QDateTime> at;
    bool allDay;
};

class IcsDates : public Ics, public ::testing::WithParamInterface<DateCase> {};

TEST_P(IcsDates, Parse)
{
    const DateCase c = GetParam();
    QString text = QString::fromLatin1(c.text);
    text.replace(QLatin1Char('|'), GCalService::kParamSeparator);
    const auto d = GCalService::_parseDate(text);
    // Fatal, so that inside the if below a parsed result guarantees that *c.at holds a value too.
    ASSERT_EQ(d.has_value(), c.at.has_value()) << c.text;
    if (d) {
        EXPECT_EQ(d->at, *c.at) << c.text << " gave " << d->at.toString(Qt::ISODateWithMs).toStdString();
        // Comparing two QDateTime values compares moments, so a result left in UTC would pass the
        // check above. Its date() and time() would then be wrong for display, hence this separate
        // check.
        EXPECT_EQ(d->at.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(d->allDay, c.allDay) << c.text;
    }
}

// 09:00 in New York on 10 March is 13:00 UTC and so 14:00 here. 31 February counts three days past
// the 28th, to 3 March. Month 13 of 2026 is January 2027, and hour 25 on the 1st is 01:00 on the
// 2nd. Day 0 of March is the day before the 1st, 28 February. Too few digits or a stray letter
// refuses the whole text, unlike a field that is merely out of range. VALUE=DATE, in either case,
// drops a time that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsDates,
    ::testing::Values(
        DateCase{"hours_and_minutes", ":20260310T0900", at(2026, 3, 10, 9), false},
        DateCase{"utc", ":20260310T090030Z", at(2026, 3, 10, 10, 0, 30), false},
        DateCase{"named_zone", "DTSTART;TZID=America/New_York|20260310T090000", at(2026, 3, 10, 14), false},
        DateCase{"date_value", "DTSTART;VALUE=DATE|20260310", at(2026, 3, 10), true},
        DateCase{"date_value_lower_case_with_time", "DTSTART;value=date|20260310T090000", at(2026, 3, 10), true},
        DateCase{"date_time_value", "DTSTART;VALUE=DATE-TIME|20260310T090000", at(2026, 3, 10, 9), false},
        DateCase{"bare_date", "20260310", at(2026, 3, 10), true},
        DateCase{"blanks_around", ":  20260310T090000  ", at(2026, 3, 10, 9), false},
        // out-of-range fields roll over
        DateCase{"day_31_of_february_rolls_over", ":20260231", at(2026, 3, 3), true},
        DateCase{"month_13_hour_25_roll_over", ":20261301T250000", at(2027, 1, 2, 1), false},
        DateCase{"day_0_rolls_back", ":20260300", at(2026, 2, 28), true},
        // summer time: 12:00 UTC is 14:00 in Amsterdam
        DateCase{"utc_in_summer", ":20260701T120000Z", at(2026, 7, 1, 14), false},
        DateCase{"short_date", ":2026031", std::nullopt, false},
        DateCase{"hour_only", ":20260310T09", std::nullopt, false},
        DateCase{"letters_in_date", ":2026XX10", std::nullopt, false},
        DateCase{"letter_in_time", ":20260310T0900x0", std::nullopt, false},
        DateCase{"empty", "", std::nullopt, false}),
    vexo::test::caseName);

TEST_F(Ics, TitleLocationAndTags)
{
    // After C++ has read the literal, the feed holds \, and \; and \n and, in LOCATION, a doubled
    // backslash. These must come back as a comma, a semicolon, a line break and one backslash.
    const auto got = parse(QStringLiteral("DTSTART:20260310T190000\r\nSUMMARY:Dinner\\, drinks\\; more\\nnext\r\n"
                                          "LOCATION:Caf\\\\e\r\nUID:abc@x\r\n"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].title, QStringLiteral("Dinner, drinks; more\nnext"));
    EXPECT_EQ(got[0].location, QStringLiteral("Caf\\e"));
    EXPECT_EQ(got[0].externalId, QStringLiteral("abc@x"));
    EXPECT_TRUE(got[0].external);
    EXPECT_EQ(got[0].tag, EventTag::general);

    const auto untitled = parse(QStringLiteral("DTSTART:20260310T190000\r\n"));
    ASSERT_EQ(untitled.size(), 1);
    EXPECT_EQ(untitled[0].title, QStringLiteral("(no title)"));

    // Keywords match as whole words: "flights" is not "flight", and "Stockholm" does not count for
    // the letters it begins with. Case does not matter. When words of two kinds meet, as in "KLM
    // hotel", flight wins over hotel.
    struct {
        const char *text;
        EventTag tag;
    } const tags[] = {{"Flight to Lisbon", EventTag::flight}, {"flights", EventTag::general},
                      {"checkin", EventTag::hotel},           {"Check-out at noon", EventTag::hotel},
                      {"ETF", EventTag::investment},          {"Stockholm trip", EventTag::general},
                      {"KLM hotel", EventTag::flight},        {"Quarterly earnings call", EventTag::investment}};
    for (const auto &t : tags)
        EXPECT_EQ(GCalService::_inferTag(QString::fromLatin1(t.text)), t.tag) << t.text;

    // An alarm's DESCRIPTION, though read after the event's, is the alarm's: the event's decides.
    const auto alarm =
        parse(QStringLiteral("DTSTART:20260310T190000\r\nSUMMARY:Trip\r\nDESCRIPTION:Hotel booking\r\n"
                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n"));
    ASSERT_EQ(alarm.size(), 1);
    // The title "Trip" gives no tag, so hotel can only have come from the event's own description.
    // Had the alarm's "Reminder" replaced it, the tag would be general.
    EXPECT_EQ(alarm[0].tag, EventTag::hotel);
    EXPECT_EQ(alarm[0].title, QStringLiteral("Trip"));
}

TEST_F(Ics, AnAlarmNeverTitlesTheEvent)
{
    // Google writes an e-mail reminder as an alarm with a SUMMARY of its own.
    const QString alarm = QStringLiteral("BEGIN:VALARM\r\nACTION:EMAIL\r\nDESCRIPTION:This is an event reminder\r\n"
                                         "SUMMARY:Alarm notification\r\nATTENDEE:mailto:a@example.com\r\n"
                                         "TRIGGER:-P0DT0H10M0S\r\nEND:VALARM\r\n");
    // The alarm is put between SUMMARY and LOCATION on purpose: its own SUMMARY comes later than
    // the event's, so a reader in which the last value wins would show the wrong title.
    const auto series = parse(QStringLiteral("DTSTART:20260302T093000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                                             "SUMMARY:Standup\r\n") +
                              alarm + QStringLiteral("LOCATION:Room 1\r\n"));
    ASSERT_EQ(series.size(), 5);
    for (const EventItem &e : series) {
        EXPECT_EQ(e.title, QStringLiteral("Standup"));
        EXPECT_EQ(e.location, QStringLiteral("Room 1")); // the event's lines after the alarm are still its own
    }
    // Here the event has no title, and the alarm's must not be used to fill the gap.
    const auto untitled = parse(QStringLiteral("DTSTART:20260302T093000\r\n") + alarm);
    ASSERT_EQ(untitled.size(), 1);
    EXPECT_EQ(untitled[0].title, QStringLiteral("(no title)"));
}

TEST_F(Ics, NamesInAnyCase)
{
    // Plain line feeds, lower-case names and values, and a parameter on SUMMARY, all in one feed.
    const auto got = GCalService::parseIcs(
        QStringLiteral("begin:vcalendar\nBegin:VEvent\nuid:lower\nsummary;language=en:Lower case\n"
                       "dtstart;tzid=Europe/Berlin:20260302T090000\nrrule:freq=weekly;byday=mo,tu;count=3\n"
                       "exdate;tzid=Europe/Berlin:20260303T090000\nbegin:valarm\nsummary:Not me\nend:valarm\n"
                       "end:vevent\nend:vcalendar\n"),
        from(), to());
    QList<QDateTime> starts;
    for (const EventItem &e : got) {
        EXPECT_EQ(e.title, QStringLiteral("Lower case"));
        EXPECT_EQ(e.externalId, QStringLiteral("lower"));
        starts << e.startAt;
    }
    // COUNT=3 gives 2, 3 and 9 March. EXDATE then removes the 3rd without making up for it, so two
    // remain and the 10th is not added. Berlin keeps the same hours as Amsterdam, so 09:00 stays
    // 09:00.
    EXPECT_EQ(starts, (QList<QDateTime>{at(2026, 3, 2, 9), at(2026, 3, 9, 9)}));
}

TEST_F(Ics, ZonesAndTheirNames)
{
    // 10 March 2026: New York is on summer time already (-04:00), Amsterdam not yet (+01:00).
    const auto startOf = [&](const QString &lines) {
        const auto got = parse(lines);
        // No event gives an invalid QDateTime, which equals none of the expected times, so the
        // check fails without indexing an empty list.
        return got.isEmpty() ? QDateTime() : got[0].startAt;
    };
    EXPECT_EQ(startOf(QStringLiteral("DTSTART;TZID=America/New_York:20260310T090000\r\n")), at(2026, 3, 10, 14));
    // The quotes are part of the parameter's syntax, not of the zone's name, and must be taken off
    // before the lookup.
    EXPECT_EQ(startOf(QStringLiteral("DTSTART;TZID=\"America/New_York\":20260310T090000\r\n")), at(2026, 3, 10, 14));
    // Outlook and Exchange write Windows names: Pacific time is -07:00 that day.
    EXPECT_EQ(startOf(QStringLiteral("DTSTART;TZID=Pacific Standard Time:20260310T090000\r\n")), at(2026, 3, 10, 17));
    // A name no zone has, and no definition in the feed: local time.
    EXPECT_EQ(startOf(QStringLiteral("DTSTART;TZID=Nowhere/Special:20260310T090000\r\n")), at(2026, 3, 10, 9));
    // A name shaped like a path is treated as any other unknown name: the event stays, in local
    // time.
    EXPECT_EQ(startOf(QStringLiteral("DTSTART;TZID=../../../etc/passwd:20260310T090000\r\n")), at(2026, 3, 10, 9));
}

TEST_F(Ics, AQuotedZoneNameWithAColonUsesTheFeedsDefinition)
{
    // Outlook names a zone by its display text, quoted because it holds a colon, and defines it.
    const QString feed =
        QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:(UTC-05:00) Eastern Time (US & Canada)\r\n"
                       "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
                       "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\n"
                       "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
                       "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
                       "BEGIN:VEVENT\r\nUID:o1\r\nSUMMARY:Review\r\n"
                       "DTSTART;TZID=\"(UTC-05:00) Eastern Time (US & Canada)\":20260303T090000\r\n"
                       "DTEND;TZID=\"(UTC-05:00) Eastern Time (US & Canada)\":20260303T100000\r\n"
                       "RRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // The quoted name contains a colon, so the value starts at the first colon outside quotes;
    // splitting at the first one of all would cut the name in two. The feed's rule starts daylight
    // time on the second Sunday of March, the 8th, which falls between the first and second
    // occurrences.
    QList<QDateTime> starts;
    for (const EventItem &e : GCalService::parseIcs(feed, from(), to())) {
        EXPECT_EQ(e.title, QStringLiteral("Review"));
        starts << e.startAt;
    }
    // 09:00 in New York: -05:00 on 3 March, -04:00 from 8 March; Amsterdam stays at +01:00.
    EXPECT_EQ(starts, (QList<QDateTime>{at(2026, 3, 3, 15), at(2026, 3, 10, 14), at(2026, 3, 17, 14)}));
}

TEST_F(Ics, UnfoldsLines)
{
    // The leading blank on the very first line stays, as there is nothing before it to continue. A
    // continuation loses exactly one blank, so two before "title" leave one. The empty line is
    // dropped without ending the property, so the tab line still joins on as "titleend". A lone CR
    // ends a line as well, and the blank after Y:2 is kept.
    EXPECT_EQ(GCalService::_unfold(QStringLiteral(" lead\r\nSUMMARY:Long\r\n  title\r\n\r\n\tend\rX:1\n\nY:2 ")),
              (QStringList{QStringLiteral(" lead"), QStringLiteral("SUMMARY:Long titleend"), QStringLiteral("X:1"),
                           QStringLiteral("Y:2 ")}));
}

TEST_F(Ics, ReadsEventsInFeedOrder)
{
    // Two of the six events survive. A new BEGIN:VEVENT discards the one never closed; a missing
    // or unreadable DTSTART drops the event, and the 2025 one is outside the window. An unreadable
    // DTEND only costs the event its end.
    const QString feed =
        QStringLiteral("BEGIN:VCALENDAR\n"
                       "SUMMARY:outside any event\n"
                       "BEGIN:VEVENT\nSUMMARY:never closed\nDTSTART:20260301T100000\n"
                       "BEGIN:VEVENT\nsummary;LANGUAGE=en:Sec\n ond\nDTSTART:20260305T100000\nEND:VEVENT\n"
                       "BEGIN:VEVENT\nSUMMARY:No start\nEND:VEVENT\n"
                       "BEGIN:VEVENT\nSUMMARY:Bad start\nDTSTART:2026\nEND:VEVENT\n"
                       "BEGIN:VEVENT\nSUMMARY:Too early\nDTSTART:20250101T100000\nEND:VEVENT\n"
                       "BEGIN:VEVENT\nSUMMARY:Last\nDTSTART;VALUE=DATE:20260401\nDTEND:garbage\nEND:VEVENT\n"
                       "END:VCALENDAR\n");
    const auto got = GCalService::parseIcs(feed, from(), to());
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].title, QStringLiteral("Second"));
    EXPECT_EQ(got[1].title, QStringLiteral("Last"));
    EXPECT_TRUE(got[1].allDay);
    EXPECT_FALSE(got[1].endAt);
    // A sign-in page served in place of the feed gives an empty list, the same as a calendar
    // without events. looksLikeCalendar, tested next, can tell the two apart.
    EXPECT_TRUE(GCalService::parseIcs(QStringLiteral("<html>Sign in</html>"), from(), to()).isEmpty());
}

TEST(IcsCalendarCheck, NeedsABeginVcalendarLine)
{
    // A byte-order mark, blank lines or blanks around the line do not spoil the match, and case is
    // ignored.
    EXPECT_TRUE(GCalService::looksLikeCalendar(u"\uFEFFBEGIN:VCALENDAR\r\nEND:VCALENDAR"));
    EXPECT_TRUE(GCalService::looksLikeCalendar(u"\r\n  begin:vcalendar  \r\n"));
    // The words appear here in the middle of a line of HTML, which is not enough: they must make
    // up a line.
    EXPECT_FALSE(GCalService::looksLikeCalendar(u"<html><body>BEGIN:VCALENDAR is what we need</body></html>"));
    EXPECT_FALSE(GCalService::looksLikeCalendar(u""));
}

} // namespace

namespace {

// A file that cannot be opened gives an empty string, not an error. The export tests therefore
// assert that something was found before they rely on it.
QString fixtureText(const char *name)
{
    QFile f(test::fixturePath(QStringLiteral("calendars/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Matches the whole title, so "Standup" leaves out "Standup (moved)". The feed's order is kept.
QList<EventItem> titled(const QList<EventItem> &events, const QString &title)
{
    QList<EventItem> out;
    for (const EventItem &e : events)
        if (e.title == title)
            out << e;
    return out;
}

TEST_F(Ics, GoogleExport)
{
    const auto got = GCalService::parseIcs(fixtureText("google_work.ics"), from(), to());
    ASSERT_FALSE(got.isEmpty());
    for (const EventItem &e : got) {
        EXPECT_NE(e.title, QStringLiteral("Alarm notification"));
        EXPECT_NE(e.title, QStringLiteral("Book club")); // cancelled
    }

    // Weekdays at 09:30 in Berlin, which is 09:30 here on both sides of the clock changes; less
    // the excluded days and the moved and cancelled ones.
    const QList<EventItem> standups = titled(got, QStringLiteral("Standup"));
    QSet<QDate> days;
    for (const EventItem &e : standups) {
        EXPECT_EQ(e.startAt.time(), QTime(9, 30)) << e.startAt.toString(Qt::ISODate).toStdString();
        EXPECT_LE(e.startAt.date().dayOfWeek(), 5);
        EXPECT_EQ(e.endAt, std::nullopt); // a quarter of an hour the same day: no end shown
        days.insert(e.startAt.date());
    }
    // A set holds each date once, so equal sizes prove that no day has two stand-ups.
    EXPECT_EQ(days.size(), standups.size());
    for (const QDate &d :
         {QDate(2026, 4, 6), QDate(2026, 4, 15), QDate(2026, 4, 22), QDate(2026, 12, 25), QDate(2027, 1, 1)})
        EXPECT_FALSE(days.contains(d)) << d.toString(Qt::ISODate).toStdString();
    // The first and last weekdays in the window: 1 February 2026 is a Sunday and 31 May 2027 a
    // Monday.
    EXPECT_TRUE(days.contains(QDate(2026, 2, 2)));
    EXPECT_TRUE(days.contains(QDate(2027, 5, 31)));
    const QList<EventItem> moved = titled(got, QStringLiteral("Standup (moved)"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].startAt, at(2026, 4, 15, 14));
    // The moved occurrence shares its identifier with the series, so externalId alone does not
    // single out one item.
    EXPECT_EQ(moved[0].externalId, standups[0].externalId);

    // 10:00 in New York on each first Thursday: 16:00 here all year round.
    const QList<EventItem> calls = titled(got, QStringLiteral("Investor call with the New York office"));
    // One call in each month from February 2026 to May 2027. The gap to New York shrinks to five
    // hours for some weeks in March and one in autumn, but no first Thursday falls in those weeks.
    ASSERT_EQ(calls.size(), 16);
    for (const EventItem &e : calls) {
        EXPECT_EQ(e.startAt.time(), QTime(16, 0));
        EXPECT_EQ(e.startAt.date().dayOfWeek(), 4);
        EXPECT_LE(e.startAt.date().day(), 7);
    }

    const QList<EventItem> hotel = titled(got, QStringLiteral("Hotel in Brasília"));
    ASSERT_EQ(hotel.size(), 1);
    EXPECT_TRUE(hotel[0].allDay);
    EXPECT_EQ(hotel[0].location, QStringLiteral("Setor Hoteleiro Sul, Brasília"));
    EXPECT_EQ(hotel[0].startAt, at(2026, 5, 12));
    EXPECT_EQ(hotel[0].endAt, at(2026, 5, 14));
    EXPECT_EQ(hotel[0].tag, EventTag::hotel);

    const QList<EventItem> flight = titled(got, QStringLiteral("Flight KL 1711 to Lisbon"));
    ASSERT_EQ(flight.size(), 1);
    EXPECT_EQ(flight[0].startAt, at(2026, 6, 10, 8, 30)); // 06:30 UTC in summer time
    EXPECT_EQ(flight[0].tag, EventTag::flight);
}

TEST_F(Ics, ICloudExport)
{
    const auto got = GCalService::parseIcs(fixtureText("icloud_home.ics"), from(), to());
    for (const EventItem &e : got)
        EXPECT_NE(e.title, QStringLiteral("Leave now")); // an alarm's

    QList<QDate> thanksgiving;
    for (const EventItem &e : titled(got, QStringLiteral("Thanksgiving"))) {
        EXPECT_TRUE(e.allDay);
        thanksgiving << e.startAt.date();
    }
    EXPECT_EQ(thanksgiving, QList<QDate>{QDate(2026, 11, 26)});

    // Every other Tuesday at 17:30 in New York; 17 March excluded, 31 March moved to 18:00.
    QList<QDate> lessons;
    for (const EventItem &e : titled(got, QStringLiteral("Piano lesson"))) {
        // Checked in New York time, because the hour here shifts between 22:30 and 23:30 while the
        // two zones change clocks on different dates. Both are before midnight, so the local date
        // taken below is still the lesson's own.
        EXPECT_EQ(e.startAt.toTimeZone(QTimeZone("America/New_York")).time(), QTime(17, 30));
        lessons << e.startAt.date();
    }
    ASSERT_GE(lessons.size(), 4);
    EXPECT_EQ(lessons.mid(0, 4),
              (QList<QDate>{QDate(2026, 2, 3), QDate(2026, 2, 17), QDate(2026, 3, 3), QDate(2026, 4, 14)}));
    const QList<EventItem> recital = titled(got, QStringLiteral("Piano lesson (recital)"));
    ASSERT_EQ(recital.size(), 1);
    // 18:00 there is 22:00 UTC, already midnight on 1 April in Amsterdam, so the local date would
    // name the wrong day.
    EXPECT_EQ(recital[0].startAt.toTimeZone(QTimeZone("America/New_York")),
              QDateTime(QDate(2026, 3, 31), QTime(18, 0), QTimeZone("America/New_York")));

    QList<int> rentDays;
    for (const EventItem &e : titled(got, QStringLiteral("Pay rent")))
        rentDays << e.startAt.toTimeZone(QTimeZone("America/New_York")).date().day();
    // The last day of each month, whatever its length. The day is read in New York, since late in
    // the evening there the date here is already the next one.
    EXPECT_EQ(rentDays.mid(0, 5), (QList<int>{28, 31, 30, 31, 30})); // February to June 2026

    QList<QDate> birthdays;
    for (const EventItem &e : titled(got, QStringLiteral("Mom's birthday")))
        birthdays << e.startAt.date();
    EXPECT_EQ(birthdays, (QList<QDate>{QDate(2026, 3, 1), QDate(2027, 3, 1)}));
}

} // namespace
