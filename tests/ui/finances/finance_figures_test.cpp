// The figures above the entry list, the savings and house dialogs, budgets and the trend.
#include "core/amount.h"
#include "core/cents.h"
#include "core/money.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "support/case_name.h"
#include "ui/finances/budget_bars.h"
#include "ui/finances/budgets_dialog.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/finances_screen.h"
#include "ui/finances/savings_dialog.h"
#include "ui/finances/stat_tile.h"
#include "ui/finances/stats_row.h"
#include "ui/finances/trend_chart.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/money_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <vector>

using namespace vexo;

namespace {

// Checks the numbers and texts the finance figures are made of, then the dialogs that store the
// savings, house and budget settings. The figure tests build a snapshot in memory, let summed()
// fill in the sums a load would bring, pass it to deriveFinView() and read the view or the widgets
// built from it. Whoever changes the entries has to call summed() again, because the view takes
// its totals from those sums. The dialog tests save through the test store and compare the raw
// text of the settings.
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
const QDateTime kNow = at(2026, 5, 14);

FinEntry entry(const QString &kind, const QDateTime &date, double amount, const QString &category = {},
               std::optional<qint64> profile = {})
{
    FinEntry e;
    // The title plays no part in the sums, so the kind stands in for it.
    e.title = kind;
    e.kind = kind;
    e.date = date;
    e.amount = amount;
    e.category = category;
    e.profileId = profile;
    return e;
}

// What the store sums of the snapshot's entries, as the load reads them: May 2026 by category
// and the twelve months up to it.
void summed(FinSnapshot &s)
{
    s.month = QDate(2026, 5, 1);
    // Two separate queries: the categories cover May alone, while monthSums holds a row of sums
    // for the whole window that the trend, the save rate and the runway use.
    s.monthCategories = finSumsOf(s.entries, finMonthQuery(s.month));
    s.monthSums = finSumsOf(s.entries, fireWindow(kNow));
}

// Income 3000 and expenses 1000 over two months of the window.
FinSnapshot twoMonths(double savings, double subs = 0)
{
    FinSnapshot s;
    // The window runs from June 2025 to May 2026, so the 999 of 31 May 2025 misses it by one day
    // and would show up in the totals if the lower bound slipped.
    s.entries = {entry(fin::kIncome, at(2026, 5, 2), 2000), entry(fin::kExpense, at(2026, 5, 3), 600),
                 entry(fin::kIncome, at(2026, 3, 2), 1000), entry(fin::kExpense, at(2026, 3, 3), 400),
                 entry(fin::kExpense, at(2025, 5, 31), 999)}; // before the window
    summed(s);
    s.savings = savings;
    // The snapshot holds the yearly cost in cents: 50 a month becomes 5000 × 12 = 60000.
    s.subs.perYearCents = toCents(subs) * 12;
    return s;
}

struct FireCase {
    const char *name;
    double savings;
    const char *runway;
    VColor color;
};
class FireTiles : public ::testing::TestWithParam<FireCase> {};
TEST_P(FireTiles, RateAndRunwayWithTheirBands)
{
    // Kept are 2000 of the 3000 earned, 66.7 %, shown as 67 %. The 1000 spent is divided by the 2
    // months that have entries, not by 12, which gives 500 a month.
    const FinView v = deriveFinView(twoMonths(GetParam().savings), std::nullopt, QDate(2026, 5, 1), {}, kNow);
    EXPECT_EQ(v.fire.months, 2);
    EXPECT_EQ(v.fire.monthlySpending(), 500);
    EXPECT_EQ(finRateText(v.fire), QStringLiteral("67%"));
    EXPECT_EQ(finRateColor(v.fire), VColor::ok);
    EXPECT_EQ(finRunwayText(v.fire), QString::fromUtf8(GetParam().runway));
    EXPECT_EQ(finRunwayColor(v.fire), GetParam().color);
}
// At 500 a month, 6000 lasts 12 months and is written as a year, 2000 lasts 4 and 1000 lasts 2,
// one case for each colour.
INSTANTIATE_TEST_SUITE_P(Cases, FireTiles,
                         ::testing::Values(FireCase{"YearIsOk", 6000, "1 yr", VColor::ok},
                                           FireCase{"FourMonthsWarn", 2000, "4 mo", VColor::warn},
                                           FireCase{"TwoMonthsError", 1000, "2 mo", VColor::err}),
                         vexo::test::caseName);

TEST(FinFigures, RateRoundsButTheBandUsesTheRateItself)
{
    FireStats f;
    f.income = 1000;
    // 196 of 1000 is kept. The text rounds up to 20 %, but the colour goes by 19.6 and stays warn;
    // at 800 the rate is truly 20 and turns ok.
    f.expense = 804; // 19.6 %
    EXPECT_EQ(finRateText(f), QStringLiteral("20%"));
    EXPECT_EQ(finRateColor(f), VColor::warn);
    f.expense = 800;
    EXPECT_EQ(finRateColor(f), VColor::ok);
    // Without income there is no rate to compute, so a dash, a faint colour and a hint take its
    // place.
    f.income = 0;
    EXPECT_EQ(finRateText(f), QStringLiteral("\u2014"));
    EXPECT_EQ(finRateColor(f), VColor::faint);
    EXPECT_EQ(finRateTooltip(f, false), QStringLiteral("Log income and expenses to see what share you keep"));
}

TEST(FinFigures, SubscriptionsCountAgainstPersonalOnly)
{
    FinSnapshot s = twoMonths(6000, 50);
    const FinView personal = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    // The window's 1000 plus a 50 subscription for each of the 2 months with entries. The net
    // below is for May alone and so takes off 50 once: 2000 − 600 − 50 = 1350.
    EXPECT_EQ(personal.fire.expense, 1000 + 2 * 50);
    EXPECT_EQ(personal.net, 2000 - 600 - 50);
    // Moves every entry into book 3 and sums again; the old sums still belong to the personal
    // book. The same subscriptions must now leave both figures alone: 1000 spent, and 2000 − 600 =
    // 1400 net.
    for (FinEntry &e : s.entries)
        e.profileId = 3;
    summed(s);
    s.profiles = {FinProfile{3, QStringLiteral("Shop"), 0, 0}};
    const FinView shop = deriveFinView(s, 3, QDate(2026, 5, 1), {}, kNow);
    EXPECT_EQ(shop.fire.expense, 1000);
    EXPECT_EQ(shop.net, 1400);
}

TEST(FinFigures, BudgetRowsColoursAndOrder)
{
    FinSnapshot s;
    // "Food " loses its trailing space and counts as "Food", while "food" stays a category of its
    // own. An entry without a category goes to "Other". The income and the April expense share the
    // name and must not be added.
    s.entries = {entry(fin::kExpense, at(2026, 5, 2), 120, QStringLiteral("Food ")),
                 entry(fin::kExpense, at(2026, 5, 3), 30, QStringLiteral("food")),
                 entry(fin::kExpense, at(2026, 5, 4), 7),
                 entry(fin::kIncome, at(2026, 5, 4), 70, QStringLiteral("Food")),
                 entry(fin::kExpense, at(2026, 4, 4), 70, QStringLiteral("Food"))};
    summed(s);
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    EXPECT_EQ(v.spendByCategory.value(QStringLiteral("Food")), 120);
    EXPECT_EQ(v.spendByCategory.value(QStringLiteral("food")), 30);
    EXPECT_EQ(v.spendByCategory.value(QStringLiteral("Other")), 7);
    // Food is at 120 % and comes first. The other two have no spending, and between them "Zoo"
    // precedes "apple" because capitals sort before small letters.
    const QList<FinBudgetRow> rows = finBudgetRows(
        {{QStringLiteral("apple"), 10}, {QStringLiteral("Zoo"), 10}, {QStringLiteral("Food"), 100}}, v.spendByCategory);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].category, QStringLiteral("Food"));
    EXPECT_EQ(rows[1].category, QStringLiteral("Zoo"));
    EXPECT_EQ(rows[2].category, QStringLiteral("apple"));
    EXPECT_DOUBLE_EQ(rows[0].ratio, 1.2);
    // Pins both edges: 0.85 itself is still ok, and exactly 1.0 is only warn. Red begins above the
    // cap, not at it.
    for (auto [ratio, tone] :
         {std::pair{1.2, VColor::err}, {0.86, VColor::warn}, {0.85, VColor::ok}, {1.0, VColor::warn}})
        EXPECT_EQ(finBudgetColor(ratio), tone) << ratio;
}

// ---- sums to the cent ----

struct NetCase {
    const char *name;
    std::vector<double> incomes, expenses;
    const char *net; // as the Net tile shows it
    bool ok;         // ok colour (0 or above), else err
};
// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const NetCase &c, std::ostream *os) { *os << c.name; }
class NetInCents : public ::testing::TestWithParam<NetCase> {};
TEST_P(NetInCents, TheNetTileShowsTheSumToTheCent)
{
    // The expected texts carry a euro sign, so a currency left over from an earlier test must not
    // reach them.
    Money::_reset();
    FinSnapshot s;
    for (double a : GetParam().incomes)
        s.entries << entry(fin::kIncome, at(2026, 5, 2), a);
    for (double a : GetParam().expenses)
        s.entries << entry(fin::kExpense, at(2026, 5, 3), a);
    summed(s);
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    // The wide row and the compact strip show the same net through different widgets, so both are
    // checked. Only the wide row has a tile named finStatNet, which is how the branch below tells
    // them apart.
    for (auto *row : {buildFinStatsRow(s, v, {}), buildFinCompactStats(s, v, {})}) {
        // The builders return a widget without a parent, so the loop has to own and delete it.
        std::unique_ptr<QWidget> owner(row);
        if (auto *tile = row->findChild<FinStatTile *>(QStringLiteral("finStatNet"))) {
            EXPECT_EQ(tile->value(), QString::fromUtf8(GetParam().net));
            EXPECT_EQ(tile->color(), GetParam().ok ? Vexo::ok : Vexo::err);
        } else {
            MoneyText *net = nullptr;
            // The strip has no tile to look up by object name; its item is found by the accessible
            // name "Net" and the amount is the MoneyText inside it.
            for (QWidget *item : row->findChildren<QWidget *>())
                if (item->accessibleName() == QLatin1String("Net"))
                    net = item->findChild<MoneyText *>();
            ASSERT_TRUE(net);
            EXPECT_EQ(net->text(), QString::fromUtf8(GetParam().net));
        }
    }
}
// The first three cases come to exactly zero in cents, which must show without a minus and in the
// ok colour. The last two are off by one cent each way, so rounding that hides a real difference
// fails as well.
INSTANTIATE_TEST_SUITE_P(Cases, NetInCents,
                         ::testing::Values(NetCase{"IncomeTenthsCancel", {0.10, 0.20}, {0.30}, "\u20AC0.00", true},
                                           // 0.30 − (0.10 + 0.20) is −5.6e-17 in binary: once shown as a red "−€0.00".
                                           NetCase{"ExpenseTenthsCancel", {0.30}, {0.10, 0.20}, "\u20AC0.00", true},
                                           NetCase{"ThreeTermsCancel", {10.00}, {0.30, 9.15, 0.55}, "\u20AC0.00", true},
                                           NetCase{"OneCentShort", {100.00}, {100.01}, "\u2212\u20AC0.01", false},
                                           NetCase{"OneCentOver", {0.1, 0.2}, {0.29}, "\u20AC0.01", true}),
                         vexo::test::caseName);

struct BudgetCase {
    const char *name;
    double cap;
    std::vector<double> spent;
    double ratio;
    VColor tone;
};
void PrintTo(const BudgetCase &c, std::ostream *os) { *os << c.name; }
class BudgetInCents : public ::testing::TestWithParam<BudgetCase> {};
TEST_P(BudgetInCents, SpendingTheCapIsAtOneHundredPercent)
{
    FinSnapshot s;
    for (double a : GetParam().spent)
        s.entries << entry(fin::kExpense, at(2026, 5, 2), a, QStringLiteral("Food"));
    summed(s);
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    const QList<FinBudgetRow> rows = finBudgetRows({{QStringLiteral("Food"), GetParam().cap}}, v.spendByCategory);
    ASSERT_EQ(rows.size(), 1);
    // Compared exactly on purpose: the colour changes just above 1.0, so a ratio of
    // 1.0000000000000002 would paint a budget that is only just used up in red.
    EXPECT_EQ(rows[0].ratio, GetParam().ratio);
    EXPECT_EQ(finBudgetColor(rows[0].ratio), GetParam().tone);
}
// In the last case 0.30 + 9.15 + 0.56 is 10.01 against a cap of 10, a ratio of 1.001: one cent
// over is enough for red.
INSTANTIATE_TEST_SUITE_P(
    Cases, BudgetInCents,
    ::testing::Values(BudgetCase{"TwoEntriesToTheCap", 300.00, {100.10, 199.90}, 1.0, VColor::warn},
                      // 0.30 + 9.15 + 0.55 is 10.000000000000002 in binary.
                      BudgetCase{"ThreeEntriesToTheCap", 10.00, {0.30, 9.15, 0.55}, 1.0, VColor::warn},
                      BudgetCase{"TenthsToTheCap", 0.30, {0.10, 0.20}, 1.0, VColor::warn},
                      BudgetCase{"OneCentOver", 10.00, {0.30, 9.15, 0.56}, 1.001, VColor::err}),
    vexo::test::caseName);

TEST(FinFigures, TrendAndTwelveMonthSumsAreWholeCents)
{
    FinSnapshot s;
    s.savings = 0.9;
    // Adds up to 10.00 in cents and to slightly more in doubles. Against an income of 10 the rate
    // has to be exactly 0 and not a tiny negative number that could print as "-0%".
    for (double a : {0.30, 9.15, 0.55})
        s.entries << entry(fin::kExpense, at(2026, 5, 2), a);
    s.entries << entry(fin::kIncome, at(2026, 5, 2), 10);
    summed(s);
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    EXPECT_EQ(v.trend.last().expense, 10.0);
    EXPECT_EQ(v.fire.expense, 10.0);
    EXPECT_EQ(*v.fire.savingsRate(), 0.0);
    EXPECT_EQ(finRateText(v.fire), QStringLiteral("0%"));
    // 0.9 of savings at 10 a month is 0.09 months, which rounds to 0.1.
    EXPECT_EQ(finRunwayText(v.fire), QStringLiteral("0.1 mo"));
}

TEST(FinFigures, TooltipsThatHoldAmountsHideThem)
{
    const FinView v = deriveFinView(twoMonths(6000), std::nullopt, QDate(2026, 5, 1), {}, kNow);
    EXPECT_TRUE(finRateTooltip(v.fire, false).startsWith(QStringLiteral("Of the ")));
    EXPECT_TRUE(finRunwayTooltip(v.fire, false).startsWith(QStringLiteral("Your ")));
    // With amounts hidden, the whole tooltip is replaced; a text with only the numbers cut out
    // would not pass.
    EXPECT_EQ(finRateTooltip(v.fire, true), kFinAmountsHiddenTip);
    EXPECT_EQ(finRunwayTooltip(v.fire, true), kFinAmountsHiddenTip);
    EXPECT_EQ(finHouseTooltip(250, 100, 300, true), kFinAmountsHiddenTip);
    EXPECT_EQ(kFinAmountsHiddenTip, QStringLiteral("Amounts hidden \u2014 click the eye to show them"));
    // Without an amount to hide, the hint stays.
    EXPECT_EQ(finRateTooltip(FireStats{}, true), QStringLiteral("Log income and expenses to see what share you keep"));
}

TEST(FinFigures, TrendRunsToTodayAndLeavesInvestmentsOut)
{
    FinSnapshot s;
    s.entries = {entry(fin::kInvestment, at(2026, 5, 2), 500), entry(fin::kInvestment, at(2026, 1, 2), 50)};
    summed(s);
    // The month being viewed is January 2024, yet the trend must still end in the current month,
    // May 2026, and start in June 2025.
    const FinView v = deriveFinView(s, std::nullopt, QDate(2024, 1, 1), {}, kNow);
    ASSERT_EQ(v.trend.size(), 12);
    EXPECT_EQ(v.trend.first().label, QStringLiteral("Jun"));
    EXPECT_EQ(v.trend.last().label, QStringLiteral("May"));
    // Investments are neither income nor expense, so all twelve months are zero and the box shows
    // its hint instead of creating bars.
    FinTrendBox box(v.trend);
    EXPECT_EQ(box.bars(), nullptr);
    EXPECT_EQ(box.emptyText(), QStringLiteral("Add entries and the trend fills in."));
    // Lands in the oldest month of the window. The largest value is now 0.5, and the scale still
    // has a top of 1.
    s.entries << entry(fin::kExpense, at(2025, 6, 30), 0.5);
    summed(s);
    const FinView w = deriveFinView(s, std::nullopt, QDate(2024, 1, 1), {}, kNow);
    EXPECT_EQ(w.trend.first().expense, 0.5);
    EXPECT_EQ(FinTrendBars::scaleTop(w.trend), 1);
}

TEST(FinFigures, SparkPointsAndWhichSeriesTheNetWorthBoxDraws)
{
    // Equal values have no range to scale by, so the points lie on the bottom edge; y grows
    // downwards, which makes 26 the bottom and 0 the top.
    const auto flat = FinSpark::points({3, 3, 3}, QSizeF(70, 26));
    ASSERT_EQ(flat.size(), 3);
    for (const QPointF &p : flat)
        EXPECT_EQ(p.y(), 26);
    // One value makes no line, so no points come back.
    EXPECT_TRUE(FinSpark::points({1}, QSizeF(70, 26)).isEmpty());
    const auto up = FinSpark::points({0, 10}, QSizeF(70, 26));
    EXPECT_EQ(up[1], QPointF(70, 0));

    FinSnapshot s;
    // Three net worth points are too few here, so the five savings points are drawn. With a
    // fourth, net worth is used although the savings series is still longer.
    s.netWorthSeries = {1, 2, 3};
    s.savingsSeries = {1, 2, 3, 4, 5};
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    std::unique_ptr<QWidget> row(buildFinStatsRow(s, v, {}));
    auto *spark = row->findChild<FinSpark *>(QStringLiteral("finNetWorthSpark"));
    ASSERT_TRUE(spark);
    EXPECT_EQ(spark->toolTip(), QStringLiteral("Savings over time"));
    s.netWorthSeries << 4;
    // The view is not derived again, as the row takes the series from the snapshot. Replacing the
    // row deletes the old spark, so the pointer has to be looked up anew.
    row.reset(buildFinStatsRow(s, v, {}));
    spark = row->findChild<FinSpark *>(QStringLiteral("finNetWorthSpark"));
    EXPECT_EQ(spark->toolTip(), QStringLiteral("Net worth over time"));
    EXPECT_EQ(spark->values().size(), 4);
}

TEST(FinFigures, HouseTileAndABusinessShowsFourTiles)
{
    FinSnapshot s;
    s.houseWorth = 300;
    s.houseBought = 250;
    s.housePaid = 100;
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    std::unique_ptr<QWidget> row(buildFinStatsRow(s, v, {}));
    auto *house = row->findChild<FinStatTile *>(QStringLiteral("finStatHouse"));
    ASSERT_TRUE(house);
    // The value rose from 250 to 300, a gain of 50; with the 100 paid off that makes an equity of
    // 150. With no savings and no debt the net worth further down is the same 150.
    EXPECT_EQ(house->label(), QStringLiteral("House worth \u00B7 equity ") + Money::fmt(150, 2));
    EXPECT_TRUE(house->toolTip().endsWith(QStringLiteral("value gain ") + Money::fmt(50, 2)));
    EXPECT_EQ(finNetWorth(s), 150);
    s.profiles = {FinProfile{3, QStringLiteral("Shop"), 0, 0}};
    const FinView shop = deriveFinView(s, 3, QDate(2026, 5, 1), {}, kNow);
    // A business book leaves out the tiles that belong to the person, the house among them,
    // although the snapshot still holds those values.
    row.reset(buildFinStatsRow(s, shop, {}));
    QStringList labels;
    for (FinStatTile *t : row->findChildren<FinStatTile *>())
        labels << t->label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Income"), QStringLiteral("Expenses"), QStringLiteral("Invested"),
                                   QStringLiteral("Net")}));
    std::unique_ptr<QWidget> strip(buildFinCompactStats(s, shop, {}));
    EXPECT_EQ(strip->findChildren<MoneyText *>(QStringLiteral("finMiniValue")).size(), 4);
}

TEST(FinFigures, StripLeavesOutSaveRateWithoutIncome)
{
    FinSnapshot s;
    s.entries = {entry(fin::kExpense, at(2026, 5, 2), 10)};
    summed(s);
    s.totalDebt = 5;
    const FinView v = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), {}, kNow);
    std::unique_ptr<QWidget> strip(buildFinCompactStats(s, v, {}));
    // Items are recognised by their accessible names; widgets without one are only layout or text
    // parts.
    QStringList names;
    for (QWidget *w : strip->findChildren<QWidget *>())
        if (!w->accessibleName().isEmpty())
            names << w->accessibleName();
    // No income means no rate, so the strip drops the item instead of showing a dash. The runway
    // needs spending only and stays, and the debt of 5 brings in its own item.
    EXPECT_FALSE(names.contains(QStringLiteral("Save rate")));
    EXPECT_TRUE(names.contains(QStringLiteral("Runway")));
    EXPECT_TRUE(names.contains(QStringLiteral("Debt")));
}

TEST(FinFigures, StoredNumbersAndFieldTexts)
{
    // The stored form is the shortest text that reads back as the same double, always with a
    // decimal part: 12500 becomes "12500.0", and the sum of 0.1 and 0.2 keeps all its digits.
    EXPECT_EQ(finShortestText(12500), QStringLiteral("12500.0"));
    EXPECT_EQ(finShortestText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(finShortestText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(moneyFieldText(250.6, 0), QStringLiteral("250.6"));
    EXPECT_EQ(moneyFieldText(251, 0), QStringLiteral("251"));
    // Two decimals would round 9.999 to 10.00, and saving the untouched field would then change
    // the value; more decimals are shown instead.
    EXPECT_EQ(moneyFieldText(9.999, 2), QStringLiteral("9.9990"));
    // The caps keep the order they are given in, here "Fo\"od" before "A", and the quote in a name
    // is escaped so that the text stays valid JSON.
    EXPECT_EQ(finBudgetsJson({{QStringLiteral("Fo\"od"), 300}, {QStringLiteral("A"), 12.5}}),
              QStringLiteral("{\"Fo\\\"od\":300.0,\"A\":12.5}"));
    EXPECT_EQ(budgetsOf(finBudgetsJson({{QStringLiteral("Food"), 300}})).value(QStringLiteral("Food")), 300);
}

// Each dialog gets a parent of a real size and the clock stands at kNow. The parent is deleted
// before the base class tears down, and by then the dialogs the tests made on the stack are
// already gone.
class FinDialogs : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(kNow);
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(900, 700);
    }
    void TearDown() override
    {
        m_parent.reset();
        ScreenTest::TearDown();
    }
    template <settings::Handle H>
    QString setting(const H &h)
    {
        return test::storedText(h).value_or(QStringLiteral("<none>"));
    }
    std::unique_ptr<QWidget> m_parent;
};

TEST_F(FinDialogs, SavingsLogsChangesOnlyAndKeepsSixty)
{
    {
        FinSavingsDialog d(m_parent.get(), 0, fin::kSavingsLog.decode(std::nullopt));
        // A balance of 0 leaves the field empty, and without logged points no history is built.
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("savingsAmount"))->text(), QString());
        EXPECT_EQ(d.findChild<QWidget *>(QStringLiteral("finSavingsHistory")), nullptr);
        // The text starts with a proper number, but the rest makes it unreadable. It must be
        // refused whole, not cut down to 12500.
        d.findChild<QLineEdit *>(QStringLiteral("savingsAmount"))->setText(QStringLiteral("12.500,00 or so"));
        blockOn(d.save());
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("editorError"))->text(),
                  QStringLiteral("Not a number: 12.500,00 or so"));
        EXPECT_EQ(setting(fin::kSavings), QStringLiteral("<none>"));
        d.findChild<QLineEdit *>(QStringLiteral("savingsAmount"))->setText(QStringLiteral(" 12.500,00 "));
        blockOn(d.save());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Outer spaces are dropped, the dot groups and the comma marks decimals. What is stored is the
    // plain form, not the typed text.
    EXPECT_EQ(setting(fin::kSavings), QStringLiteral("12500.0"));
    EXPECT_EQ(QJsonDocument::fromJson(setting(fin::kSavingsLog).toUtf8()).array().size(), 1);
    {
        // As the balance is shown ("€12.500" in a currency that groups with dots): a thousands mark.
        FinSavingsDialog d(m_parent.get(), 12500, setting(fin::kSavingsLog));
        d.findChild<QLineEdit *>(QStringLiteral("savingsAmount"))->setText(QStringLiteral("12.500"));
        blockOn(d.save());
    }
    EXPECT_EQ(setting(fin::kSavings), QStringLiteral("12500.0"));
    EXPECT_EQ(QJsonDocument::fromJson(setting(fin::kSavingsLog).toUtf8()).array().size(), 1); // unchanged
    {
        FinSavingsDialog d(m_parent.get(), 12500, setting(fin::kSavingsLog));
        // The field shows the balance with two decimals, and reading that back gives 12500 again,
        // so this untouched save logs nothing either.
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("savingsAmount"))->text(), QStringLiteral("12500.00"));
        EXPECT_TRUE(d.findChild<QWidget *>(QStringLiteral("finSavingsHistory")));
        blockOn(d.save()); // unchanged
    }
    EXPECT_EQ(QJsonDocument::fromJson(setting(fin::kSavingsLog).toUtf8()).array().size(), 1);
    QJsonArray full;
    // Sixty points with the values 0 to 59 fill the log to its cap. The new 1000.5 is the 61st, so
    // 0 falls out and 1 becomes the first.
    for (int i = 0; i < 60; ++i)
        appendFinLog(full, kNow, i, kSavingsLogCap);
    {
        FinSavingsDialog d(m_parent.get(), 59, QString::fromUtf8(QJsonDocument(full).toJson()));
        d.findChild<QLineEdit *>(QStringLiteral("savingsAmount"))->setText(QStringLiteral("1000,5"));
        blockOn(d.save());
    }
    const QJsonArray log = QJsonDocument::fromJson(setting(fin::kSavingsLog).toUtf8()).array();
    ASSERT_EQ(log.size(), 60);
    EXPECT_EQ(log.first().toObject().value(QStringLiteral("v")).toDouble(), 1);
    EXPECT_EQ(log.last().toObject().value(QStringLiteral("v")).toDouble(), 1000.5);
    EXPECT_EQ(setting(fin::kSavings), QStringLiteral("1000.5"));
}

TEST_F(FinDialogs, HouseKeepsAFractionalWorth)
{
    {
        // The 0 for the price shows as an empty field, and saving that empty field stores "0.0".
        // The worth keeps its .6; rounding it to 251 for display would change it on an untouched
        // save.
        FinHouseDialog d(m_parent.get(), 0, 0, 250.6);
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("boughtEdit"))->text(), QString());
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("worthEdit"))->text(), QStringLiteral("250.6"));
        blockOn(d.save());
    }
    EXPECT_EQ(setting(fin::kHouseWorth), QStringLiteral("250.6"));
    EXPECT_EQ(setting(fin::kHouseBought), QStringLiteral("0.0"));
    FinHouseDialog d(m_parent.get(), 0, 0, 250.6);
    // One unreadable field stops the save, and the dialog does not close as accepted.
    d.findChild<QLineEdit *>(QStringLiteral("paidEdit"))->setText(QStringLiteral("abc"));
    blockOn(d.save());
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("editorError"))->text(), QStringLiteral("Not a number: abc"));
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(FinDialogs, BudgetsStoreCapsInListOrder)
{
    {
        // Food has a cap and is also in the list of categories, but must appear once. The names
        // come out sorted, whatever order they arrive in.
        FinBudgetsDialog d(m_parent.get(), {{QStringLiteral("Food"), 12.5}},
                           {QStringLiteral("Rent"), QStringLiteral("Food"), QStringLiteral("Bar")});
        EXPECT_EQ(d.categories(), (QStringList{QStringLiteral("Bar"), QStringLiteral("Food"), QStringLiteral("Rent")}));
        EXPECT_EQ(d.capEdit(QStringLiteral("Food"))->text(), QStringLiteral("12.5"));
        d.findChild<QLineEdit *>(QStringLiteral("addEdit"))->setText(QStringLiteral(" Zoo "));
        // Return adds the typed category, trimmed, and empties the field for the next one.
        QTest::keyClick(d.findChild<QLineEdit *>(QStringLiteral("addEdit")), Qt::Key_Return);
        EXPECT_EQ(d.categories().last(), QStringLiteral("Zoo"));
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("addEdit"))->text(), QString());
        // One bad cap holds back the whole save: nothing is written, not even the valid 12.5 for
        // Food.
        d.capEdit(QStringLiteral("Rent"))->setText(QStringLiteral("abc"));
        blockOn(d.save());
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("editorError"))->text(), QStringLiteral("Not a number: abc"));
        EXPECT_EQ(setting(fin::kBudgets), QStringLiteral("<none>"));
        d.capEdit(QStringLiteral("Rent"))->setText(QStringLiteral("300"));
        d.capEdit(QStringLiteral("Zoo"))->setText(QStringLiteral("1,5"));
        d.capEdit(QStringLiteral("Food"))->clear(); // removes that budget
        blockOn(d.save());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Only categories with a cap are written, in the order of the dialog's list: Bar never had one
    // and Food was cleared.
    EXPECT_EQ(setting(fin::kBudgets), QStringLiteral("{\"Rent\":300.0,\"Zoo\":1.5}"));
}

} // namespace
