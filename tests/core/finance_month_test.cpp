/*
 * Drives the monthly carry-over of repeating entries and the refresh of net-worth snapshots
 * against a test store. The carry-over tests save entries, run the copy with the clock held in May
 * 2026 and pick May's entries out of a full read, so that check does not lean on the store's own
 * month bounds. The snapshot cases save a first figure where one is given, refresh with a second
 * and compare the reported write with what is stored. Both watch the store's change counter: a
 * carry-over that copies must advance it, a snapshot must not.
 */
#include "core/iso_time.h"
#include "core/ops/fin_sums.h"
#include "core/ops/finance_month_ops.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <vector>

using namespace vexo;

namespace {

QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class CarryOver : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // carry() passes this moment on, so May 2026 is the month being filled and 1 May is where
        // a copy belongs.
        fixClock(at(2026, 5, 14));
    }
    // Returns the entry with the id the store gave it, so a test can later rewrite that row by
    // SQL.
    FinEntry add(QString title, QString kind, QDateTime date, bool recurring, std::optional<qint64> profile = {})
    {
        FinEntry e;
        e.title = title;
        e.kind = kind;
        e.date = date;
        e.recurring = recurring;
        e.profileId = profile;
        e.amount = 10;
        e.id = blockOn(ops::saveFinEntry(store(), e));
        return e;
    }
    qint64 addProfile(QString name)
    {
        FinProfile p;
        p.name = name;
        p.id = blockOn(ops::saveFinProfile(store(), p));
        return *p.id;
    }
    // Filters by sameMonth after reading every entry. The order is that of the full read, so tests
    // comparing several titles sort them first.
    QList<FinEntry> inMay()
    {
        QList<FinEntry> out;
        for (const FinEntry &e : blockOn(ops::finEntries(store())))
            if (sameMonth(e.date, at(2026, 5, 1)))
                out << e;
        return out;
    }
    int carry() { return blockOn(ops::materializeRecurring(store(), Clock::current())); }
};

// Two Rents of one kind compete: March's with amount 10 and no profile, April's with 1200 in Side.
// A single copy with April's fields shows that the profile does not split templates and that the
// later date wins.
TEST_F(CarryOver, NewestTemplateIsCopiedToTheFirstOfTheMonth)
{
    const qint64 side = addProfile(QStringLiteral("Side"));
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 3, 5), true);
    FinEntry april;
    april.title = QStringLiteral("Rent");
    april.kind = QStringLiteral("Expense");
    april.category = QStringLiteral("Housing");
    april.amount = 1200;
    april.notes = QStringLiteral("flat");
    april.recurring = true;
    april.profileId = side;
    // Set on the template so that the empty path on the copy means something: the invoice belongs
    // to April's payment and is not carried along.
    april.invoicePath = QStringLiteral("/x/invoices/rent.pdf");
    april.date = at(2026, 4, 5);
    blockOn(ops::saveFinEntry(store(), april));

    // Read after the seeding saves, so the rise checked below can come only from the carry-over.
    const int before = store().changed.value();
    EXPECT_EQ(carry(), 1);
    EXPECT_GT(store().changed.value(), before);
    const auto may = inMay();
    ASSERT_EQ(may.size(), 1);
    const FinEntry &c = may.first();
    // The template sits at noon on the 5th, but the copy goes to midnight on the 1st, not to the
    // same day of May.
    EXPECT_EQ(c.date, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    EXPECT_EQ(c.title, QStringLiteral("Rent"));
    EXPECT_EQ(c.kind, QStringLiteral("Expense"));
    EXPECT_EQ(c.category, QStringLiteral("Housing"));
    EXPECT_EQ(c.amount, 1200);
    EXPECT_EQ(c.notes, QStringLiteral("flat"));
    EXPECT_EQ(c.profileId, side);
    // The copy stays recurring, so it can be a template in its turn.
    EXPECT_TRUE(c.recurring);
    EXPECT_TRUE(c.invoicePath.isEmpty());
    // The copy is this month's; a second run finds it and saves nothing, and advances nothing.
    const int after = store().changed.value();
    EXPECT_EQ(carry(), 0);
    EXPECT_EQ(store().changed.value(), after);
}

TEST_F(CarryOver, AnEntryOfTheMonthWithKindAndTitleBlocksItWhateverItsProfile)
{
    const qint64 side = addProfile(QStringLiteral("Side"));
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 4, 5), true);
    // Differs from April's template in letter case, profile and the recurring flag, and still
    // counts as this month's Rent.
    add(QStringLiteral("rent"), QStringLiteral("Expense"), at(2026, 5, 2), false, side);
    EXPECT_EQ(carry(), 0);
    EXPECT_EQ(inMay().size(), 1);
}

// Entries whose moment another program stored in another shape are read beside the month's
// own, each once, by every read of a month.
TEST_F(CarryOver, ReadsOfAMonthFindEntriesStoredInAnotherShapeOnce)
{
    add(QStringLiteral("Groceries"), QStringLiteral("Expense"), at(2026, 5, 10), false);
    add(QStringLiteral("Books"), QStringLiteral("Expense"), at(2026, 4, 10), false);
    const FinEntry odd = add(QStringLiteral("Cinema"), QStringLiteral("Expense"), at(2026, 5, 1), false);
    const FinEntry oldOdd = add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 3, 1), true);
    // The dates go in as text by SQL because a saved entry carries a QDateTime, which has no text
    // shape of its own. Cinema moves from 1 to 20 May, and Rent becomes the bare date 5 March.
    store().runBlocking([&](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE fin_entries SET date = '2026-05-20T09:30:00' WHERE id = ?"), {*odd.id});
        sql.exec(QStringLiteral("UPDATE fin_entries SET date = '2026-03-05' WHERE id = ?"), {*oldOdd.id});
    });

    QStringList titles;
    // Cinema comes first only if its rewritten date, 20 May, is the one read; by its old date it
    // would follow Groceries of the 10th.
    for (const FinEntry &e : blockOn(ops::finEntriesBetween(store(), at(2026, 5, 1, 0), at(2026, 6, 1, 0))))
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Cinema"), QStringLiteral("Groceries")})); // newest first

    // Rows are split by book and month, so flows are added up per month. An odd row picked up
    // twice would raise March above 1 or May above 2.
    QMap<int, int> perMonth;
    for (const FinSum &m : blockOn(ops::finSums(store(), {at(2026, 1, 1, 0), at(2026, 6, 1, 0), true, true})))
        perMonth[m.month] += m.cents.flows;
    EXPECT_EQ(perMonth, (QMap<int, int>{{3, 1}, {4, 1}, {5, 2}}));

    // The repeating rent, stored as a bare date, is still the template May's copy comes from.
    EXPECT_EQ(carry(), 1);
    EXPECT_EQ(carry(), 0);
    QStringList mayTitles;
    for (const FinEntry &e : inMay())
        mayTitles << e.title;
    mayTitles.sort();
    EXPECT_EQ(mayTitles, (QStringList{QStringLiteral("Cinema"), QStringLiteral("Groceries"), QStringLiteral("Rent")}));
}

// Kind is part of the key, so the two Rents give two copies. Gym is dated June, after the current
// month, and still serves as a template, while Old does not repeat: three copies in all.
TEST_F(CarryOver, KindsAreSeparateTemplatesAndALaterMonthCounts)
{
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 4, 5), true);
    add(QStringLiteral("Rent"), QStringLiteral("Income"), at(2026, 4, 6), true);
    add(QStringLiteral("Gym"), QStringLiteral("Expense"), at(2026, 6, 3), true);
    add(QStringLiteral("Old"), QStringLiteral("Expense"), at(2026, 2, 3), false);
    EXPECT_EQ(carry(), 3);
    QStringList keys;
    for (const FinEntry &e : inMay())
        keys << e.kind + QLatin1Char('|') + e.title;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Expense|Gym"), QStringLiteral("Expense|Rent"),
                                 QStringLiteral("Income|Rent")}));
}

TEST_F(CarryOver, ARecurringEntryOfThisMonthIsNoTemplate)
{
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 5, 3), true);
    EXPECT_EQ(carry(), 0);
    EXPECT_EQ(inMay().size(), 1);
}

TEST_F(CarryOver, TwentyOverlappingRunsSaveOneCopy)
{
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 4, 5), true);
    add(QStringLiteral("Phone"), QStringLiteral("Expense"), at(2026, 4, 9), true);
    // All twenty runs are started before the first is waited for, so they overlap on one store.
    // Their counts must add up to 2, one Rent and one Phone; a run that missed another's copy
    // would push up the sum and May's size.
    std::vector<QCoro::Task<int>> runs;
    for (int i = 0; i < 20; ++i)
        runs.push_back(ops::materializeRecurring(store(), Clock::current()));
    int saved = 0;
    for (auto &t : runs)
        saved += blockOn(std::move(t));
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(inMay().size(), 2);
}

struct SnapCase {
    const char *name;
    // No value means the month has no snapshot before the refresh under test.
    std::optional<double> stored;
    double next;
    bool writes;
};
class Snapshot : public test::StoreTest, public ::testing::WithParamInterface<SnapCase> {};
TEST_P(Snapshot, WritesOnlyAMoveOfACent)
{
    const SnapCase c = GetParam();
    NetWorthSnapshot s;
    s.month = QStringLiteral("2026-05");
    // Seeding uses the same refresh, so it relies on a month without a snapshot being written
    // whatever its figures, which none_stored checks with zero.
    if (c.stored) {
        s.liquid = *c.stored;
        blockOn(ops::refreshNetWorthSnapshot(store(), s));
    }
    const int before = store().changed.value();
    s.liquid = c.next;
    const ops::SnapshotRefresh r = blockOn(ops::refreshNetWorthSnapshot(store(), s));
    EXPECT_EQ(r.wrote, c.writes);
    EXPECT_EQ(store().changed.value(), before); // never starts another load
    ASSERT_EQ(r.snapshots.size(), 1);
    // A skipped write leaves the old figure whole: after 1000.005 the list still gives 1000, not a
    // rounded mix of the two.
    EXPECT_EQ(r.snapshots.first().liquid, c.writes ? c.next : *c.stored);
}
// The limit is one cent inclusive. In binary 1000.01 - 1000 comes out just under 0.01, so a bare
// comparison of the difference with 0.01 would miss one_cent.
INSTANTIATE_TEST_SUITE_P(Cases, Snapshot,
                         ::testing::Values(SnapCase{"half_cent", 1000, 1000.005, false},
                                           SnapCase{"two_cents", 1000, 1000.02, true},
                                           SnapCase{"one_cent", 1000, 1000.01, true},
                                           SnapCase{"one_cent_from_zero", 0, 0.01, true},
                                           SnapCase{"none_stored", std::nullopt, 0, true}),
                         vexo::test::caseName);

TEST(SnapshotFigures, EveryFigureCounts)
{
    NetWorthSnapshot a, b;
    EXPECT_TRUE(sameSnapshotFigures(a, b));
    b.debt = 0.02;
    EXPECT_FALSE(sameSnapshotFigures(a, b));
    // Reset first, so that houseEquity alone differs; the debt left from above would make the
    // figures unequal anyway.
    b = a;
    b.houseEquity = -0.5;
    EXPECT_FALSE(sameSnapshotFigures(a, b));
}

} // namespace
