// Pictures of the finance figures, budgets, trend, the Debts tab and their dialogs for a person
// to look at, wide and narrow in both palettes. Written only when VEXO_SHOTS_DIR names a folder.
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "ui/finances/budgets_dialog.h"
#include "ui/finances/debt_editor.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/finances_screen.h"
#include "ui/finances/savings_dialog.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"

#include <QDir>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

using namespace vexo;

namespace {

// Fills a test store with made-up finances, opens the real Finances screen on it and saves what it
// draws as PNG files. Nothing compares the pictures; a test fails by itself only when the screen
// does not apply its first load in time. Each test stores its data first, then shows the screen,
// waits for that load and calls shoot(), which leaves the screen dark and wide again for the next
// picture. The clock is fixed in mid-May 2026, so the entries keep their place relative to
// "today".
class FigureShots : public test::ShotsTest {
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        // A skip inside the base SetUp() only returns from that function, so the rest of this one
        // would still run without the check.
        if (!IsSkipped())
            fixClock(QDateTime(QDate(2026, 5, 14), QTime(12, 0)));
    }
    void entry(const char *title, const QString &kind, QDate day, double amount, const char *category = "")
    {
        FinEntry e;
        e.title = QString::fromUtf8(title);
        e.kind = kind;
        // Noon keeps the entry well inside its day.
        e.date = day.startOfDay().addSecs(12 * 3600);
        e.amount = amount;
        e.category = QString::fromUtf8(category);
        blockOn(ops::saveFinEntry(store(), e));
    }
    void shoot(FinancesScreen &s, const QString &name)
    {
        // Two palettes times two widths make four files per name, such as figures_wide_dark.png
        // and figures_narrow_light.png.
        for (bool light : {false, true}) {
            switchPalette(light);
            for (int w : {1280, 420}) {
                s.resize(w, 900);
                // Lets the event loop run so that layout and repainting finish before the grab.
                QTest::qWait(250);
                s.grab().save(dir + QStringLiteral("/%1_%2_%3.png")
                                        .arg(name, w > 640 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                                             light ? QStringLiteral("light") : QStringLiteral("dark")));
            }
        }
        // Puts back the dark palette and the wide size, which the dialogs and single grabs after a
        // shoot() count on.
        switchPalette(false);
        s.resize(1280, 900);
        QTest::qWait(150);
    }
    // A reference, not a copy: it is bound when the fixture is constructed, so it also shows a
    // value that m_dir gets later, in SetUp().
    const QString &dir = m_dir;
};

TEST_F(FigureShots, StatsDebtsAndDialogs)
{
    // Covers June 2025 to May 2026. The amounts vary so that the bars differ: salary goes from
    // 3200 in May 2026 up to 3640 in the oldest month, groceries cycle through 300, 360, 420 and
    // 480, and the holiday falls in every third month, May 2026 included.
    for (int m = 0; m < 12; ++m) {
        // Counting back from the 1st avoids the clamping addMonths() does for days a shorter month
        // lacks.
        const QDate month = QDate(2026, 5, 1).addMonths(-m);
        entry("Salary", fin::kIncome, month.addDays(1), 3200 + m * 40);
        entry("Rent", fin::kExpense, month.addDays(2), 1200, "Housing");
        entry("Groceries", fin::kExpense, month.addDays(5), 300 + (m % 4) * 60, "Food");
        if (m % 3 == 0)
            entry("Holiday", fin::kExpense, month.addDays(9), 900, "Travel");
    }
    entry("ETF", fin::kInvestment, QDate(2026, 5, 6), 500);
    entry("Dinner out with a very long description", fin::kExpense, QDate(2026, 5, 8), 96.5, "Food");
    Subscription s;
    s.name = QStringLiteral("Netflix");
    s.price = 15.99;
    s.startDate = QDate(2025, 1, 1).startOfDay();
    blockOn(ops::saveSubscription(store(), s));
    test::storeText(fin::kSavings, QStringLiteral("14250.0"));
    QJsonArray log;
    // The values climb by 850 a step, except that the fifth is 1500 lower: 11550 is followed by
    // 10900, so the line has a dip to draw.
    for (int i = 0; i < 7; ++i)
        appendFinLog(log, QDateTime(QDate(2025, 11 + i / 2, 1 + i * 3), QTime(9, 0)), 9000 + i * 850 - (i == 4) * 1500,
                     60);
    test::storeText(fin::kSavingsLog, QString::fromUtf8(QJsonDocument(log).toJson()));
    test::storeText(fin::kHouseBought, QStringLiteral("280000.0"));
    test::storeText(fin::kHousePaid, QStringLiteral("64000.0"));
    test::storeText(fin::kHouseWorth, QStringLiteral("335000.0"));
    // Picked against the May spending to show different bars: Food 396.50 of 400, Travel 900 of
    // 500 and so over its cap, Housing 1200 of 1250, and "fun" with nothing spent.
    test::storeText(fin::kBudgets, QStringLiteral("{\"Food\":400.0,\"Travel\":500.0,\"Housing\":1250.0,"
                                                  "\"fun\":80.0}"));
    DebtItem loan;
    loan.name = QStringLiteral("DUO student loan");
    loan.kind = QStringLiteral("Student loan");
    loan.original = 24000;
    loan.remaining = 17850;
    loan.rate = 2.56;
    loan.monthlyPayment = 210;
    // Five falling values give this card a spark, the last one equal to what remains. The other
    // two debts have no log and so no spark.
    for (double v : {24000.0, 22100.0, 20400.0, 19000.0, 17850.0})
        appendFinLog(loan.log, QDateTime(QDate(2025, 1, 1), QTime(9, 0)), v, kDebtLogCap);
    // The id is kept because the same record opens in the debt editor further down, as a stored
    // debt and not a new one.
    loan.id = blockOn(ops::saveDebt(store(), loan));
    DebtItem card;
    card.name = QStringLiteral("Credit card");
    card.kind = QStringLiteral("Credit card");
    card.original = 3000;
    card.remaining = 2900;
    // 24 % a year on 2900 is 58 a month, more than the payment of 50, so this card shows the
    // interest warning.
    card.rate = 24;
    card.monthlyPayment = 50;
    blockOn(ops::saveDebt(store(), card));
    DebtItem car;
    car.name = QStringLiteral("Car");
    car.kind = QStringLiteral("Car");
    car.original = 8000;
    // Nothing left to pay: the finished card with its full bar.
    car.remaining = 0;
    car.monthlyPayment = 250;
    blockOn(ops::saveDebt(store(), car));

    FinancesScreen screen;
    screen.resize(1280, 900);
    screen.show();
    // The first load runs in the background; a grab before it is applied would show a screen
    // without figures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.applied() > 0; }, 20000));
    QTest::qWait(400);
    shoot(screen, QStringLiteral("figures"));
    screen.setTab(QStringLiteral("debts"));
    shoot(screen, QStringLiteral("debts"));
    screen.setTab(QStringLiteral("flow"));
    QTest::qWait(100);
    {
        // show() and not exec(), which would block the test in its own event loop. The block
        // closes the dialog before the next one opens.
        FinSavingsDialog d(&screen, 14250, QString::fromUtf8(QJsonDocument(log).toJson()));
        d.show();
        QTest::qWait(250);
        d.grab().save(dir + QStringLiteral("/dialog_savings.png"));
    }
    {
        FinBudgetsDialog d(&screen, {{QStringLiteral("Food"), 400}},
                           {QStringLiteral("Housing"), QStringLiteral("Food")});
        d.show();
        QTest::qWait(250);
        d.grab().save(dir + QStringLiteral("/dialog_budgets.png"));
    }
    {
        FinDebtEditor d(&screen, loan);
        d.show();
        QTest::qWait(250);
        d.grab().save(dir + QStringLiteral("/dialog_debt.png"));
    }
    // A fresh book: empty trend and an empty Debts tab.
    test::storeText(fin::kBudgets, QStringLiteral("{}"));
    FinProfile shop;
    shop.name = QStringLiteral("Shop");
    shop.id = blockOn(ops::saveFinProfile(store(), shop));
    // Gives the running screen time to take in the stored profile before it is selected.
    QTest::qWait(300);
    screen.selectProfile(shop.id);
    QTest::qWait(300);
    screen.grab().save(dir + QStringLiteral("/figures_business.png"));
    QTest::qWait(100);
}

// Amounts far longer than the usual ones, and a month whose entries net to exactly zero: every
// amount must show whole, the zero net as "€0.00".
TEST_F(FigureShots, LongAmountsAndAZeroNet)
{
    // The incomes end in .34, .10 and .20 and add up to the expense's .64, so the net is zero only
    // if the sum is made in cents; tenths such as 0.10 and 0.20 have no exact binary form.
    entry("Inheritance", fin::kIncome, QDate(2026, 5, 2), 123456789012.34);
    entry("Coffee", fin::kIncome, QDate(2026, 5, 3), 0.10);
    entry("Tea", fin::kIncome, QDate(2026, 5, 3), 0.20);
    entry("Everything", fin::kExpense, QDate(2026, 5, 4), 123456789012.64, "Life");
    test::storeText(fin::kSavings, QStringLiteral("987654321.99"));
    // The cap equals the spending, so the budget row has to fit the same long amount twice.
    test::storeText(fin::kBudgets, QStringLiteral("{\"Life\":123456789012.64}"));
    FinancesScreen screen;
    screen.resize(1280, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.applied() > 0; }, 20000));
    QTest::qWait(400);
    shoot(screen, QStringLiteral("long_amounts"));
}

// The figures with the taka chosen: every amount's digits in the app's font after the sign.
TEST_F(FigureShots, TakaFigures)
{
    // The currency is shared by the whole process. The guard is made before the currency changes,
    // so it also resets it when the ASSERT below leaves early, and being declared first it runs
    // after the screen is destroyed.
    const auto reset = qScopeGuard([] { Money::_reset(); });
    blockOn(Money::set(Money::byCode(QStringLiteral("BDT"))));
    entry("Salary", fin::kIncome, QDate(2026, 5, 2), 125000);
    entry("Rent", fin::kExpense, QDate(2026, 5, 3), 32500.5, "Housing");
    entry("Sanchayapatra", fin::kInvestment, QDate(2026, 5, 6), 12500);
    test::storeText(fin::kSavings, QStringLiteral("1234.5"));
    FinancesScreen screen;
    screen.resize(1280, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.applied() > 0; }, 20000));
    QTest::qWait(400);
    shoot(screen, QStringLiteral("taka"));
}

} // namespace
