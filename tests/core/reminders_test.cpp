/*
 * Checks how a reminder moves from one occurrence to the next, how it becomes a row and is read
 * back, and how the store lists it. Two parameter tables drive a single step and the repeat label
 * on a Reminder held in memory. The ReminderRecord tests call advance(), which works relative to
 * now, so most of them put a fixed clock in place first and hand back nullptr at the end. The
 * ReminderStore tests save through the ops calls and compare the titles that come back, order
 * included.
 */
#include "core/iso_time.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/search_ops.h"
#include "core/record_io.h"
#include "core/records/reminders.h"
#include "local_zone.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;
using vexo::test::LocalZone;
using vexo::test::StoreTest;

namespace {
// Reads the text as local time, so a test that depends on a zone has to set that zone before it
// calls this. The result is unwrapped with value(): the text must be one that parses.
QDateTime at(const char *iso) { return parseLocalIso(QString::fromLatin1(iso)).value(); }

// The rows for fixed rules such as monthly and weekly also carry days as their unit, yet expect a
// month or a week: the unit decides the step only under the custom rule.
struct StepCase {
    const char *name;
    RepeatRule rule;
    int interval;
    RepeatUnit unit;
    const char *from;
    const char *want;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StepCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << repeatRuleName(c.rule).toStdString() << ' ' << c.interval << ' ' << repeatUnitName(c.unit).toStdString()
        << " from " << c.from;
}
} // namespace

class ReminderStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ReminderStep, LandsOnTheNextMoment)
{
    const StepCase c = GetParam();
    // Must come before at() and outlive the step: the table relies on Berlin's clock changes. In a
    // zone without them, 02:30 on 28 March 2027 would exist and the skipped-hour rows would fail.
    LocalZone berlin("Europe/Berlin");
    Reminder r;
    r.repeat = c.rule;
    r.interval = c.interval;
    r.unit = c.unit;
    // _step is called directly, so one step is taken from the given moment whatever the time is
    // now; skipping missed occurrences is tested through advance().
    EXPECT_EQ(localIso(r._step(at(c.from))), QString::fromLatin1(c.want));
}

// Steps count in calendar units, not elapsed hours. Seven times 24 hours from 23:30 on 27 March
// 2026 would end at 00:30 on 4 April, because the spring change takes an hour; the row wants 23:30
// on 3 April. Fourteen months from March 2026 are twelve to March 2027 and two more to May. 9
// January 2026 is a Friday, so the weekday step goes three days on, to Monday the 12th.
INSTANTIATE_TEST_SUITE_P(Rules, ReminderStep,
                         ::testing::Values(
                             // Month ends clamp, and the next step starts from the clamped day.
                             StepCase{"monthly_end_of_january", RepeatRule::monthly, 1, RepeatUnit::days,
                                      "2026-01-31T09:30:00.000", "2026-02-28T09:30:00.000"},
                             StepCase{"monthly_end_of_january_leap_year", RepeatRule::monthly, 1, RepeatUnit::days,
                                      "2028-01-31T09:30:00.000", "2028-02-29T09:30:00.000"},
                             StepCase{"monthly_from_clamped_day", RepeatRule::monthly, 1, RepeatUnit::days,
                                      "2026-02-28T09:30:00.000", "2026-03-28T09:30:00.000"},
                             StepCase{"monthly_into_next_year_drops_seconds", RepeatRule::monthly, 1, RepeatUnit::days,
                                      "2026-12-15T09:30:45.123", "2027-01-15T09:30:00.000"},
                             StepCase{"two_months_from_month_end", RepeatRule::custom, 2, RepeatUnit::months,
                                      "2025-11-30T08:00:00.000", "2026-01-30T08:00:00.000"},
                             StepCase{"fourteen_months", RepeatRule::custom, 14, RepeatUnit::months,
                                      "2026-03-15T08:00:00.000", "2027-05-15T08:00:00.000"},
                             StepCase{"three_days_into_february", RepeatRule::custom, 3, RepeatUnit::days,
                                      "2026-01-30T08:00:00.000", "2026-02-02T08:00:00.000"},
                             StepCase{"two_weeks", RepeatRule::custom, 2, RepeatUnit::weeks, "2026-01-30T08:00:00.000",
                                      "2026-02-13T08:00:00.000"},
                             StepCase{"weekdays_skip_weekend", RepeatRule::weekdays, 1, RepeatUnit::days,
                                      "2026-01-09T07:45:00.000", "2026-01-12T07:45:00.000"},
                             StepCase{"weekly", RepeatRule::weekly, 1, RepeatUnit::days, "2026-01-09T07:45:00.000",
                                      "2026-01-16T07:45:00.000"},
                             StepCase{"none_stays", RepeatRule::none, 1, RepeatUnit::days, "2026-01-09T07:45:00.000",
                                      "2026-01-09T07:45:00.000"},
                             // Daylight-saving changes keep the wall-clock time of day steps.
                             StepCase{"daily_across_autumn_change", RepeatRule::daily, 1, RepeatUnit::days,
                                      "2025-10-25T08:00:00.000", "2025-10-26T08:00:00.000"},
                             StepCase{"daily_across_spring_change", RepeatRule::daily, 1, RepeatUnit::days,
                                      "2026-03-28T08:00:00.000", "2026-03-29T08:00:00.000"},
                             StepCase{"weekly_late_evening_across_spring_change", RepeatRule::weekly, 1,
                                      RepeatUnit::days, "2026-03-27T23:30:00.000", "2026-04-03T23:30:00.000"},
                             // A time the change skips lands on the first valid moment after it.
                             StepCase{"daily_into_skipped_hour", RepeatRule::daily, 1, RepeatUnit::days,
                                      "2027-03-27T02:30:00.000", "2027-03-28T03:00:00.000"},
                             StepCase{"monthly_into_skipped_hour", RepeatRule::monthly, 1, RepeatUnit::days,
                                      "2027-02-28T02:30:00.000", "2027-03-28T03:00:00.000"},
                             // An interval below 1 steps as 1.
                             StepCase{"zero_interval_steps_one", RepeatRule::custom, 0, RepeatUnit::days,
                                      "2026-01-30T08:00:00.000", "2026-01-31T08:00:00.000"}),
                         vexo::test::caseName);

namespace {
struct RepeatLabelCase {
    const char *name;
    RepeatRule rule;
    int interval;
    RepeatUnit unit;
    const char *label;
};
// Shows a failing case by its expected label, which already says what the rule, interval and unit
// should add up to.
void PrintTo(const RepeatLabelCase &c, std::ostream *os) { *os << c.label; }
} // namespace

class ReminderLabel : public ::testing::TestWithParam<RepeatLabelCase> {};

TEST_P(ReminderLabel, NamesTheRule)
{
    Reminder r;
    r.repeat = GetParam().rule;
    r.interval = GetParam().interval;
    r.unit = GetParam().unit;
    EXPECT_EQ(r.repeatLabel(), QString::fromLatin1(GetParam().label));
}

// An interval of 1 drops the number and uses the singular, "Every week"; from 2 on the number and
// the plural appear, "Every 3 days".
INSTANTIATE_TEST_SUITE_P(
    Rules, ReminderLabel,
    ::testing::Values(RepeatLabelCase{"none", RepeatRule::none, 1, RepeatUnit::days, ""},
                      RepeatLabelCase{"weekdays", RepeatRule::weekdays, 1, RepeatUnit::days, "Weekdays"},
                      RepeatLabelCase{"every_week", RepeatRule::custom, 1, RepeatUnit::weeks, "Every week"},
                      RepeatLabelCase{"every_three_days", RepeatRule::custom, 3, RepeatUnit::days, "Every 3 days"},
                      RepeatLabelCase{"every_two_months", RepeatRule::custom, 2, RepeatUnit::months, "Every 2 months"}),
    vexo::test::caseName);

TEST(ReminderRecord, AdvanceSkipsMissedOccurrencesInOneCall)
{
    // Noon on the 20th is past that day's 08:00, so ten steps from the 10th are still not enough
    // and the eleventh, on the 21st, is the first one after now.
    Clock::set(std::make_shared<FixedClock>(at("2026-01-20T12:00:00.000")));
    Reminder daily;
    daily.repeat = RepeatRule::daily;
    daily.remindAt = at("2026-01-10T08:00:00.000");
    daily.notifiedAt = at("2026-01-10T08:00:01.000");
    daily.advance();
    EXPECT_EQ(localIso(daily.remindAt), QStringLiteral("2026-01-21T08:00:00.000"));
    // The stamp belonged to the occurrence left behind; it has to go with it, or the new
    // occurrence would count as already notified.
    EXPECT_FALSE(daily.notifiedAt.has_value());

    Clock::set(std::make_shared<FixedClock>(at("2026-02-01T12:00:00.000")));
    Reminder monthly;
    monthly.repeat = RepeatRule::monthly;
    monthly.remindAt = at("2026-01-31T09:30:00.000");
    monthly.advance();
    EXPECT_EQ(localIso(monthly.remindAt), QStringLiteral("2026-02-28T09:30:00.000"));
    // The reminder is already ahead of the clock here, and advance() still moves it by one
    // occurrence. It starts from the clamped 28 February, so it lands on 28 March and not on the
    // 31st.
    monthly.advance();
    EXPECT_EQ(localIso(monthly.remindAt), QStringLiteral("2026-03-28T09:30:00.000"));

    // Without a repeat rule there is no next occurrence: both the moment and the stamp stay as
    // they were, so a reminder already notified does not become due again.
    Reminder once;
    once.remindAt = at("2026-01-31T09:30:00.000");
    once.notifiedAt = at("2026-01-31T09:30:00.000");
    once.advance();
    EXPECT_EQ(localIso(once.remindAt), QStringLiteral("2026-01-31T09:30:00.000"));
    EXPECT_TRUE(once.notifiedAt.has_value());
    // The clock is set through a static call, so the fixed time is withdrawn here to keep it out
    // of later tests.
    Clock::set(nullptr);
}

TEST(ReminderRecord, SkipToNextOutOfASkippedHourReturnsToTheOwnTime)
{
    LocalZone berlin("Europe/Berlin");
    // The pointer is kept so that the same clock can be moved a month on later in the test.
    auto clock = std::make_shared<FixedClock>(at("2027-02-28T02:30:10.000"));
    Clock::set(clock);
    Reminder rent;
    rent.title = QStringLiteral("Pay the rent");
    rent.repeat = RepeatRule::monthly;
    rent.remindAt = at("2027-02-28T02:30:00.000");
    rent.advance();
    // 28 Mar 2027 02:30 does not exist in Berlin: that occurrence comes at 03:00.
    EXPECT_EQ(localIso(rent.remindAt), QStringLiteral("2027-03-28T03:00:00.000"));
    EXPECT_FALSE(rent.notifiedAt);
    const QVariantMap row = rent.toRow();
    // The row keeps the reminder's own time, 02:30, although remindAt says 03:00. If 03:00 were
    // written, the time of day would have shifted for good after one skipped hour.
    EXPECT_EQ(row.value(QStringLiteral("remindAt")).toString(), QStringLiteral("2027-03-28T02:30:00.000"));

    // Read back as a list reads it, then "Skip to next" once it has come.
    Reminder read = Reminder::fromRow(Row::fromMap(row));
    EXPECT_EQ(localIso(read.remindAt), QStringLiteral("2027-03-28T03:00:00.000"));
    clock->setNow(at("2027-03-28T03:00:05.000"));
    read.advance();
    // The step is counted from the own time read from the row: 28 March 02:30 plus a month is 28
    // April 02:30, which exists. Counting from remindAt would give 03:00.
    EXPECT_EQ(localIso(read.remindAt), QStringLiteral("2027-04-28T02:30:00.000"));
    EXPECT_FALSE(read.notifiedAt);
    EXPECT_EQ(read.toRow().value(QStringLiteral("remindAt")).toString(), QStringLiteral("2027-04-28T02:30:00.000"));

    // Another moment set on the record drops the skipped time.
    read.remindAt = at("2027-03-28T03:00:00.000");
    // The moment is the same 03:00 that stood for 02:30 before, but it was now assigned directly,
    // so it is written as given.
    EXPECT_EQ(read.toRow().value(QStringLiteral("remindAt")).toString(), QStringLiteral("2027-03-28T03:00:00.000"));
    Clock::set(nullptr);
}

TEST(ReminderRecord, AReminderThatCannotMoveOnIsNotLeftDue)
{
    // No occurrence after now can be stored: the raised reminder is stamped instead of kept due.
    Clock::set(std::make_shared<FixedClock>(at("9999-12-31T12:00:00.000")));
    Reminder yearEnd;
    yearEnd.repeat = RepeatRule::daily;
    yearEnd.remindAt = at("9999-12-31T08:00:00.000");
    yearEnd.advance();
    EXPECT_EQ(localIso(yearEnd.remindAt), QStringLiteral("9999-12-31T08:00:00.000"));
    // The stamp is the clock's noon, not the 08:00 of the reminder.
    EXPECT_EQ(yearEnd.notifiedAt, at("9999-12-31T12:00:00.000"));

    // Decades behind, a daily step still lands on the first occurrence after now.
    Clock::set(std::make_shared<FixedClock>(at("2026-01-20T12:00:00.000")));
    Reminder daily;
    daily.repeat = RepeatRule::custom;
    daily.interval = 3;
    daily.remindAt = at("1990-01-01T08:00:00.000");
    daily.advance();
    // The first occurrence after now can be at most one interval of three days away, which gives
    // both bounds. 20 January 2026 is 13168 days after the start; the next multiple of 3 is 13170,
    // so the reminder lands on the 22nd, and the remainder check shows that the original rhythm
    // was kept.
    EXPECT_GT(daily.remindAt, at("2026-01-20T12:00:00.000"));
    EXPECT_LE(daily.remindAt, at("2026-01-23T12:00:00.000"));
    EXPECT_EQ(QDate(1990, 1, 1).daysTo(daily.remindAt.date()) % 3, 0);
    EXPECT_FALSE(daily.notifiedAt);
    Clock::set(nullptr);
}

TEST(ReminderRecord, RowsReadNamesExactlyAndIntervalsOfAtLeastOne)
{
    QVariantMap row{{QStringLiteral("title"), QStringLiteral("Call")},
                    {QStringLiteral("remindAt"), QStringLiteral("2026-01-10T08:00:00.000")},
                    {QStringLiteral("repeat"), QStringLiteral("Weekly")},
                    {QStringLiteral("repeatUnit"), QStringLiteral("months")},
                    {QStringLiteral("interval"), -4}};
    Reminder r = Reminder::fromRow(Row::fromMap(row));
    // Names are matched with their case, so "Weekly" is not a known rule and falls back to none,
    // while "months" is read. The interval of -4 is raised to 1.
    EXPECT_EQ(r.repeat, RepeatRule::none);
    EXPECT_EQ(r.unit, RepeatUnit::months);
    EXPECT_EQ(r.interval, 1);
    row[QStringLiteral("interval")] = QVariant();
    EXPECT_EQ(Reminder::fromRow(Row::fromMap(row)).interval, 1);
    // The moment has no fallback, unlike the rule and the interval: text that does not parse and a
    // null both throw RowError.
    row[QStringLiteral("remindAt")] = QStringLiteral("tomorrow");
    EXPECT_THROW(Reminder::fromRow(Row::fromMap(row)), RowError);
    row[QStringLiteral("remindAt")] = QVariant();
    EXPECT_THROW(Reminder::fromRow(Row::fromMap(row)), RowError);
}

class ReminderStore : public StoreTest {
protected:
    // Returns the record with the id it was saved under, so that a test can change it and save it
    // again as the same reminder.
    Reminder add(const char *title, const char *when, std::optional<qint64> projectId = {}, bool done = false)
    {
        Reminder r;
        r.title = QString::fromLatin1(title);
        r.remindAt = at(when);
        r.projectId = projectId;
        r.done = done;
        r.id = blockOn(ops::saveReminder(store(), r));
        return r;
    }
    static QStringList titles(const QList<Reminder> &l)
    {
        QStringList out;
        for (const Reminder &r : l)
            out << r.title;
        return out;
    }
};

TEST_F(ReminderStore, ListsFilterByDoneAndProject)
{
    add("late", "2026-01-12T08:00:00.000");
    add("early", "2026-01-11T08:00:00.000");
    add("finished", "2026-01-10T08:00:00.000", std::nullopt, true);
    Project p;
    p.name = QStringLiteral("Vexo");
    const qint64 project = blockOn(ops::saveProject(store(), p));
    add("project", "2026-01-10T08:00:00.000", project);
    Reminder notified = add("notified", "2026-01-09T08:00:00.000");
    notified.notifiedAt = at("2026-01-09T08:00:00.000");
    // Saved a second time with its id, which updates the first row; the lists below show the title
    // once.
    notified.id = blockOn(ops::saveReminder(store(), notified));

    // Without a project the list leaves out project reminders and finished ones, but a notified
    // one stays until it is done. The order is by moment: the 9th, 11th and 12th.
    EXPECT_EQ(titles(blockOn(ops::reminders(store()))), (QStringList{"notified", "early", "late"}));
    EXPECT_EQ(titles(blockOn(ops::reminders(store(), true))), (QStringList{"notified", "finished", "early", "late"}));
    EXPECT_EQ(titles(blockOn(ops::reminders(store(), false, project))), (QStringList{"project"}));
    // A reminder due at exactly the given moment is included, as "early" is. Project reminders
    // fire too; the notified, the finished and the later one do not.
    EXPECT_EQ(titles(blockOn(ops::reminderssToFire(store(), at("2026-01-11T08:00:00.000")))),
              (QStringList{"project", "early"}));
    blockOn(ops::deleteReminder(store(), *notified.id));
    EXPECT_EQ(blockOn(ops::reminders(store())).size(), 2);
}

// A reminder of a project that no longer exists (left by a delete from before projects took their
// reminders with them) is listed with the general ones and found by the palette, so that it can
// be finished or deleted; a live project's stays on its page.
TEST_F(ReminderStore, AReminderOfAGoneProjectIsListedWithTheGeneralOnes)
{
    Project p;
    p.name = QStringLiteral("Kept");
    const qint64 kept = blockOn(ops::saveProject(store(), p));
    add("general", "2026-01-12T08:00:00.000");
    add("of a kept project", "2026-01-11T08:00:00.000", kept);
    // No project has the id kept + 40, which stands in for one that was deleted.
    add("left behind", "2026-01-10T08:00:00.000", kept + 40);
    EXPECT_EQ(titles(blockOn(ops::reminders(store()))), (QStringList{"left behind", "general"}));
    const QStringList found = sql([](Sql &s) {
        QStringList out;
        // All three titles contain an "e", so the one missing from the result is left out for its
        // live project and not for its text. Returning true asks for the next match.
        ops::detail::eachOpenReminderContaining(s, QStringLiteral("e"), [&](qint64, const QString &title) {
            out << title;
            return true;
        });
        return out;
    });
    EXPECT_EQ(found, (QStringList{"left behind", "general"}));
}

TEST_F(ReminderStore, AnUnparsableMomentSkipsOnlyThatRowAndIsLoggedOnce)
{
    QStringList logged;
    setSkippedRowSink(
        [&](const QString &tag, const QString &message) { logged << tag + QStringLiteral(": ") + message; });
    add("a", "2026-01-11T08:00:00.000");
    // Written as plain SQL because a Reminder holds its moment as a date and time and could not
    // carry 'next tuesday' into the table.
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO reminders (id, title, remindAt) VALUES (880123, 'bad', 'next tuesday')"));
        s.exec(QStringLiteral("INSERT INTO reminders (id, title, remindAt, interval, repeat, repeatUnit) "
                              "VALUES (880124, 'zero', '2026-01-12T08:00:00.000', 0, 'custom', 'days')"));
    });
    auto list = blockOn(ops::reminders(store()));
    ASSERT_EQ(titles(list), (QStringList{"a", "zero"}));
    EXPECT_EQ(list[1].interval, 1);
    // A second read meets the same bad row again; the single entry in logged shows that it is not
    // reported twice.
    blockOn(ops::reminders(store()));
    // The sink refers to the local list, so it is taken out while that list still exists.
    setSkippedRowSink(nullptr);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("row: "))) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("880123")));
}
