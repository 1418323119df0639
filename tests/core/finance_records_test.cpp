/*
 * Checks the arithmetic of the finance records and what the store keeps of them. The first half
 * needs no store: tables of cases pair inputs with exact results for the runway text, the months
 * left on a debt and a subscription's next payment. The second half saves records and reads them
 * back; its window figures go from saved entries through finSums over fireWindow into fireStatsOf.
 * The day or moment a result depends on is passed in, so the outcome does not change with the date
 * of the run.
 */
#include "core/ops/fin_sums.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <cmath>

using namespace vexo;

struct RunwayCase {
    const char *name;
    // Empty when nothing is spent, which is shown as the infinity sign and not as a number.
    std::optional<double> months;
    const char *text;
};
class Runway : public ::testing::TestWithParam<RunwayCase> {};
// The expected text is decoded as UTF-8 because of that sign; Latin-1 would break it into several
// characters.
TEST_P(Runway, Text) { EXPECT_EQ(formatRunway(GetParam().months), QString::fromUtf8(GetParam().text)); }
// From a year up the text counts in years, so 18 / 12 gives 1.5, and a whole year drops its
// decimal. Below that 2.96 rounds to 3 months, and -0.04 must give a plain zero without a minus
// sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, Runway,
    ::testing::Values(RunwayCase{"EighteenMonths", 18, "1.5 yr"}, RunwayCase{"OneYear", 12, "1 yr"},
                      RunwayCase{"RoundsUpToMonths", 2.96, "3 mo"}, RunwayCase{"UnderAMonth", 0.04, "0 mo"},
                      RunwayCase{"SlightlyNegative", -0.04, "0 mo"}, RunwayCase{"ThirtyMonths", 30, "2.5 yr"},
                      RunwayCase{"NoSpending", std::nullopt, "\u221E"}),
    vexo::test::caseName);

struct DebtCase {
    const char *name;
    double remaining, rate, payment;
    // Empty when the debt never ends at this payment; zero when nothing is owed.
    std::optional<int> months;
};
class DebtMonths : public ::testing::TestWithParam<DebtCase> {};
TEST_P(DebtMonths, Left)
{
    DebtItem d;
    d.remaining = GetParam().remaining;
    d.rate = GetParam().rate;
    d.monthlyPayment = GetParam().payment;
    EXPECT_EQ(d.monthsLeft(), GetParam().months);
}
// The rate is a yearly percentage. At 10 percent, 1000 costs about 8.33 a month, so paying 8 never
// ends it; at 12 percent, payments of 100 clear it after about 10.6 months, counted as 11. A
// started month counts whole: 1000 / 300 gives 4. NothingOwed comes before the missing payment, so
// it is 0 and not empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebtMonths,
    ::testing::Values(DebtCase{"NeverCoversTheInterest", 1000, 10, 8, std::nullopt},
                      DebtCase{"NoInterest", 1000, 0, 300, 4}, DebtCase{"WithInterest", 1000, 12, 100, 11},
                      DebtCase{"NothingOwed", 0, 5, 0, 0}, DebtCase{"NoPayment", 500, 0, 0, std::nullopt},
                      // 1014 / 67.6 is 15.000000000000002 in binary: counted in cents it is 15.
                      DebtCase{"EvenInCents", 1014, 0, 67.60, 15}, DebtCase{"TenthsInCents", 0.3, 0, 0.1, 3},
                      DebtCase{"OneCentMore", 1014.01, 0, 67.60, 16}, DebtCase{"ElevenPayments", 1050, 0, 100, 11}),
    vexo::test::caseName);

TEST(DebtItemTest, PaidOffAndProgressStayInRange)
{
    DebtItem d;
    d.original = 1000;
    // More is owed than was borrowed, so the plain difference would be -200; paidOff stops at
    // zero.
    d.remaining = 1200;
    EXPECT_EQ(d.paidOff(), 0);
    d.remaining = 250;
    EXPECT_EQ(d.paidOff(), 750);
    EXPECT_DOUBLE_EQ(d.progress(), 0.75);
    d.original = -50; // the editor allows it; nothing counts as paid
    EXPECT_EQ(d.paidOff(), 0);
    EXPECT_EQ(d.progress(), 0);
    // A log that is not valid JSON is read as empty, and the debt itself is still read.
    EXPECT_TRUE(DebtItem::fromRow(Row::fromMap({{"name", "Car"}, {"log", "{broken"}})).log.isEmpty());
}

struct PayCase {
    const char *name;
    // The dates are ISO text, parsed inside the test. The result is the first payment day on or
    // after today, today included.
    const char *start;
    const char *cycle;
    const char *today;
    const char *next;
};
class NextPayment : public ::testing::TestWithParam<PayCase> {};
TEST_P(NextPayment, ByCalendar)
{
    const PayCase c = GetParam();
    Subscription s;
    s.name = QStringLiteral("Stream");
    s.cycle = QString::fromLatin1(c.cycle);
    // The time of day must not matter: only the calendar day counts, so a payment due today is not
    // lost because 09:30 has passed.
    s.startDate = QDateTime(QDate::fromString(QString::fromLatin1(c.start), Qt::ISODate), QTime(9, 30));
    const QDate today = QDate::fromString(QString::fromLatin1(c.today), Qt::ISODate);
    EXPECT_EQ(s.nextPaymentOn(today), QDate::fromString(QString::fromLatin1(c.next), Qt::ISODate))
        << c.start << " " << c.today;
}
// Each step starts from the day before it, not from the original day. ClampedDayYearsLater goes
// from 31 January to 28 February and stays on the 28th; on 29 August 2027 that month's payment is
// over, so 28 September is next. In the same way 29 February 2024 becomes the 28th in 2025 and is
// still the 28th in leap year 2028. Before the start, the start itself is the next payment.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextPayment,
    ::testing::Values(PayCase{"MonthEndToFebruary", "2025-01-31", "Monthly", "2025-02-01", "2025-02-28"},
                      PayCase{"MonthEndToLeapFebruary", "2024-01-31", "Monthly", "2024-02-01", "2024-02-29"},
                      // A clamped day stays clamped: the 28th from then on.
                      PayCase{"ClampedDayStaysInMarch", "2026-01-31", "Monthly", "2026-03-01", "2026-03-28"},
                      PayCase{"ClampedDayStaysInApril", "2025-01-31", "Monthly", "2025-04-15", "2025-04-28"},
                      PayCase{"ClampedDayYearsLater", "2025-01-31", "Monthly", "2027-08-29", "2027-09-28"},
                      PayCase{"OtherCycleIsMonthly", "2025-01-31", "Weekly", "2025-02-28",
                              "2025-02-28"}, // anything else is monthly
                      PayCase{"LeapDayYearly", "2024-02-29", "Yearly", "2024-03-01", "2025-02-28"},
                      PayCase{"LeapDayStaysClampedInLeapYear", "2024-02-29", "Yearly", "2027-06-01", "2028-02-28"},
                      PayCase{"NotStartedYet", "2026-05-10", "Monthly", "2026-01-01", "2026-05-10"}),
    vexo::test::caseName);

// The next payment found by walking every cycle, each from the one before.
std::optional<QDate> walkedPayment(const QDate &start, bool yearly, const QDate &today)
{
    QDate d = start;
    // Stops after 1200 steps, a hundred years of months, and returns the day reached even if it is
    // still before today. A monthly start in January 2023 seen from 2140 therefore gives a day in
    // January 2123, and nextPaymentOn has to give the same.
    for (int n = 1; d < today && n <= 1200; ++n)
        d = Subscription::addCycle(d, yearly);
    return d;
}

TEST(SubscriptionTest, NextPaymentMatchesWalkingEveryCycle)
{
    // Starts on every day of three years (month ends, leap days), seen from days around and long
    // after them, and from past the 100-year cap.
    const QList<QDate> todays{QDate(2024, 2, 28),  QDate(2024, 2, 29), QDate(2025, 3, 1),
                              QDate(2026, 12, 31), QDate(2031, 7, 15), QDate(2140, 1, 1)};
    // 1096 start days, two cycles and six todays make over thirteen thousand comparisons, so the
    // check inside is an ASSERT: the first mismatch ends the test with its dates instead of
    // flooding the output.
    for (QDate start(2023, 1, 1); start < QDate(2026, 1, 1); start = start.addDays(1))
        for (const bool yearly : {false, true}) {
            Subscription s;
            s.cycle = yearly ? QStringLiteral("Yearly") : QStringLiteral("Monthly");
            // startOfDay gives the first moment the day really has, also in time zones where a
            // clock change skips midnight.
            s.startDate = start.startOfDay();
            for (const QDate &today : todays)
                ASSERT_EQ(s.nextPaymentOn(today), walkedPayment(start, yearly, today))
                    << qPrintable(start.toString(Qt::ISODate)) << " " << yearly << " "
                    << qPrintable(today.toString(Qt::ISODate));
        }
}

TEST(SubscriptionTest, EndingPausedCostsAndOneStep)
{
    const QDate today(2026, 3, 15);
    Subscription s;
    s.name = QStringLiteral("Gym");
    s.startDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    s.willNotRenew = true;
    // The end day still belongs to the subscription, whatever the hour.
    s.endDate = QDateTime(today, QTime(18, 0));
    EXPECT_TRUE(s.activeOn(today));
    // The monthly cycle from 1 January would next fall on 1 April. For a subscription that will
    // not renew, the end date is given instead, with 0 days left.
    EXPECT_EQ(s.nextPaymentOn(today), today);
    EXPECT_EQ(s.daysLeftOn(today), 0);
    s.endDate = QDateTime(today.addDays(-1), QTime(18, 0));
    EXPECT_TRUE(s.endedOn(today));
    EXPECT_FALSE(s.nextPaymentOn(today));
    s.willNotRenew = false;
    // A paused subscription has no next payment day, and so no days to count to it.
    s.status = QStringLiteral("Paused");
    EXPECT_FALSE(s.nextPaymentOn(today));
    EXPECT_FALSE(s.daysLeftOn(today));

    // The costs need only price and cycle, so no start date is set: 120 a year is 10 a month.
    Subscription y;
    y.cycle = QStringLiteral("Yearly");
    y.price = 120;
    EXPECT_EQ(y.monthlyCost(), 10);
    EXPECT_EQ(y.yearlyCost(), 120);
    // The cycle is left at its default, which counts as monthly: 10 times 12.
    Subscription m;
    m.price = 10;
    EXPECT_EQ(m.yearlyCost(), 120);
    EXPECT_EQ(Subscription::addCycle(QDate(2025, 12, 31), false), QDate(2026, 1, 31));
    EXPECT_EQ(Subscription::addCycle(QDate(2026, 1, 31), false), QDate(2026, 2, 28));

    // An unreadable date leaves the field empty and the record usable. Writing the record back
    // gives an empty value, so the text "soon" does not survive the round trip.
    const Subscription bad = Subscription::fromRow(Row::fromMap({{"name", "X"}, {"startDate", "soon"}}));
    EXPECT_FALSE(bad.startDate);
    EXPECT_EQ(bad.toRow().value("startDate"), QVariant());
}

namespace {
// Sets no profile, so these entries belong to Personal, the book fire() asks for.
FinEntry entry(const char *kind, double amount, const QDateTime &at)
{
    FinEntry e;
    e.title = QStringLiteral("x");
    e.kind = QString::fromLatin1(kind);
    e.amount = amount;
    e.date = at;
    return e;
}
} // namespace

class FinanceStore : public vexo::test::StoreTest {
protected:
    // The window's figures of Personal, as the finances view makes them from the store's sums.
    FireStats fire(const QList<FinEntry> &entries, const QDateTime &now, double savings, double extraMonthly)
    {
        // Each save is waited for, so the sums read afterwards include every entry.
        for (const FinEntry &e : entries)
            blockOn(ops::saveFinEntry(store(), e));
        // The sums cover the window; nullopt then picks the entries without a profile.
        return fireStatsOf(blockOn(ops::finSums(store(), fireWindow(now))), std::nullopt, savings, extraMonthly);
    }
};

TEST_F(FinanceStore, FireWindowKindsAndMonths)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // The window runs over twelve calendar months, from 1 April 2025 to the end of March 2026. It
    // reaches past now, so the entry on the evening of 31 March counts although now is the 10th.
    const FireStats f = fire(
        {
            entry("Income", 3000, QDateTime(QDate(2026, 3, 1), QTime(8, 0))),
            entry("Expense", 1000, QDateTime(QDate(2026, 3, 2), QTime(8, 0))),
            entry("Investment", 500, QDateTime(QDate(2026, 1, 2), QTime(8, 0))),          // counts for nothing
            entry("Expense", 200, QDateTime(QDate(2025, 4, 1), QTime(0, 0))),             // first day of the window
            entry("Expense", 999, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))),      // before it
            entry("Expense", 100, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 500))), // last instant
            entry("Income", 50, QDateTime(QDate(2026, 4, 1), QTime(0, 0))),               // after it
        },
        now, 13000, 10);
    EXPECT_EQ(f.income, 3000);
    // Only April 2025 and March 2026 have income or expenses in the window. January holds just an
    // investment, which does not make it a month of its own.
    EXPECT_EQ(f.months, 2);
    // 1000 + 200 + 100 from the entries, plus the extra 10 for each of the two counted months.
    // Spread over those months, 1320 is the 660 below.
    EXPECT_EQ(f.expense, 1300 + 20);
    EXPECT_DOUBLE_EQ(*f.savingsRate(), (3000.0 - 1320) / 3000);
    EXPECT_EQ(f.monthlySpending(), 660);
    EXPECT_DOUBLE_EQ(*f.runwayMonths(), 13000.0 / 660);
    // Without income there is no rate and without spending no runway, so both are empty rather
    // than a division by zero.
    EXPECT_FALSE(FireStats{}.savingsRate());
    EXPECT_FALSE(FireStats{}.runwayMonths());
}

TEST_F(FinanceStore, FireSumsAreWholeCents)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    const QDateTime day(QDate(2026, 3, 2), QTime(8, 0));
    // 0.1 + 0.2 is 0.30000000000000004 in binary; in cents nothing is left over.
    const FireStats f =
        fire({entry("Income", 0.3, day), entry("Expense", 0.1, day), entry("Expense", 0.2, day)}, now, 0.9, 0);
    // Compared exactly on purpose: a tolerance would hide the very remainder this test is about.
    // Savings of 0.9 against 0.3 spent in one month last 3 months.
    EXPECT_EQ(f.income, 0.3);
    EXPECT_EQ(f.expense, 0.3);
    EXPECT_EQ(*f.savingsRate(), 0.0);
    EXPECT_EQ(*f.runwayMonths(), 3.0);
}

TEST_F(FinanceStore, OneSnapshotPerMonthNamedByItsMonthAndNoCounter)
{
    // Both counters are read before the first save, so all three saves must leave them alone.
    const int changed = store().changed.value(), data = store().dataChanged.value();
    NetWorthSnapshot a{std::nullopt, QStringLiteral("2026-03"), 100, 20, 0, 5};
    a.id = blockOn(ops::upsertNetWorthSnapshot(store(), a));
    // Has no id, so only its month can lead the store to the row already there; the second save
    // replaces liquid 100 with 150 instead of adding a row.
    NetWorthSnapshot again{std::nullopt, QStringLiteral("2026-03"), 150, 20, 0, 5};
    again.id = blockOn(ops::upsertNetWorthSnapshot(store(), again));
    NetWorthSnapshot april{std::nullopt, QStringLiteral("2026-04"), 10, 0, 0, 0};
    blockOn(ops::upsertNetWorthSnapshot(store(), april));
    EXPECT_EQ(again.id, a.id);
    EXPECT_EQ(store().changed.value(), changed);
    EXPECT_EQ(store().dataChanged.value(), data);

    const QList<NetWorthSnapshot> all = blockOn(ops::netWorthSnapshots(store()));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].liquid, 150);
    const QStringList uids = sql([](Sql &s) {
        QStringList out;
        for (const Row &r : s.query(QStringLiteral("SELECT uid FROM net_worth_snapshots ORDER BY month")))
            out << r.text(u"uid");
        return out;
    });
    // The uid is built from the month, so one month has one possible uid.
    EXPECT_EQ(uids, QStringList({"nws:2026-03", "nws:2026-04"}));
}

// Deleting a profile clears the link on its entries and keeps the entries, with their dates
// unchanged, so they move to Personal.
TEST_F(FinanceStore, DeletingAProfileKeepsItsEntriesAndBadRowsAreSkipped)
{
    FinProfile p{std::nullopt, QStringLiteral("Studio")};
    p.id = blockOn(ops::saveFinProfile(store(), p));
    FinEntry e;
    e.title = QStringLiteral("Invoice 12");
    e.profileId = p.id;
    e.date = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
    e.id = blockOn(ops::saveFinEntry(store(), e));
    blockOn(ops::deleteFinProfile(store(), *p.id));
    const QList<FinEntry> entries = blockOn(ops::finEntries(store()));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].profileId);
    EXPECT_EQ(entries[0].date, e.date);
    EXPECT_TRUE(blockOn(ops::finProfiles(store())).isEmpty());

    // The name is a one-byte blob, not text, so this row cannot become a subscription. The two
    // good ones must still come back: one bad row may not fail the whole read.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO subscriptions (name) VALUES (x'01')")); });
    Subscription ok;
    ok.name = QStringLiteral("music");
    blockOn(ops::saveSubscription(store(), ok));
    Subscription ok2;
    ok2.name = QStringLiteral("Cloud");
    blockOn(ops::saveSubscription(store(), ok2));
    const QList<Subscription> subs = blockOn(ops::subscriptions(store()));
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0].name, QStringLiteral("Cloud")); // case-insensitive order
}
