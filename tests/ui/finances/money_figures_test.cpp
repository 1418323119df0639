// Every money figure the app shows, on one store whose amounts only add up in whole cents:
// 0.10 + 0.20 + 0.30 of income, 0.10 + 0.20 of food, an investment of 0.30, subscriptions of
// 0.10 and 0.20 a month, and income and spending that leave exactly nothing. Each figure shows
// its exact decimal, and a zero shows as zero.
#include "ai/portal_query.h"
#include "core/app_db.h"
#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "core/ops/finance_ops.h"
#include "core/settings/finance_settings.h"
#include "ui/dashboard/blocks/money_block.h"
#include "ui/dashboard/dash_data.h"
#include "ui/finances/debts_tab.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/finances_data.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/stat_tile.h"
#include "ui/finances/stats_row.h"
#include "ui/inventory/inventory_data.h"
#include "ui/reviews/review_data.h"
#include "ui/screen_test.h"
#include "ui/subscriptions/subs_data.h"
#include "ui/widgets/money_text.h"

using namespace vexo;

namespace {

// The loaders and reviews below are asked about May 2026, so this moment and the entries' date
// must stay in that month.
const QDateTime kNow(QDate(2026, 5, 14), QTime(12, 0)); // a Thursday
// Two days before kNow and in the same Monday-to-Sunday week, so one set of entries counts for the
// month, the year and the week review alike.
const QDateTime kTuesday(QDate(2026, 5, 12), QTime(9, 0));

// Fills a fresh store before the test body runs. The small amounts are picked because doubles
// cannot hold them exactly: 0.10 + 0.20 gives 0.30000000000000004, so a figure that sums without
// care can miss its expected text or leave a residue where zero is due.
class MoneyFigures : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Money::_reset();
        // Fixed before anything is saved or loaded. The dashboard and the assistant's overview get
        // no date from this test, so the clock is what can hold them to May 2026.
        fixClock(kNow);
        AppDb &db = store();
        // Saves one entry and waits for the write, so the store is complete when SetUp returns.
        // Each entry is dated kTuesday.
        auto entry = [&](const QString &kind, double amount, const QString &category = {}) {
            FinEntry e;
            e.title = kind + QLatin1Char(' ') + QString::number(amount);
            e.kind = kind;
            e.amount = amount;
            e.category = category;
            e.date = kTuesday;
            blockOn(ops::saveFinEntry(db, e));
        };
        // The 1000.00 here and the Rent below cancel out; they put the cents next to a large
        // amount, where doubles are coarser.
        for (double a : {0.10, 0.20, 0.30, 1000.00})
            entry(fin::kIncome, a);
        entry(fin::kExpense, 0.10, QStringLiteral("Food"));
        entry(fin::kExpense, 0.20, QStringLiteral("Food"));
        entry(fin::kExpense, 1000.00, QStringLiteral("Rent"));
        entry(fin::kInvestment, 0.30);
        // No billing period is set, so the expected 0.30 a month and 3.60 a year rest on the
        // default of Subscription being monthly.
        for (double price : {0.10, 0.20}) {
            Subscription s;
            s.name = QStringLiteral("Sub ") + QString::number(price);
            s.price = price;
            blockOn(ops::saveSubscription(db, s));
        }
        // Naming std::tuple on the first element gives the list its type; the second can then be
        // plain braces.
        for (auto [original, remaining, payment] : {std::tuple{0.30, 0.10, 0.10}, {0.30, 0.20, 0.20}}) {
            DebtItem d;
            d.name = QStringLiteral("Loan");
            d.original = original;
            d.remaining = remaining;
            d.monthlyPayment = payment;
            blockOn(ops::saveDebt(db, d));
        }
        // The price and the amount paid are equal, so the owned total is 0.30 whichever of them is
        // summed.
        for (double price : {0.10, 0.20}) {
            InventoryItem i;
            i.name = QStringLiteral("Record");
            i.price = price;
            i.boughtFor = price;
            i.ownedFlag = true;
            blockOn(ops::saveInventoryItem(db, i));
        }
        test::storeText(fin::kSavings, QStringLiteral("0.3"));
        // The key must match the category of the two Food entries, which spend exactly this limit.
        // Rent has no budget.
        test::storeText(fin::kBudgets, QStringLiteral("{\"Food\":0.3}"));
    }
    static QString tileValue(QWidget *row, const char *name)
    {
        // A missing tile yields a marker text, so the check fails with its figure's name instead
        // of crashing on a null pointer.
        auto *t = row->findChild<FinStatTile *>(QString::fromLatin1(name));
        return t ? t->value() : QStringLiteral("<no tile>");
    }
};

TEST_F(MoneyFigures, EveryFigureShowsTheExactDecimalAndZeroAsZero)
{
    auto check = [](const char *figure, const QString &got, const QString &expected) {
        EXPECT_EQ(got, expected) << figure;
    };

    // Finances: the month, the budgets, the trend, savings rate, runway, net worth.
    const FinSnapshot fs = blockOn(loadFinances(QDate(2026, 5, 1)));
    const FinView v = deriveFinView(fs, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    std::unique_ptr<QWidget> row(buildFinStatsRow(fs, v, {}));
    check("finances income", tileValue(row.get(), "finStatIncome"), QStringLiteral("€1,000.60"));
    check("finances expenses", tileValue(row.get(), "finStatExpenses"), QStringLiteral("€1,000.30"));
    check("finances subscriptions", tileValue(row.get(), "finStatSubs"), QStringLiteral("€0.30/mo"));
    check("finances invested", tileValue(row.get(), "finStatInvested"), QStringLiteral("€0.30"));
    // 1000.60 - 1000.30 - 0.30 invested = 0. The subscriptions are not taken off here, or the tile
    // would fall to -0.30.
    check("finances net", tileValue(row.get(), "finStatNet"), QStringLiteral("€0.00"));
    check("finances savings", tileValue(row.get(), "finStatSavings"), QStringLiteral("€0.30"));
    check("finances inventory", tileValue(row.get(), "finStatInventory"), QStringLiteral("€0.30"));
    check("finances net worth", Money::fmt(finNetWorth(fs), 2), QStringLiteral("€0.30"));
    check("savings rate", finRateText(v.fire), QStringLiteral("0%"));
    // Takes the five characters after the label, just the length of €0.00, so a minus sign would
    // break the match.
    check("savings rate kept", finRateTooltip(v.fire, false).section(QStringLiteral("you kept "), 1).left(5),
          QStringLiteral("€0.00"));
    // This is 0.30 more than the expenses tile and equals the income, which is why the savings
    // rate above is 0%.
    check("runway spending", Money::fmt(v.fire.monthlySpending(), 2), QStringLiteral("€1,000.60"));
    check("trend income", Money::fmt(v.trend.last().income, 2), QStringLiteral("€1,000.60"));
    check("trend expenses", Money::fmt(v.trend.last().expense, 2), QStringLiteral("€1,000.30"));
    const QList<FinBudgetRow> budgets = finBudgetRows(fs.budgets, v.spendByCategory);
    // An empty list gives an empty text, which fails the check without reading past the end.
    check("budget spent", budgets.isEmpty() ? QString() : Money::fmt(budgets[0].spent, 2), QStringLiteral("€0.30"));
    check("budget ratio", budgets.isEmpty() ? QString() : QString::number(budgets[0].ratio), QStringLiteral("1"));

    // Debts.
    FinDebtsTab debts;
    debts.setDebts(fs.debts, kNow.date());
    QStringList debtTotals;
    for (FinStatTile *t : debts.totals()->findChildren<FinStatTile *>())
        debtTotals << t->value();
    // The originals add up to 0.60 and the remaining debts to 0.30, so 0.30 is paid off; the
    // monthly payments make 0.30 too. With three equal texts the order of the tiles does not
    // matter.
    check("debt totals", debtTotals.join(QLatin1Char('|')), QStringLiteral("€0.30|€0.30|€0.30"));

    // Subscriptions.
    const SubsSnapshot subs = subsSnapshotOf(blockOn(ops::subscriptions(store())), kNow.date(), {}, {});
    check("subscriptions month", subsMonthlyPill(subs.monthlyTotal), QStringLiteral("€0.30 / month"));
    // The year is 12 x 0.30 = 3.60, which this pill rounds to whole euros.
    check("subscriptions year", subsYearlyPill(subs.yearlyTotal), QStringLiteral("€4 / year"));

    // Inventory.
    const InventoryTotals inv = inventoryTotals(blockOn(ops::inventory(store())));
    check("inventory owned", ownedPillText(inv), QStringLiteral("2 owned · €0.30"));

    // The dashboard's money block.
    const auto dash = std::make_shared<const DashSnapshot>(blockOn(loadDashSnapshot(QString(), false, DashMoney)));
    MoneyBlock block;
    block.apply(dash);
    QStringList lines;
    for (MoneyText *t : block.findChildren<MoneyText *>())
        lines << t->text();
    // Whole euros here: 1000.60 rounds to 1,001, 1000.30 to 1,000 and 0.30 to 0. The net is 0 and
    // not 1, so it must not be worked out from the rounded lines. The join follows child order, so
    // another MoneyText in the block changes this string.
    check("dashboard money", lines.join(QLatin1Char('|')), QStringLiteral("€1,001|€1,000|€0|€0"));
    // Tests the raw net before any formatting: a residue just under zero would print as 0 yet give
    // err.
    check("dashboard net colour", dash->net >= 0 ? QStringLiteral("ok") : QStringLiteral("err"), QStringLiteral("ok"));

    // Reviews: the month, the year and the week.
    for (ReviewMode mode : {ReviewMode::month, ReviewMode::year}) {
        const ReviewRows rows = blockOn(loadReviewRows(mode, QDate(2026, 5, 1)));
        // Relies on the net being the last row. A zero net carries a plus sign.
        check(mode == ReviewMode::month ? "review month net" : "review year net", rows.last().second,
              QStringLiteral("+0"));
    }
    const WeeklyReviewPtr week = blockOn(loadWeeklyReview(kNow));
    check("review week",
          Money::fmt(week->moneyIn) + QLatin1Char('|') + Money::fmt(week->moneyOut) + QLatin1Char('|') +
              Money::fmt(week->moneyNet),
          QStringLiteral("€1,000.60|€1,000.60|€0.00"));

    // The assistant's overview.
    const QString overview = blockOn(PortalQuery::overview()).section(QStringLiteral("HEADLINES"), 1);
    // Cutting at HEADLINES first keeps an earlier line with the same label from matching; the
    // value then runs to the end of its line.
    check("assistant inventory", overview.section(QStringLiteral("inventory value (owned): "), 1).section('\n', 0, 0),
          QStringLiteral("0.30"));
    check("assistant subscriptions", overview.section(QStringLiteral("- subscriptions: "), 1).section('\n', 0, 0),
          QStringLiteral("0.30 per month (3.60 per year)"));
}

} // namespace
