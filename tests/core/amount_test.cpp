/*
 * Checks how typed text becomes a number and that text written by the app can be typed back
 * without changing its value. A table of texts is read twice, as money and as a quantity, because
 * the same marks may mean different numbers in each. Whole numbers follow the same grouping but
 * refuse fractions. The last two tests go the other way, from a number through Money::fmtWith or
 * moneyFieldText and back through readAmount, so a change to a format and a change to the reading
 * rules have to fit each other.
 */
#include "core/amount.h"
#include "core/money.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

struct ReadCase {
    const char *name;
    const char *text;
    std::optional<double> money;    // as an amount of money
    std::optional<double> quantity; // as a weight or quantity
};
// GoogleTest finds this function by the type of its argument and prints the text of a failed case;
// otherwise it would dump the bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class AmountReading : public ::testing::TestWithParam<ReadCase> {};
TEST_P(AmountReading, ReadsAsMoneyAndAsAQuantity)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(readAmount(text), GetParam().money);
    EXPECT_EQ(readAmount(text, AmountKind::quantity), GetParam().quantity);
}
constexpr std::nullopt_t no = std::nullopt;
// Some money cases turn on what a group may look like. In "0,125" the first group would be 0, and
// in "1234.567" it would have four digits, so neither is a group and both are refused as money,
// yet read as quantities. "12.3450" has four digits after the mark, so that mark can only be
// decimal. A currency sign is refused in a quantity.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountReading,
    ::testing::Values(
        ReadCase{"CommaDecimal", "12,50", 12.5, 12.5}, ReadCase{"DotDecimal", "12.50", 12.5, 12.5},
        ReadCase{"OneDecimal", "7,5", 7.5, 7.5},
        // Money has at most two decimals: a lone mark before three digits groups thousands.
        ReadCase{"LoneCommaGroups", "1,299", 1299.0, 1.299}, ReadCase{"LoneDotGroups", "1.299", 1299.0, 1.299},
        ReadCase{"SavingsBalance", "12.500", 12500.0, 12.5}, ReadCase{"SignAndLoneGroup", "\u20AC1,299", 1299.0, no},
        ReadCase{"LoneGroupBadFirstGroup", "0,125", no, 0.125},
        ReadCase{"FourDigitsBeforeAGroup", "1234.567", no, 1234.567},
        ReadCase{"FourDecimals", "12.3450", 12.345, 12.345},
        ReadCase{"RepeatedCommaGroups", "1,299,000", 1299000.0, 1299000.0},
        ReadCase{"RepeatedDotGroups", "1.234.567", 1234567.0, 1234567.0},
        ReadCase{"DotGroupsCommaDecimal", "1.234,50", 1234.5, 1234.5},
        ReadCase{"CommaGroupsDotDecimal", "1,234.50", 1234.5, 1234.5},
        ReadCase{"BothMarksThreeDecimals", "1,234.567", 1234.567, 1234.567},
        ReadCase{"BlanksAround", " 7,25 ", 7.25, 7.25}, ReadCase{"BlankGroups", "1 234,50", 1234.5, 1234.5},
        ReadCase{"NoBreakSpaceGroups", "1\u00A0234,50", 1234.5, 1234.5},
        ReadCase{"ApostropheGroups", "1'234.50", 1234.5, 1234.5},
        ReadCase{"ApostropheAndCommaGroups", "1'234,567", no, 1234.567},
        ReadCase{"CurrencySignBefore", "\u20AC 40", 40.0, no}, ReadCase{"CurrencySignAfter", "40 \u20AC", 40.0, no},
        ReadCase{"SymbolOfAnotherCurrency", "1 299,00 K\u010D", 1299.0, no},
        ReadCase{"MinusSignBeforeTheSymbol", "\u2212\u20AC1,234.50", -1234.5, no},
        ReadCase{"Negative", "-3", -3.0, -3.0}, ReadCase{"MinusSign", "\u22123,5", -3.5, -3.5},
        ReadCase{"TwoSigns", "--3", no, no}, ReadCase{"Zero", "0", 0.0, 0.0}, ReadCase{"PlusZero", "+0", 0.0, 0.0},
        ReadCase{"LeadingDecimal", ",5", 0.5, 0.5}, ReadCase{"TrailingDecimal", "12.", 12.0, 12.0},
        ReadCase{"BadGroups", "1,2,3", no, no}, ReadCase{"GroupAfterDecimal", "1.234,5.6", no, no},
        ReadCase{"TwoDecimalPoints", "1,234,5", no, no}, ReadCase{"LettersAfter", "12abc", no, no},
        ReadCase{"Empty", "", no, no}, ReadCase{"Blank", "   ", no, no}, ReadCase{"Exponent", "1e3", no, no},
        ReadCase{"NotANumber", "nan", no, no}, ReadCase{"OnlyMarks", ".,", no, no}),
    vexo::test::caseName);

// A lone mark before three digits groups here too, so "1.200" is 1200, while "3.5" is refused and
// not rounded. Unlike money, a currency sign is not accepted.
TEST(WholeNumber, GroupsThousandsAndRefusesFractions)
{
    EXPECT_EQ(readWholeNumber(QStringLiteral(" 30 ")), 30);
    EXPECT_EQ(readWholeNumber(QStringLiteral("1,200")), 1200);
    EXPECT_EQ(readWholeNumber(QStringLiteral("1.200")), 1200);
    EXPECT_EQ(readWholeNumber(QStringLiteral("-5")), -5);
    EXPECT_EQ(readWholeNumber(QStringLiteral("3.5")), std::nullopt);
    EXPECT_EQ(readWholeNumber(QStringLiteral("12 pages")), std::nullopt);
    EXPECT_EQ(readWholeNumber(QStringLiteral("\u20AC5")), std::nullopt);
    EXPECT_EQ(readWholeNumber(QString()), std::nullopt);
    EXPECT_EQ(notANumber(QStringLiteral(" 12abc ")), QStringLiteral("Not a number: 12abc"));
}

// Every way the app writes an amount of money, typed back, is that amount: each currency's own
// style with its own decimals, whole units and two decimals, and negative amounts.
TEST(AmountReading, EveryFormTheAppShowsReadsBackAsTheAmount)
{
    const double amounts[] = {0, 0.1, 0.5, 5, 12.5, 99.99, 1299, 12500, 1234.56, 1299000, 1234567.89, -1234.5};
    for (const Currency &c : Money::currencies()) {
        for (double a : amounts) {
            // The empty optional stands for the currency's own number of decimals, which value_or
            // below puts into the expected value as well.
            for (std::optional<int> d : {std::optional<int>(), std::optional<int>(0), std::optional<int>(2)}) {
                const QString shown = Money::fmtWith(c, a, d);
                // The expected value is rounded through text to the decimals shown: 1234.56 with
                // none must read back as 1235. Converting that text gives the nearest double, so
                // the comparison can be exact.
                const double want = QString::number(a, 'f', d.value_or(c.decimals)).toDouble();
                EXPECT_EQ(readAmount(shown), want)
                    << c.code.toStdString() << " shows " << a << " as \"" << shown.toStdString() << '"';
            }
        }
    }
}

TEST(MoneyFieldText, ReadsBackAsTheStoredAmount)
{
    EXPECT_EQ(moneyFieldText(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(moneyFieldText(1200), QStringLiteral("1200.00"));
    EXPECT_EQ(moneyFieldText(12.345), QStringLiteral("12.3450")); // "12.345" would be 12345
    // The number of decimals is a minimum and does not round: 250.6 keeps its digit even when none
    // are asked for.
    EXPECT_EQ(moneyFieldText(250.6, 0), QStringLiteral("250.6"));
    // Values that a careless format would lose: 0.1 + 0.2 needs 17 significant digits to come back
    // as the same double, and 1e-7 must be written out in full because readAmount refuses
    // exponents.
    for (double v : {0.1, 12.345, 1e-7, 123456789.123, 0.1 + 0.2, 1299.0, 12500.0, -7.125})
        for (int d : {0, 2}) {
            const QString text = moneyFieldText(v, d);
            EXPECT_EQ(readAmount(text), v) << text.toStdString();
        }
}

} // namespace
