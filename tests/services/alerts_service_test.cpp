/*
 * Checks the alert list on two levels. The table-driven cases hand one record and a fixed moment
 * to the static rules of AlertsService and compare the complete PortalAlert, or its absence. The
 * AlertsCompute fixture saves records to a test store, fixes the clock and reads the finished list
 * through compute(), which covers order, switches, a replaced file and failing reads.
 * AlertsNarrowQueries then fills the tables with rows in many stored forms and holds compute()
 * against the same static rules applied to the full record lists. The clock and the currency are
 * shared state, so the fixtures set them before the code that reads them runs.
 */
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/settings/films_settings.h"
#include "core/settings/subs_settings.h"
#include "services/alerts_service.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QFile>

#include <ostream>
#include <sstream>

using namespace vexo;
using vexo::test::StoreTest;

namespace {

// Every case is seen on a Tuesday morning in June, away from any clock change.
const QDateTime kNow(QDate(2026, 6, 9), QTime(10, 0));
// Local midnight of the date. Seen from kNow at 10:00, a date n days ahead is therefore n - 1
// whole days and 14 hours away, which is why the expected day counts below are one lower than the
// calendar suggests.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

} // namespace

namespace vexo {
// Lives in the namespace of PortalAlert so that gtest finds it by argument-dependent lookup and
// prints a failed comparison as text instead of raw bytes. The tone appears as its number.
void PrintTo(const PortalAlert &a, std::ostream *os)
{
    *os << a.title.toStdString() << " | " << a.subtitle.toStdString() << " | " << sectionName(a.section).toStdString()
        << " | " << a.icon.toStdString() << " | " << int(a.color);
}
} // namespace vexo

namespace {
// Gives the failure message something to print when an alert turns up that should not exist; the
// empty case is handled because the optional may hold nothing.
std::string describe(const std::optional<PortalAlert> &a)
{
    if (!a)
        return "(none)";
    std::ostringstream os;
    PrintTo(*a, &os);
    return os.str();
}
} // namespace

// ---- reminders ----

struct ReminderCase {
    const char *name;
    // Negative values lie in the past, so -3600 is a reminder that was due an hour ago.
    qint64 offsetSecs; // remindAt relative to now
    bool done;
    const char *subtitle; // nullptr: not listed
    // Compared only when a subtitle is given; in the unlisted cases it is a filler.
    Tone color;
};
void PrintTo(const ReminderCase &c, std::ostream *os) { *os << c.name; }

class ReminderAlerts : public ::testing::TestWithParam<ReminderCase> {};

// Covers both edges of the rule. The moment is passed in as an argument, so these cases need
// neither the store nor the global clock.
TEST_P(ReminderAlerts, DueWithinTwelveHours)
{
    const ReminderCase c = GetParam();
    Reminder r;
    r.title = QStringLiteral("Call the bank");
    r.remindAt = kNow.addSecs(c.offsetSecs);
    r.done = c.done;
    const auto a = AlertsService::reminderAlert(r, kNow);
    // A case without a subtitle expects no alert at all, and must return here because the
    // comparison below dereferences the optional.
    if (!c.subtitle) {
        EXPECT_FALSE(a) << describe(a);
        return;
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (PortalAlert{QStringLiteral("Call the bank"), QString::fromUtf8(c.subtitle), PortalSection::dashboard,
                               QStringLiteral("notifications_active"), c.color}));
}

// The twelve hours are inclusive: 43200 seconds ahead is listed and 43201 is not. A reminder due
// at this very moment still counts as due soon, and overdue starts only after it. There is no
// lower limit, as the one from 30 days ago shows, while done removes a reminder however late it
// is.
INSTANTIATE_TEST_SUITE_P(Cases, ReminderAlerts,
                         ::testing::Values(ReminderCase{"in11h", 11 * 3600, false, "Reminder due soon", Tone::warn},
                                           ReminderCase{"in12h", 12 * 3600, false, "Reminder due soon", Tone::warn},
                                           ReminderCase{"in12h1s", 12 * 3600 + 1, false, nullptr, Tone::warn},
                                           ReminderCase{"in13h", 13 * 3600, false, nullptr, Tone::warn},
                                           ReminderCase{"now", 0, false, "Reminder due soon", Tone::warn},
                                           ReminderCase{"hourAgo", -3600, false, "Reminder overdue", Tone::err},
                                           ReminderCase{"monthAgo", -30 * 86400, false, "Reminder overdue", Tone::err},
                                           ReminderCase{"doneAndDue", -3600, true, nullptr, Tone::err}),
                         vexo::test::caseName);

// ---- subscriptions ----

struct RenewalCase {
    const char *name;
    const char *cycle;
    // Matched with its exact case: "active" in lower case is expected to give no renewal.
    const char *status;
    std::optional<QDateTime> start;
    bool willNotRenew;
    // Matters together with willNotRenew: the cases that set it expect the last day to take the
    // place of the next regular payment.
    std::optional<QDateTime> end;
    // The two alert switches, passed in directly so that the rule can be tested without stored
    // settings.
    bool monthlyOn, yearlyOn;
    const char *subtitle; // nullptr: not listed
    Tone color;
};
void PrintTo(const RenewalCase &c, std::ostream *os) { *os << c.name; }

class RenewalAlerts : public ::testing::TestWithParam<RenewalCase> {
protected:
    // The currency is global and the expected subtitles contain the euro sign, so one left behind
    // by another test would break them.
    void SetUp() override { Money::_reset(); } // euros
};

// Works in the two steps the list itself needs: renewalDays decides whether the subscription is
// listed and how far away the payment is, and renewalAlert only turns that number into text and
// tone.
TEST_P(RenewalAlerts, WithinAWeek)
{
    const RenewalCase c = GetParam();
    Subscription s;
    s.name = QStringLiteral("Cloud");
    s.price = 9.99;
    s.cycle = QString::fromLatin1(c.cycle);
    s.status = QString::fromLatin1(c.status);
    s.startDate = c.start;
    s.willNotRenew = c.willNotRenew;
    s.endDate = c.end;
    const auto days = AlertsService::renewalDays(s, kNow, c.monthlyOn, c.yearlyOn);
    if (!c.subtitle) {
        // The streamed dereference is evaluated only when the expectation fails, which is exactly
        // when the optional holds a value.
        EXPECT_FALSE(days) << *days;
        return;
    }
    ASSERT_TRUE(days);
    EXPECT_EQ(AlertsService::renewalAlert(s, *days),
              (PortalAlert{QStringLiteral("Cloud"), QString::fromUtf8(c.subtitle), PortalSection::subscriptions,
                           QStringLiteral("autorenew"), c.color}));
}

// Yearly cases start in June 2025, so their next payment falls on the same date in June 2026. From
// the 9th at 10:00, the 17th at midnight is 7 days and 14 hours away, giving 7, and the 18th gives
// 8 and drops out. A payment dated today is still listed although its midnight has passed. The
// tone changes between two days (err) and three (warn). In endsSoon the regular payment would be
// 20 June, outside the week, but the last day, 11 June, is 1 day and 14 hours away and is the one
// reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenewalAlerts,
    ::testing::Values(
        // Eight calendar days ahead at 10:00 is seven whole days; nine is eight.
        RenewalCase{"yearly8DaysAhead",
                    "Yearly",
                    "Active",
                    day(2025, 6, 17),
                    false,
                    {},
                    false,
                    true,
                    "Renews in 7 days · €9.99",
                    Tone::warn},
        RenewalCase{
            "yearly9DaysAhead", "Yearly", "Active", day(2025, 6, 18), false, {}, false, true, nullptr, Tone::warn},
        RenewalCase{
            "yearlySwitchedOff", "Yearly", "Active", day(2025, 6, 17), false, {}, true, false, nullptr, Tone::warn},
        RenewalCase{
            "monthlyByDefault", "Monthly", "Active", day(2026, 5, 17), false, {}, false, true, nullptr, Tone::warn},
        RenewalCase{"monthlySwitchedOn",
                    "Monthly",
                    "Active",
                    day(2026, 5, 17),
                    false,
                    {},
                    true,
                    true,
                    "Renews in 7 days · €9.99",
                    Tone::warn},
        // Any cycle beginning with y, in any case, is the yearly kind.
        RenewalCase{
            "yCycleIsYearlyKind", "yearly", "Active", day(2025, 6, 17), false, {}, true, false, nullptr, Tone::warn},
        RenewalCase{"tomorrow",
                    "Yearly",
                    "Active",
                    day(2025, 6, 10),
                    false,
                    {},
                    false,
                    true,
                    "Renews in less than a day · €9.99",
                    Tone::err},
        RenewalCase{"today",
                    "Yearly",
                    "Active",
                    day(2025, 6, 9),
                    false,
                    {},
                    false,
                    true,
                    "Renews in less than a day · €9.99",
                    Tone::err},
        RenewalCase{"inOneDay",
                    "Yearly",
                    "Active",
                    day(2025, 6, 11),
                    false,
                    {},
                    false,
                    true,
                    "Renews in 1 day · €9.99",
                    Tone::err},
        RenewalCase{"inTwoDays",
                    "Yearly",
                    "Active",
                    day(2025, 6, 12),
                    false,
                    {},
                    false,
                    true,
                    "Renews in 2 days · €9.99",
                    Tone::err},
        RenewalCase{"inThreeDays",
                    "Yearly",
                    "Active",
                    day(2025, 6, 13),
                    false,
                    {},
                    false,
                    true,
                    "Renews in 3 days · €9.99",
                    Tone::warn},
        RenewalCase{"paused", "Yearly", "Paused", day(2025, 6, 10), false, {}, true, true, nullptr, Tone::warn},
        RenewalCase{
            "lowerCaseActive", "Yearly", "active", day(2025, 6, 10), false, {}, true, true, nullptr, Tone::warn},
        RenewalCase{"ended", "Yearly", "Active", day(2025, 6, 10), true, day(2026, 6, 8), true, true, nullptr,
                    Tone::warn},
        // Not renewing: the last day is the next payment.
        RenewalCase{"endsSoon", "Monthly", "Active", day(2026, 5, 20), true, day(2026, 6, 11), true, true,
                    "Renews in 1 day · €9.99", Tone::err},
        RenewalCase{"noStart", "Yearly", "Active", std::nullopt, false, {}, true, true, nullptr, Tone::warn}),
    vexo::test::caseName);

// Only name and price are set, since renewalAlert takes the number of days from its argument and
// does not ask whether the subscription is due. The amount shows the thousands separator and the
// padding to two decimals.
TEST(RenewalAlertsText, PriceInTheActiveCurrency)
{
    Money::_reset();
    Subscription s;
    s.name = QStringLiteral("Suite");
    s.price = 1299.5;
    EXPECT_EQ(AlertsService::renewalAlert(s, 5).subtitle, QStringLiteral("Renews in 5 days · €1,299.50"));
}

// ---- events and seasons ----

struct EventCase {
    const char *name;
    // Relative to kNow; negative for an event that has already begun.
    qint64 startOffsetSecs;
    bool booked;
    // Null when no alert is expected, as in the other case tables.
    const char *subtitle;
};
void PrintTo(const EventCase &c, std::ostream *os) { *os << c.name; }
class EventAlerts : public ::testing::TestWithParam<EventCase> {};

// The rule looks at one event alone and sets no limit on how long ago it began; which events are
// considered at all is settled by the range query that the store tests exercise.
TEST_P(EventAlerts, UnbookedOnly)
{
    const EventCase c = GetParam();
    EventItem e;
    e.title = QStringLiteral("Lisbon trip");
    e.startAt = kNow.addSecs(c.startOffsetSecs);
    e.booked = c.booked;
    const auto a = AlertsService::eventAlert(e, kNow);
    if (!c.subtitle) {
        EXPECT_FALSE(a) << describe(a);
        return;
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (PortalAlert{QStringLiteral("Lisbon trip"), QString::fromUtf8(c.subtitle), PortalSection::events,
                               QStringLiteral("pending_actions"), Tone::warn}));
}

// Day counts are cut towards zero: 3 days 5 hours gives 3, and 2 days 5 hours ago gives -2, where
// rounding down would give -3. Anything less than a day away reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventAlerts,
    ::testing::Values(
        EventCase{"in3Days5Hours", (3 * 24 + 5) * 3600, false, "Not booked yet — starts 3 day(s) from now"},
        EventCase{"began2DaysAgo", -2 * 86400, false, "Not booked yet — starts -2 day(s) from now"},
        EventCase{"began2DaysAnd5HoursAgo", -(2 * 24 + 5) * 3600, false, "Not booked yet — starts -2 day(s) from now"},
        EventCase{"inTwoHours", 2 * 3600, false, "Not booked yet — starts 0 day(s) from now"},
        EventCase{"booked", 3600, true, nullptr}),
    vexo::test::caseName);

struct SeasonCase {
    const char *name;
    const char *type;
    // The season being watched and the number that are out; an alert needs the second to be larger
    // than the first.
    int current, total;
    const char *subtitle;
};
void PrintTo(const SeasonCase &c, std::ostream *os) { *os << c.name; }
class SeasonAlerts : public ::testing::TestWithParam<SeasonCase> {};

TEST_P(SeasonAlerts, NewerSeasonOut)
{
    const SeasonCase c = GetParam();
    MediaItem m;
    m.name = QStringLiteral("Severance");
    m.type = QString::fromLatin1(c.type);
    m.currentSeason = c.current;
    m.totalSeasons = c.total;
    const auto a = AlertsService::seasonAlert(m);
    if (!c.subtitle) {
        EXPECT_FALSE(a) << describe(a);
        return;
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (PortalAlert{QStringLiteral("Severance"), QString::fromUtf8(c.subtitle), PortalSection::backlog,
                               QStringLiteral("new_releases"), Tone::warn}));
}

// A newer season alone is not enough. Season 0 gives no alert although 3 are out, a total of 0
// gives none either, and a movie with the same kind of numbers is passed over because of its type.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeasonAlerts,
    ::testing::Values(SeasonCase{"s2of3", "Series", 2, 3, "New season out — you're on S2, S3 available"},
                      SeasonCase{"season0", "Series", 0, 3, nullptr}, SeasonCase{"lastSeason", "Series", 3, 3, nullptr},
                      SeasonCase{"noTotal", "Series", 1, 0, nullptr}, SeasonCase{"movie", "Movie", 1, 3, nullptr}),
    vexo::test::caseName);

// ---- the whole list from the store ----

class AlertsCompute : public StoreTest {
protected:
    // The base fixture goes first because it prepares the store. The clock is then fixed at kNow,
    // since compute() takes its moment from there and the rows are placed relative to the same
    // constant.
    void SetUp() override
    {
        StoreTest::SetUp();
        Money::_reset();
        fixClock(kNow);
    }
    // Waits for the asynchronous result; an error raised while reading comes out of this call as
    // an exception, which the failure test relies on.
    QList<PortalAlert> compute() { return blockOn(AlertsService::instance().compute()); }

    // Saves through the same operation as the application, so the row has the regular stored form.
    // The odd forms are left to fill() further down.
    void addReminder(const QString &title, const QDateTime &at, std::optional<qint64> projectId = std::nullopt)
    {
        Reminder r;
        r.title = title;
        r.remindAt = at;
        r.projectId = projectId;
        blockOn(ops::saveReminder(store(), r));
    }
    // Leaves the status at the record's default, which has to count as active, or none of these
    // subscriptions would be listed.
    void addSub(const QString &name, const QString &cycle, const QDateTime &start, double price = 9.99)
    {
        Subscription s;
        s.name = name;
        s.cycle = cycle;
        s.startDate = start;
        s.price = price;
        blockOn(ops::saveSubscription(store(), s));
    }
    // Without an end the event has only its start to be found by; with one, it stays in range
    // until that end has passed.
    void addEvent(const QString &title, const QDateTime &start, std::optional<QDateTime> end = {}, bool booked = false)
    {
        EventItem e;
        e.title = title;
        e.startAt = start;
        e.endAt = end;
        e.booked = booked;
        blockOn(ops::saveEvent(store(), e));
    }
    void addSeries(const QString &name, int current, int total)
    {
        MediaItem m;
        m.name = name;
        m.type = QStringLiteral("Series");
        m.currentSeason = current;
        m.totalSeasons = total;
        blockOn(ops::saveMediaItem(store(), m));
    }
    // Reduces the alerts to title and subtitle so that a wrong order or text shows as a readable
    // diff. Section, icon and tone are left out here and compared in the rule tests.
    static QStringList lines(const QList<PortalAlert> &list)
    {
        QStringList out;
        for (const PortalAlert &a : list)
            out << a.title + QStringLiteral(" | ") + a.subtitle;
        return out;
    }
};

// With nothing stored, yearly renewals are on while monthly renewals and new seasons are off.
// Storing the opposite values then proves that the setting is read again on the next call on the
// same service instance.
TEST_F(AlertsCompute, SwitchDefaults)
{
    AlertsService &svc = AlertsService::instance();
    EXPECT_FALSE(blockOn(svc.monthlySubAlerts()));
    EXPECT_TRUE(blockOn(svc.yearlySubAlerts()));
    EXPECT_FALSE(blockOn(svc.newSeasonAlerts()));
    test::storeText(subs::kAlertsMonthly, QStringLiteral("1"));
    test::storeText(subs::kAlertsYearly, QStringLiteral("0"));
    test::storeText(films_settings::kAlertNewSeasons, QStringLiteral("true")); // only "1" is on
    EXPECT_TRUE(blockOn(svc.monthlySubAlerts()));
    EXPECT_FALSE(blockOn(svc.yearlySubAlerts()));
    EXPECT_FALSE(blockOn(svc.newSeasonAlerts()));
}

TEST_F(AlertsCompute, ListInKindOrderThenQueryOrder)
{
    // The rows go in with the kinds reversed and unsorted within each kind, so the expected order
    // cannot come from insertion order. "andor" in lower case must still precede "Severance",
    // which a case-sensitive sort would turn round.
    addSeries(QStringLiteral("Severance"), 2, 3);
    addSeries(QStringLiteral("andor"), 1, 2);
    // Stays out even with season alerts switched on, because the last season is the one being
    // watched.
    addSeries(QStringLiteral("Dark"), 3, 3);
    addEvent(QStringLiteral("Hotel Porto"), kNow.addDays(10));
    addEvent(QStringLiteral("Conference"), kNow.addDays(-2), kNow.addDays(1)); // still running
    addEvent(QStringLiteral("Flight"), kNow.addDays(3).addSecs(5 * 3600));
    addEvent(QStringLiteral("Booked dinner"), kNow.addDays(1), {}, true);
    // One day beyond the fourteen that the event query looks ahead.
    addEvent(QStringLiteral("Too far"), kNow.addDays(15));
    // Ended yesterday. Conference above also began in the past but ends tomorrow, so it is the end
    // and not the start that decides here.
    addEvent(QStringLiteral("Long over"), kNow.addDays(-5), kNow.addDays(-1));
    addSub(QStringLiteral("zen"), QStringLiteral("Yearly"), day(2025, 6, 10));
    addSub(QStringLiteral("Adobe"), QStringLiteral("Yearly"), day(2025, 6, 17), 59.88);
    // Its next payment is 11 June, 1 day and 14 hours away, so nothing but the monthly switch
    // keeps it out of the first list.
    addSub(QStringLiteral("Music"), QStringLiteral("Monthly"), day(2026, 5, 11));
    addReminder(QStringLiteral("Later"), kNow.addSecs(11 * 3600));
    addReminder(QStringLiteral("Too late"), kNow.addSecs(13 * 3600));
    addReminder(QStringLiteral("Missed"), kNow.addSecs(-3600));
    addReminder(QStringLiteral("Project's"), kNow.addSecs(-7200), 1);

    // Defaults: yearly renewals only, no seasons. A project's reminder is listed as the summary
    // notification names it.
    EXPECT_EQ(lines(compute()), (QStringList{
                                    QStringLiteral("Project's | Reminder overdue"),
                                    QStringLiteral("Missed | Reminder overdue"),
                                    QStringLiteral("Later | Reminder due soon"),
                                    QStringLiteral("Adobe | Renews in 7 days · €59.88"),
                                    QStringLiteral("zen | Renews in less than a day · €9.99"),
                                    QStringLiteral("Conference | Not booked yet — starts -2 day(s) from now"),
                                    QStringLiteral("Flight | Not booked yet — starts 3 day(s) from now"),
                                    QStringLiteral("Hotel Porto | Not booked yet — starts 10 day(s) from now"),
                                }));

    // Switching on the other two kinds must slot Music between Adobe and zen by name, not append
    // it, and add the seasons after the events.
    test::storeText(subs::kAlertsMonthly, QStringLiteral("1"));
    test::storeText(films_settings::kAlertNewSeasons, QStringLiteral("1"));
    const QList<PortalAlert> all = compute();
    EXPECT_EQ(lines(all), (QStringList{
                              QStringLiteral("Project's | Reminder overdue"),
                              QStringLiteral("Missed | Reminder overdue"),
                              QStringLiteral("Later | Reminder due soon"),
                              QStringLiteral("Adobe | Renews in 7 days · €59.88"),
                              QStringLiteral("Music | Renews in 1 day · €9.99"),
                              QStringLiteral("zen | Renews in less than a day · €9.99"),
                              QStringLiteral("Conference | Not booked yet — starts -2 day(s) from now"),
                              QStringLiteral("Flight | Not booked yet — starts 3 day(s) from now"),
                              QStringLiteral("Hotel Porto | Not booked yet — starts 10 day(s) from now"),
                              QStringLiteral("andor | New season out — you're on S1, S2 available"),
                              QStringLiteral("Severance | New season out — you're on S2, S3 available"),
                          }));
    // The lines compared above carry neither tone nor section, so one of each is checked at the
    // two ends of the list.
    EXPECT_EQ(all.first().color, Tone::err);
    EXPECT_EQ(all.last().section, PortalSection::backlog);
}

// The row does not change between the two reads, only the clock: 13 hours ahead becomes 11, inside
// the twelve. A result kept from the first read would still be empty.
TEST_F(AlertsCompute, ReadsAfreshAtTheClocksMoment)
{
    addReminder(QStringLiteral("Dentist"), kNow.addSecs(13 * 3600));
    EXPECT_TRUE(compute().isEmpty());
    fixClock(kNow.addSecs(2 * 3600));
    EXPECT_EQ(lines(compute()), QStringList{QStringLiteral("Dentist | Reminder due soon")});
}

TEST_F(AlertsCompute, ReadsTheFileOpenNowAfterTheStoreWasClosed)
{
    addReminder(QStringLiteral("Old"), kNow.addSecs(-60));
    addEvent(QStringLiteral("Old trip"), kNow.addDays(2));
    // This read has to happen before the file is swapped: it makes the service use the old file,
    // so a connection or result kept from it would show up below as the old rows.
    EXPECT_EQ(compute().size(), 2);
    blockOn(store().close());
    // The store is closed first because an open database file cannot be removed on every platform.
    // The assertion stops the test here, as otherwise the next save would reopen the old file.
    ASSERT_TRUE(QFile::remove(store().dbPath()));
    addReminder(QStringLiteral("New"), kNow.addSecs(-60)); // opens a new, empty file
    EXPECT_EQ(lines(compute()), QStringList{QStringLiteral("New | Reminder overdue")});
}

TEST_F(AlertsCompute, AFailedReadOnEitherConnectionFailsTheListAndTheStoreGoesOn)
{
    // Subscriptions are read on the worker's connection, the other tables on the second one.
    test::storeText(subs::kAlertsMonthly, QStringLiteral("1"));
    // Seasons are off by default, so the switch is turned on to make sure the media table is
    // needed when its turn comes.
    test::storeText(films_settings::kAlertNewSeasons, QStringLiteral("1"));
    for (const char *table : {"subscriptions", "reminders", "events", "media"}) {
        SCOPED_TRACE(table);
        // Dropping the table makes the read of that one kind fail while the other three could
        // still succeed; the list must then throw as a whole instead of coming back shorter.
        sql([table](Sql &s) { s.execScript(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))); });
        EXPECT_THROW(compute(), SqlError);
        // The damaged file lacks a table for good, so every round ends with a fresh one. The read
        // that follows shows that the earlier failure left nothing behind that blocks the service.
        blockOn(store().close());
        ASSERT_TRUE(QFile::remove(store().dbPath()));
        addReminder(QStringLiteral("Missed"), kNow.addSecs(-60)); // a new file
        EXPECT_EQ(lines(compute()), QStringList{QStringLiteral("Missed | Reminder overdue")});
        // The settings went away with the old file and have to be stored again before the next
        // table is dropped.
        test::storeText(subs::kAlertsMonthly, QStringLiteral("1"));
        test::storeText(films_settings::kAlertNewSeasons, QStringLiteral("1"));
    }
}

TEST_F(AlertsCompute, AClampedPaymentDayIsFoundAwayFromTheMonthsEnd)
{
    // From 31 January every payment falls on the 28th; on 21 July the window holds no month end.
    fixClock(QDateTime(QDate(2026, 7, 21), QTime(10, 0)));
    // The payment on 28 July is 6 days and 14 hours from the fixed moment. A query that looked
    // only for day 31, or allowed for shorter months only near a month's end, would miss this row.
    test::storeText(subs::kAlertsMonthly, QStringLiteral("1"));
    addSub(QStringLiteral("Gym"), QStringLiteral("Monthly"), day(2026, 1, 31));
    EXPECT_EQ(lines(compute()), QStringList{QStringLiteral("Gym | Renews in 6 days · €9.99")});
}

// The service instance is shared, so when the tests run in one process this also shows that the
// calls made before it did not raise the value.
TEST_F(AlertsCompute, OpenCenterRequestStartsOff) { EXPECT_EQ(AlertsService::instance().openCenter.value(), 0); }

// The list is read with narrower queries than the full record lists; this compares it with the
// rules applied to the full lists, over rows in every stored form the records accept.
struct SwitchCase {
    const char *name;
    // The text "null" is a third possibility besides a value and no row: it asks for a row whose
    // value is SQL NULL.
    const char *monthly, *yearly, *seasons; // nullptr: not stored
    // Local time as text, parsed by the test; chosen so that the coming week crosses different
    // calendar edges.
    const char *now;
};
// Prints the three switches and the moment, with a hyphen for a switch that is not stored, because
// the outcome depends on the four together.
void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << (c.monthly ? c.monthly : "-") << (c.yearly ? c.yearly : "-") << (c.seasons ? c.seasons : "-") << " at "
        << c.now;
}

// Adds two things to the store fixture: fill() writes the difficult rows, and fromFullLists()
// works out the expected list the slow way, by reading full records and letting the static rules
// decide.
class AlertsNarrowQueries : public AlertsCompute, public ::testing::WithParamInterface<SwitchCase> {
protected:
    // Appends the kinds in the order compute() must use: reminders, renewals, events, seasons. The
    // order within a kind is whatever the list operations return. The switches come from the
    // service itself, so a misread switch would affect both sides alike; SwitchDefaults is the
    // test that pins those.
    QList<PortalAlert> fromFullLists(const QDateTime &now)
    {
        AlertsService &svc = AlertsService::instance();
        const bool seasons = blockOn(svc.newSeasonAlerts());
        const bool monthly = blockOn(svc.monthlySubAlerts());
        const bool yearly = blockOn(svc.yearlySubAlerts());
        QList<PortalAlert> out;
        for (const Reminder &r : blockOn(ops::reminders(store())))
            if (auto a = AlertsService::reminderAlert(r, now))
                out << *a;
        for (const Subscription &s : blockOn(ops::subscriptions(store())))
            if (auto d = AlertsService::renewalDays(s, now, monthly, yearly))
                out << AlertsService::renewalAlert(s, *d);
        // The same fourteen days as in the list tests; booked events are still in this result and
        // are removed by the rule.
        for (const EventItem &e : blockOn(ops::eventsInRange(store(), now, now.addDays(14))))
            if (auto a = AlertsService::eventAlert(e, now))
                out << *a;
        if (seasons)
            for (const MediaItem &m : blockOn(ops::media(store())))
                if (auto a = AlertsService::seasonAlert(m))
                    out << *a;
        return out;
    }

    // Writes with plain SQL because saving records through the operations would store them in one
    // regular form, and the unusual forms are the point here. The different divisors of i mix the
    // variants, and the numbers are fixed, so a failure can be repeated. One transaction spares a
    // commit for each of the many inserts.
    void fill(const QDateTime &now)
    {
        sql([now](Sql &sql) {
            Transaction tx(sql);
            const QStringList cycles{QStringLiteral("Monthly"), QStringLiteral("Yearly"), QStringLiteral("yearly"),
                                     QStringLiteral("YEARLY"),  QStringLiteral("Weekly"), QStringLiteral("y")};
            const QStringList statuses{QStringLiteral("Active"), QStringLiteral("Paused"), QStringLiteral("active"),
                                       QStringLiteral("Cancelled")};
            for (int i = 0; i < 600; ++i) {
                // remindAt in the stored form and in the other forms the record accepts, across the
                // edge of the twelve hours.
                const QDateTime at = now.addSecs(qint64(i - 300) * 331);
                // The base moments lie 331 seconds apart, from about 27.6 hours back to 27.5 hours
                // ahead. Before any shift below, i = 430 is 43030 seconds ahead and inside the
                // 43200 of the twelve hours, and i = 431, with 43361, is outside.
                QVariant text;
                switch (i % 8) {
                case 0:
                    text = localIso(at);
                    break;
                case 1:
                    text = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                // Written in UTC with a Z, so its digits can differ from local time by the zone's
                // offset; comparing it as text with a local limit would misplace it near the edge.
                case 2:
                    text = at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
                    break;
                // Digits beyond the milliseconds make the text longer than the regular form.
                case 3:
                    text = localIso(at) + QStringLiteral("123");
                    break;
                // Blanks sort before digits, so a query that compares text sees this as earlier
                // than any date, while the record reads the real moment.
                case 4:
                    text = QStringLiteral("  ") + localIso(at);
                    break;
                case 5:
                    // Runs from 37 days before today to 37 days after it, with no time of day in
                    // the text.
                    text = dayKey(now.date().addDays(i / 8 - 37));
                    break; // a bare date
                case 6:
                    // Every sixth row of this group holds a word instead of a date; the others lie
                    // one day earlier than their base moment.
                    text = i % 48 == 6 ? QStringLiteral("soon") : localIso(at.addDays(-1));
                    break; // "soon" is skipped by the record
                default:
                    text = localIso(at.addDays(1));
                    break;
                }
                // Some rows carry a project id, because project reminders belong in the list too.
                // The done column also gets a 2, so a query testing for exactly 0 or 1 has to
                // agree with how the record reads other numbers.
                sql.exec(QStringLiteral("INSERT INTO reminders (title, projectId, remindAt, done) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("R%1").arg(i), i % 11 == 0 ? QVariant(qint64(3)) : QVariant(), text,
                          i % 13 == 0   ? QVariant(1)
                          : i % 17 == 0 ? QVariant(2)
                                        : QVariant(0)});

                // Includes a missing cycle and a number in place of text, besides the spellings
                // that differ only in case.
                const QVariant cycle = i % 23 == 0   ? QVariant()
                                       : i % 29 == 0 ? QVariant(7)
                                                     : QVariant(cycles[i % cycles.size()]);
                // SQLite does not treat a blob as equal to text with the same bytes, so a filter
                // on 'Active' in the query can disagree with what the record makes of the value.
                // The missing status and the number 1 test the same boundary.
                const QVariant status = i % 19 == 0   ? QVariant()
                                        : i % 43 == 0 ? QVariant(QByteArray("Active")) // a blob
                                        : i % 47 == 0 ? QVariant(1)
                                                      : QVariant(statuses[(i / 3) % statuses.size()]);
                // Starts over four years back and a few ahead, in several forms.
                const QDate start = now.date().addDays(i % 2 ? 20 - i % 400 : -((i * 7) % 1500));
                // From three days before today to six days after it, so some subscriptions have
                // ended and others end within the week.
                const QDate last = now.date().addDays(i % 10 - 3);
                // Picks the written form from i, so the start and the last day of one row share
                // the same form.
                const auto dateText = [i](const QDate &d) -> QVariant {
                    switch (i % 5) {
                    case 0:
                        return localIso(d.startOfDay()) + QStringLiteral("456");
                    case 1:
                        return dayKey(d);
                    case 2:
                        return d.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    case 3:
                        return QStringLiteral(" ") + localIso(d.startOfDay());
                    default:
                        return localIso(d.startOfDay());
                    }
                };
                const bool noRenew = i % 9 == 0;
                // Names begin with a small a or a capital B, which come out in a different order
                // when case counts, and some are plain numbers. An end date is written only for
                // rows that do not renew and whose i is not a multiple of four, which leaves some
                // that do not renew and have no last day.
                sql.exec(QStringLiteral(
                             "INSERT INTO subscriptions (name, price, cycle, status, startDate, willNotRenew, endDate) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {i % 31 == 0
                              ? QVariant(i)
                              : QVariant(QStringLiteral("%1sub %2").arg(QLatin1String(i % 2 ? "a" : "B")).arg(i)),
                          1.5 * i, cycle, status, i % 37 == 0 ? QVariant() : dateText(start), noRenew ? 1 : 0,
                          noRenew && i % 4 ? dateText(last) : QVariant()});

                // Starts lie 3011 seconds apart, from about 3.5 days back to 17.4 days ahead, and
                // so cross both ends of the fourteen days. Every fourth event lasts three days,
                // which keeps some that have already begun in range. The booked flag is bound as
                // an integer, a real and a text.
                const QDateTime evStart = now.addSecs(qint64(i - 100) * 3011);
                sql.exec(QStringLiteral("INSERT INTO events (title, startAt, endAt, booked) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("E%1").arg(i), localIso(evStart),
                          i % 4 == 0 ? QVariant(localIso(evStart.addDays(3))) : QVariant(),
                          i % 5 == 0   ? QVariant(1)
                          : i % 7 == 0 ? QVariant(1.0)
                          : i % 9 == 0 ? QVariant(QStringLiteral("1"))
                                       : QVariant(0)});

                // Pairs of current and total season where SQL and the record may see different
                // numbers. 1 and 1.5 differ in SQL but are equal once cut to whole numbers, and
                // 4294967298 is 2^32 + 2, which would pass for season 2 of 3 if it were cut to 32
                // bits.
                const QVariantList seasonsOf[] = {{2, 3},
                                                  {0, 3},
                                                  {3, 3},
                                                  {1, 0},
                                                  {1.5, 2.5},
                                                  {1, 1.5},
                                                  {QStringLiteral("x"), 3},
                                                  {2, QStringLiteral("x")},
                                                  {QVariant(), 3},
                                                  {qint64(4294967298LL), 3},
                                                  {1, 2},
                                                  {4, 9}};
                // Twelve pairs against a movie in every seventh row: the two numbers share no
                // factor, so the pairs meet both types over the 600 rows.
                const QVariantList &sn = seasonsOf[i % 12];
                sql.exec(
                    QStringLiteral("INSERT INTO media (name, type, currentSeason, totalSeasons) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("%1media %2").arg(QLatin1String(i % 3 ? "c" : "D")).arg(i),
                     i % 7 == 0    ? QVariant(QStringLiteral("Movie"))
                     : i % 41 == 0 ? QVariant()
                                   : QVariant(QStringLiteral("Series")),
                     sn[0], sn[1]});
            }
            // Month ends and leap days, which pay on a clamped day.
            int n = 0;
            // Neither status nor end date is given, so these rows rest on the table's defaults.
            // The dates exercise days that a shorter month or an ordinary year does not have.
            for (const QDate d : {QDate(2020, 2, 29), QDate(2024, 2, 29), QDate(2025, 1, 29), QDate(2025, 1, 30),
                                  QDate(2025, 1, 31), QDate(2025, 3, 31), QDate(2025, 8, 30), QDate(2025, 12, 31)})
                for (const char *cycle : {"Monthly", "Yearly"})
                    sql.exec(
                        QStringLiteral("INSERT INTO subscriptions (name, price, cycle, startDate) VALUES (?, 5, ?, ?)"),
                        {QStringLiteral("Edge %1").arg(n++), QString::fromLatin1(cycle), localIso(d.startOfDay())});
            // Not renewing, paying on a last day written in other forms, long after the start.
            const QDate farStart = now.date().addDays(-15).addYears(-1);
            // The start lies a year and 15 days back, so the regular monthly payment is about two
            // weeks off and outside the week. Only the last day, two days ahead, can bring these
            // rows into the list: for 9 June that is 11 June against a regular 25 June.
            const QDate lastDay = now.date().addDays(2);
            for (const QString &end : {QStringLiteral(" ") + localIso(lastDay.startOfDay()), dayKey(lastDay)})
                sql.exec(
                    QStringLiteral("INSERT INTO subscriptions (name, price, cycle, startDate, willNotRenew, endDate) "
                                   "VALUES (?, 5, 'Monthly', ?, 1, ?)"),
                    {QStringLiteral("Edge %1").arg(n++), localIso(farStart.startOfDay()), end});
            tx.commit();
        });
    }
};

// The clock must be fixed at the same moment that is handed to fromFullLists(), because compute()
// reads the clock while the reference takes its moment as an argument.
TEST_P(AlertsNarrowQueries, SameListAsTheFullLists)
{
    const SwitchCase c = GetParam();
    const QDateTime now = parseLocalIso(QString::fromLatin1(c.now)).value();
    fixClock(now);
    fill(now);
    // "null": the row a peer or an import left with no value, which reads as no row.
    const auto put = [&](const settings::Setting<bool> &h, const char *stored) {
        // Leaves the setting without a row, so the service falls back to its default.
        if (!stored)
            return;
        if (QLatin1String(stored) != QLatin1String("null"))
            test::storeText(h, QString::fromLatin1(stored));
        else
            sql([key = h.name()](Sql &s) {
                // Written directly because the text helper takes a string and this row needs SQL
                // NULL. The outcome must match that of a setting with no row.
                s.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, NULL)"), {key});
            });
    };
    put(subs::kAlertsMonthly, c.monthly);
    put(subs::kAlertsYearly, c.yearly);
    put(films_settings::kAlertNewSeasons, c.seasons);
    const QList<PortalAlert> want = fromFullLists(now);
    const QList<PortalAlert> got = compute();
    // Guards against a comparison that passes because both lists are empty or nearly so, for
    // example if the rows had missed the chosen moment.
    EXPECT_GT(want.size(), 20);
    // Compares whole alerts in sequence, so a difference in order, tone or section fails as well
    // as a missing row.
    EXPECT_EQ(got, want);
}

// The moments put the seven-day window across particular edges: the end of a 28-day and of a
// 29-day February, the turn of the year, and the end of January. At 23:59:59.999 the next midnight
// is one millisecond away, which shows up any mix of calendar days and elapsed days. The switch
// values vary along with them, so defaults, stored values and NULL rows each meet the full set of
// rows.
INSTANTIATE_TEST_SUITE_P(
    Switches, AlertsNarrowQueries,
    ::testing::Values(SwitchCase{"none_stored", nullptr, nullptr, nullptr, "2026-06-09T10:00:00.000"},
                      SwitchCase{"all_on", "1", "1", "1", "2026-06-09T10:00:00.000"},
                      SwitchCase{"yearly_off_in_february", "1", "0", nullptr, "2026-02-24T10:00:00.000"},
                      SwitchCase{"all_on_leap_february", "1", "1", "1", "2028-02-25T10:00:00.000"},
                      SwitchCase{"last_moment_of_a_day", "1", "1", nullptr, "2026-04-27T23:59:59.999"},
                      SwitchCase{"monthly_off_at_year_end", "0", "1", nullptr, "2025-12-27T00:00:00.000"},
                      SwitchCase{"only_seasons_at_month_end", "0", "0", "1", "2026-01-29T00:00:00.000"},
                      SwitchCase{"null_values_read_as_none", "null", "null", "null", "2026-06-09T10:00:00.000"}),
    vexo::test::caseName);
