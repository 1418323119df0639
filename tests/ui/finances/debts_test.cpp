// The Debts tab: totals, cards with progress and payoff month, and the debt editor's log.
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "ui/finances/debt_editor.h"
#include "ui/finances/debts_tab.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/finances_screen.h"
#include "ui/finances/stat_tile.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vexo;

namespace {

// Checks how a debt is shown and edited. Plain debt records go straight into a card or the tab and
// their texts, colours and figures are read back, while the editor tests work through the test
// store: a dialog saves, and the stored debt is read again to see what changed. All of it hangs on
// one fixed day, because the payoff month is counted from it; the card and the tab get that day as
// an argument, the editor through the fixed clock.
const QDate kToday(2026, 5, 14);

DebtItem debt(double original, double remaining, double rate, double payment)
{
    DebtItem d;
    d.name = QStringLiteral("Loan");
    d.kind = QStringLiteral("Car");
    d.original = original;
    d.remaining = remaining;
    d.rate = rate;
    d.monthlyPayment = payment;
    return d;
}

// okBar picks between the two bar colours tested: ok when true, purple when false.
struct CardCase {
    DebtItem d;
    QStringList facts;
    bool okBar;
};
class DebtCards : public ::testing::TestWithParam<int> {};
TEST_P(DebtCards, FactsAndBar)
{
    // Case 1: 950 of 2000 is 47.5 %, shown as 48 %, and 1050 at 100 a month takes 11 payments, so
    // May 2026 becomes April 2027. Case 2: 12 % a year on 10000 is 100 a month, which is the whole
    // payment, so the debt never shrinks. Case 3: nothing is left, so the payoff month is the
    // current one, and a payment of 0 gives no "/mo" text. Case 4: with nothing borrowed the
    // percentage is 0 instead of a division by zero, and no payoff month is given.
    const QList<CardCase> cases{
        {debt(2000, 1050, 0, 100),
         {QStringLiteral("48% paid off (") + Money::fmt(950, 2) + QStringLiteral(" of ") + Money::fmt(2000, 2) + ")",
          Money::fmt(100, 2) + QStringLiteral("/mo"), QStringLiteral("free ~Apr 2027")},
         false},
        {debt(10000, 10000, 12, 100),
         {QStringLiteral("0% paid off (") + Money::fmt(0, 2) + QStringLiteral(" of ") + Money::fmt(10000, 2) + ")",
          Money::fmt(100, 2) + QStringLiteral("/mo"), QStringLiteral("payment doesn't cover interest!")},
         false},
        {debt(500, 0, 0, 0),
         {QStringLiteral("100% paid off (") + Money::fmt(500, 2) + QStringLiteral(" of ") + Money::fmt(500, 2) + ")",
          QStringLiteral("free ~May 2026")},
         true},
        {debt(0, 300, 5, 0),
         {QStringLiteral("0% paid off (") + Money::fmt(0, 2) + QStringLiteral(" of ") + Money::fmt(0, 2) + ")"},
         false},
    };
    // The test parameter is only an index, so this list, the name array and the Range below must
    // stay the same length and in the same order.
    const CardCase &c = cases.at(GetParam());
    FinDebtCard card(c.d, kToday);
    EXPECT_EQ(card.facts(), c.facts);
    EXPECT_EQ(card.barColor(), c.okBar ? Vexo::ok : Vexo::purple);
}
// In the order of the cards above.
const char *const kDebtCardNames[] = {"paying_off", "payment_below_interest", "paid_off", "nothing_borrowed"};
INSTANTIATE_TEST_SUITE_P(Cases, DebtCards, ::testing::Range(0, 4),
                         [](const auto &info) { return std::string(kDebtCardNames[info.param]); });

TEST(DebtFigures, RateTextSparkAndTotals)
{
    // A whole rate still gets one decimal, while a second decimal is kept when it is there.
    EXPECT_EQ(finAprText(5), QStringLiteral("5.0% APR"));
    EXPECT_EQ(finAprText(4.25), QStringLiteral("4.25% APR"));
    DebtItem d = debt(1000, 400, 5, 50);
    {
        // The log is still empty here, so the card must not create a spark at all.
        FinDebtCard card(d, kToday);
        EXPECT_EQ(card.aprText(), QStringLiteral("5.0% APR"));
        EXPECT_EQ(card.findChild<FinSpark *>(QStringLiteral("spark")), nullptr);
    }
    // Both points carry the same time and both must be kept: the spark goes by the order of the
    // log, not by distinct times.
    appendFinLog(d.log, QDateTime(kToday, QTime(9, 0)), 500, kDebtLogCap);
    appendFinLog(d.log, QDateTime(kToday, QTime(9, 0)), 400, kDebtLogCap);
    d.log.append(QJsonObject{}); // without "v": counts as 0
    FinDebtCard card(d, kToday);
    // ASSERT and not EXPECT, since the next line follows the pointer.
    ASSERT_TRUE(card.findChild<FinSpark *>(QStringLiteral("spark")));
    EXPECT_EQ(card.findChild<FinSpark *>(QStringLiteral("spark"))->values(), (QList<double>{500, 400, 0}));
    // A rate of 0 gives an empty text, not "0.0% APR".
    DebtItem free = debt(0, 0, 0, 0);
    FinDebtCard none(free, kToday);
    EXPECT_TRUE(none.aprText().isEmpty());

    FinDebtsTab tab;
    tab.setDebts({}, kToday);
    // isHidden() is asked because the tab is never shown: isVisible() would be false for every
    // child, whatever the tab had set.
    EXPECT_FALSE(tab.findChild<QLabel *>(QStringLiteral("debtsEmpty"))->isHidden());
    QStringList values;
    for (FinStatTile *t : tab.totals()->findChildren<FinStatTile *>())
        values << t->label() + "=" + t->value();
    EXPECT_EQ(values, (QStringList{QStringLiteral("Total debt=") + Money::fmt(0, 2),
                                   QStringLiteral("Payments / month=") + Money::fmt(0, 2),
                                   QStringLiteral("Paid off=") + Money::fmt(0, 2)}));
    // The same tab is filled a second time, so the earlier zero totals must give way: 400 + 100
    // owed makes 500 in the first tile.
    tab.setDebts({debt(1000, 400, 5, 50), debt(200, 100, 0, 10)}, kToday);
    EXPECT_TRUE(tab.findChild<QLabel *>(QStringLiteral("debtsEmpty"))->isHidden());
    EXPECT_EQ(tab.cards().size(), 2);
    EXPECT_EQ(tab.totals()->findChildren<FinStatTile *>().first()->value(), Money::fmt(500, 2));
}

// Gives each editor a parent of a real size and a clock fixed at noon on kToday. The tests build
// their editors on the stack, so these are gone before TearDown deletes the parent, which in turn
// goes before the base class tears down its own state.
class DebtEditorTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(QDateTime(kToday, QTime(12, 0)));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(900, 700);
    }
    void TearDown() override
    {
        m_parent.reset();
        ScreenTest::TearDown();
    }
    // Reads the first debt afresh from the store, or a default one when there is none, so a test
    // that uses it should keep a single debt.
    DebtItem stored() { return blockOn(ops::debts(store())).value(0); }
    std::unique_ptr<QWidget> m_parent;
};

TEST_F(DebtEditorTest, AddLogsAndAnUnchangedSaveDoesNot)
{
    {
        FinDebtEditor ed(m_parent.get(), std::nullopt);
        EXPECT_EQ(ed.titleLabel()->text(), QStringLiteral("Add debt"));
        EXPECT_EQ(ed.findChild<QComboBox *>(QStringLiteral("debtKind"))->currentText(), QStringLiteral("Student loan"));
        EXPECT_EQ(ed.findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
        blockOn(ed.save()); // no name: nothing
        EXPECT_TRUE(blockOn(ops::debts(store())).isEmpty());
        ed.findChild<QLineEdit *>(QStringLiteral("debtName"))->setText(QStringLiteral(" DUO "));
        ed.findChild<QLineEdit *>(QStringLiteral("borrowedEdit"))->setText(QStringLiteral("20000"));
        // Mixed marks that fit no number. The save must stop as a whole: the valid name and
        // borrowed amount typed above are not stored either.
        ed.findChild<QLineEdit *>(QStringLiteral("owedEdit"))->setText(QStringLiteral("1.234,5.6"));
        blockOn(ed.save());
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("editorError"))->text(),
                  QStringLiteral("Not a number: 1.234,5.6"));
        EXPECT_TRUE(blockOn(ops::debts(store())).isEmpty());
        ed.findChild<QLineEdit *>(QStringLiteral("owedEdit"))
            ->setText(QStringLiteral("15.000,25")); // the one reading of typed amounts
        ed.findChild<QLineEdit *>(QStringLiteral("rateEdit"))->setText(QStringLiteral("1,5"));
        ed.findChild<QLineEdit *>(QStringLiteral("paymentEdit"))->setText(QStringLiteral("150"));
        ed.findChild<QComboBox *>(QStringLiteral("debtKind"))->setCurrentText(QStringLiteral("Car"));
        blockOn(ed.save());
        EXPECT_EQ(ed.result(), QDialog::Accepted);
    }
    // The typed " DUO " comes back trimmed, and "1,5" is read as 1.5 with the comma as the decimal
    // mark.
    DebtItem d = stored();
    EXPECT_EQ(d.name, QStringLiteral("DUO"));
    EXPECT_EQ(d.kind, QStringLiteral("Car"));
    EXPECT_EQ(d.rate, 1.5);
    EXPECT_EQ(d.remaining, 15000.25);
    // The two refused saves left nothing behind, so only the accepted one has logged its amount.
    ASSERT_EQ(d.log.size(), 1);
    {
        FinDebtEditor ed(m_parent.get(), d);
        EXPECT_EQ(ed.titleLabel()->text(), QStringLiteral("Edit debt"));
        // The fields are filled without grouping and with a dot, and the save below reads these
        // very texts back. If they did not give the same number, an untouched save would count as
        // a change and add to the log.
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("owedEdit"))->text(), QStringLiteral("15000.25"));
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("borrowedEdit"))->text(), QStringLiteral("20000"));
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("rateEdit"))->text(), QStringLiteral("1.5"));
        blockOn(ed.save());
    }
    EXPECT_EQ(stored().log.size(), 1);
    EXPECT_EQ(stored().remaining, 15000.25);
    {
        // The rate's row reads a percentage, never grouped: "1.125" is 1.125 %, not 1125.
        FinDebtEditor ed(m_parent.get(), stored());
        ed.findChild<QLineEdit *>(QStringLiteral("rateEdit"))->setText(QStringLiteral("1.125"));
        blockOn(ed.save());
    }
    EXPECT_EQ(stored().rate, 1.125);
}

TEST_F(DebtEditorTest, TheLogKeepsTheNewest120AndDeleteRemoves)
{
    DebtItem d = debt(1000, 1000, 0, 10);
    // Fills the log exactly to its cap with 1000 down to 881, so the next change has to push one
    // out.
    for (int i = 0; i < 120; ++i)
        appendFinLog(d.log, QDateTime(kToday, QTime(8, 0)), 1000 - i, kDebtLogCap);
    blockOn(ops::saveDebt(store(), d));
    {
        FinDebtEditor ed(m_parent.get(), stored());
        // 500 differs from the stored 1000, so the save logs it as the 121st point; the oldest,
        // 1000, drops out and 999 becomes the first.
        ed.findChild<QLineEdit *>(QStringLiteral("owedEdit"))->setText(QStringLiteral("500"));
        blockOn(ed.save());
    }
    DebtItem after = stored();
    ASSERT_EQ(after.log.size(), 120);
    EXPECT_EQ(after.log.first().toObject().value(QStringLiteral("v")).toDouble(), 999);
    EXPECT_EQ(after.log.last().toObject().value(QStringLiteral("v")).toDouble(), 500);
    // The editor is given the debt as read from the store, so that remove() acts on the stored
    // record.
    FinDebtEditor ed(m_parent.get(), after);
    ASSERT_TRUE(ed.findChild<QPushButton *>(QStringLiteral("delete")));
    blockOn(ed.remove());
    EXPECT_TRUE(blockOn(ops::debts(store())).isEmpty());
}

} // namespace
