/*
 * Pins down the exact text shown for amounts, weights, durations and counts, and how the currency,
 * the hiding of amounts and the weight unit travel to and from their stored settings. The format
 * tables run one case at a time through parameterised tests, while the store tests either write
 * raw setting text and load it, or call a setter and read back what was stored. Money and Units
 * keep their state in statics that outlive a test, so the fixtures that touch them reset it; a
 * test that changes either without a reset would leak its choice into later ones.
 */
#include "core/count_text.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/settings/finance_settings.h"
#include "core/settings/workout_settings.h"
#include "core/units.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <cmath>

using namespace vexo;

namespace {
// Amounts and counts carry the true minus sign U+2212, so an expectation typed with a hyphen would
// fail. Weights and seconds below do use the plain hyphen.
const QChar kMinus(0x2212);
// Separates the thousands in the krona cases; a no-break space keeps one amount from being split
// over two lines.
const QChar kNbsp(0x00A0);
} // namespace

struct FmtCase {
    const char *name;
    const char *code;
    double amount;
    int decimals; // -1: the currency's own
    QString want;
};

// GoogleTest finds this by argument-dependent look-up, so it must stay in the namespace of its
// type. Without it a failure would list the raw bytes of the struct.
void PrintTo(const FmtCase &c, std::ostream *os) { *os << c.code << "(" << c.amount << "," << c.decimals << ")"; }

class MoneyFmt : public ::testing::TestWithParam<FmtCase> {};

TEST_P(MoneyFmt, FormatsInTheCurrencysStyle)
{
    const FmtCase c = GetParam();
    const Currency &cur = Money::byCode(QString::fromLatin1(c.code));
    // An unknown code quietly yields the euro row, so a misspelt code in the table would otherwise
    // be tested in the wrong currency.
    ASSERT_EQ(cur.code, QString::fromLatin1(c.code));
    // Zero is a real request for no decimals (999.6 becomes €1,000), so only a negative number can
    // mean that none was given.
    const auto d = c.decimals < 0 ? std::nullopt : std::optional<int>(c.decimals);
    EXPECT_EQ(Money::fmtWith(cur, c.amount, d), c.want) << c.code << " " << c.amount;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyFmt,
    ::testing::Values(FmtCase{"eur", "EUR", 1234.5, -1, QStringLiteral("€1,234.50")},
                      FmtCase{"eur_negative", "EUR", -1234.5, -1, kMinus + QStringLiteral("€1,234.50")},
                      FmtCase{"eur_zero", "EUR", 0, -1, QStringLiteral("€0.00")},
                      FmtCase{"eur_hundred", "EUR", 100, -1, QStringLiteral("€100.00")},
                      FmtCase{"eur_thousand", "EUR", 1000, -1, QStringLiteral("€1,000.00")},
                      FmtCase{"eur_millions", "EUR", 123456789, -1, QStringLiteral("€123,456,789.00")},
                      FmtCase{"eur_no_decimals_rounds_up", "EUR", 999.6, 0, QStringLiteral("€1,000")},
                      FmtCase{"eur_tiny_negative", "EUR", -0.001, -1, kMinus + QStringLiteral("€0.00")},
                      FmtCase{"eur_negative_zero", "EUR", -0.0, -1, QStringLiteral("€0.00")},
                      FmtCase{"eur_half_cent_rounds_up", "EUR", 0.125, -1, QStringLiteral("€0.13")},
                      FmtCase{"chf", "CHF", 1234567.891, -1, QStringLiteral("1'234'567.89 CHF")},
                      FmtCase{"sek", "SEK", 1234.5, -1, QStringLiteral("1") + kNbsp + QStringLiteral("234,50 kr")},
                      FmtCase{"sek_negative_millions", "SEK", -1234567.5, -1,
                              kMinus + QStringLiteral("1") + kNbsp + QStringLiteral("234") + kNbsp +
                                  QStringLiteral("567,50 kr")},
                      FmtCase{"sek_small", "SEK", 12, -1, QStringLiteral("12,00 kr")},
                      FmtCase{"jpy", "JPY", 1234.6, -1, QStringLiteral("¥1,235")},
                      FmtCase{"jpy_two_decimals", "JPY", 1234.6, 2, QStringLiteral("¥1,234.60")},
                      FmtCase{"jpy_small_negative", "JPY", -0.4, -1, kMinus + QStringLiteral("¥0")},
                      FmtCase{"dkk", "DKK", 1234.5, -1, QStringLiteral("1.234,50 kr")},
                      FmtCase{"brl", "BRL", 1234.5, -1, QStringLiteral("R$1.234,50")}),
    vexo::test::caseName);

class MoneyStatic : public ::testing::Test {
protected:
    // Reset on both sides: the checks before any load need the default currency, whatever ran
    // earlier in the process.
    void SetUp() override { Money::_reset(); }
    void TearDown() override { Money::_reset(); }
};

TEST_F(MoneyStatic, TableLookUpAndLabels)
{
    const auto &all = Money::currencies();
    ASSERT_EQ(all.size(), 46);
    EXPECT_EQ(all.first().code, QStringLiteral("EUR"));
    EXPECT_EQ(all.last().code, QStringLiteral("BDT"));
    QSet<QString> codes;
    for (const Currency &c : all)
        codes.insert(c.code);
    // As many distinct codes as rows means that no code is listed twice, so a look-up by code has
    // one possible answer.
    EXPECT_EQ(codes.size(), 46);

    EXPECT_EQ(Money::byCode(QStringLiteral("USD")).name, QStringLiteral("US dollar"));
    EXPECT_EQ(Money::byCode(QStringLiteral("usd")).code, QStringLiteral("EUR")); // codes compare exactly
    EXPECT_EQ(Money::byCode(std::optional<QString>()).code, QStringLiteral("EUR"));
    EXPECT_EQ(Money::byCode(QStringLiteral("EUR")).toString(), QStringLiteral("EUR (€)"));

    EXPECT_EQ(Money::fmt(1234.5), QStringLiteral("€1,234.50")); // before load: the first row
    EXPECT_EQ(Money::round(999.6), QStringLiteral("€1,000"));
}

class MoneyStore : public vexo::test::StoreTest {
protected:
    // Both statics are cleared here and again in TearDown, since a fresh store does not by itself
    // undo a currency or unit that an earlier test loaded.
    void SetUp() override
    {
        StoreTest::SetUp();
        Money::_reset();
        Units::_reset();
    }
    void TearDown() override
    {
        Money::_reset();
        Units::_reset();
        StoreTest::TearDown();
    }
};

TEST_F(MoneyStore, LoadReadsCurrencyAndHidingExactly)
{
    test::storeText(fin::kCurrency, QStringLiteral("GBP"));
    test::storeText(fin::kMoneyHidden, QStringLiteral("1"));
    blockOn(Money::load());
    EXPECT_EQ(Money::active().code, QStringLiteral("GBP"));
    EXPECT_TRUE(Money::isHidden());
    // One load reads two settings but advances the counter once, so listeners refresh a single
    // time.
    EXPECT_EQ(Money::changed().value(), 1);
    EXPECT_EQ(Money::label(QStringLiteral("Price")), QStringLiteral("Price (£)"));

    // Both texts are near misses: "gbp" matches no code and falls back to the euro, and "true" is
    // not the "1" that means hidden. The second load must also replace the pound and the hiding
    // left by the first.
    test::storeText(fin::kCurrency, QStringLiteral("gbp"));
    test::storeText(fin::kMoneyHidden, QStringLiteral("true"));
    blockOn(Money::load());
    EXPECT_EQ(Money::active().code, QStringLiteral("EUR"));
    EXPECT_FALSE(Money::isHidden());
}

TEST_F(MoneyStore, SetAndHideWriteTheirSettings)
{
    int hiddenSignals = 0;
    QObject listening; // the connection ends with the test: Money outlives it
    QObject::connect(&Money::hidden(), &ObservableValue::valueChanged, &listening, [&] { ++hiddenSignals; });
    blockOn(Money::set(Money::byCode(QStringLiteral("CHF"))));
    EXPECT_EQ(test::storedText(fin::kCurrency), QStringLiteral("CHF"));
    EXPECT_EQ(Money::fmt(-5), kMinus + QStringLiteral("5.00 CHF"));
    blockOn(Money::toggleHidden());
    EXPECT_TRUE(Money::isHidden());
    EXPECT_EQ(test::storedText(fin::kMoneyHidden), QStringLiteral("1"));
    blockOn(Money::setHidden(false));
    EXPECT_EQ(test::storedText(fin::kMoneyHidden), QStringLiteral("0"));
    // One signal for the toggle and one for setHidden(false); choosing a currency does not touch
    // the hidden value.
    EXPECT_EQ(hiddenSignals, 2);
    // The currency, the toggle and setHidden(false) advance this counter once each, so it covers
    // hiding as well as the currency.
    EXPECT_EQ(Money::changed().value(), 3);
}

// ---- weights ----

struct WeightCase {
    const char *name;
    WeightUnit unit;
    double kg;
    bool withSuffix;
    const char *want;
};

void PrintTo(const WeightCase &c, std::ostream *os)
{
    *os << c.kg << (c.unit == WeightUnit::lb ? "kg_in_lb" : "kg") << (c.withSuffix ? "" : "_bare");
}

class UnitsWeight : public ::testing::TestWithParam<WeightCase> {
protected:
    // No reset is needed beforehand because each case sets its own unit; this one keeps the last
    // case's pounds from reaching other tests.
    void TearDown() override { Units::_reset(); }
};

TEST_P(UnitsWeight, Formats)
{
    const WeightCase c = GetParam();
    Units::_reset(c.unit);
    EXPECT_EQ(Units::fmtWeight(c.kg, c.withSuffix), QString::fromUtf8(c.want)) << c.kg;
}

// Weights are held in kilograms and converted only for display: 100 kg times 2.20462262 is 220.46,
// shown as 220.5 lb. One decimal is kept unless it is zero, so 80.04 shows as 80. A value that
// rounds to zero loses its sign, unlike an amount of money, and the tie -2.25 goes away from zero
// to -2.3.
INSTANTIATE_TEST_SUITE_P(Cases, UnitsWeight,
                         ::testing::Values(WeightCase{"lb_100kg", WeightUnit::lb, 100, true, "220.5 lb"},
                                           WeightCase{"lb_zero", WeightUnit::lb, 0, true, "0 lb"},
                                           WeightCase{"lb_80kg", WeightUnit::lb, 80, true, "176.4 lb"},
                                           WeightCase{"kg_rounds_up", WeightUnit::kg, 82.46, true, "82.5 kg"},
                                           WeightCase{"kg_rounds_down", WeightUnit::kg, 82.44, true, "82.4 kg"},
                                           WeightCase{"kg_bare", WeightUnit::kg, 80.0, false, "80"},
                                           WeightCase{"kg_whole_drops_decimal", WeightUnit::kg, 80.04, true, "80 kg"},
                                           WeightCase{"kg_tiny_negative", WeightUnit::kg, -0.04, true, "0 kg"},
                                           WeightCase{"kg_negative", WeightUnit::kg, -2.25, true, "-2.3 kg"}),
                         vexo::test::caseName);

struct SecondsCase {
    const char *name;
    qint64 s;
    const char *want;
};

void PrintTo(const SecondsCase &c, std::ostream *os) { *os << c.s << "s"; }

class UnitsSeconds : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(UnitsSeconds, Formats) { EXPECT_EQ(Units::fmtSeconds(GetParam().s), QString::fromLatin1(GetParam().want)); }

// Below a minute the text is plain seconds, whole minutes drop the seconds, and the rest is
// minutes with two-digit seconds, as in 605 = 10 * 60 + 5, "10:05". Hours are not split off, so
// 3600 is "60m", and a negative input stays in seconds.
INSTANTIATE_TEST_SUITE_P(Cases, UnitsSeconds,
                         ::testing::Values(SecondsCase{"s59", 59, "59s"}, SecondsCase{"s60", 60, "1m"},
                                           SecondsCase{"s61", 61, "1:01"}, SecondsCase{"s3600", 3600, "60m"},
                                           SecondsCase{"s75", 75, "1:15"}, SecondsCase{"s605", 605, "10:05"},
                                           SecondsCase{"zero", 0, "0s"}, SecondsCase{"negative", -90, "-90s"}),
                         vexo::test::caseName);

TEST(UnitsTest, ConvertsBothWays)
{
    Units::_reset(WeightUnit::lb);
    EXPECT_NEAR(Units::toKg(220.5), 100.0171, 1e-4);
    // The step is given in kilograms in either unit: five pounds are about 2.268 kg, against 2.5
    // kg in the metric case.
    EXPECT_DOUBLE_EQ(Units::step(), 5 / 2.20462262);
    EXPECT_EQ(Units::suffix(), QStringLiteral("lb"));
    Units::_reset();
    EXPECT_DOUBLE_EQ(Units::toKg(220.5), 220.5);
    EXPECT_DOUBLE_EQ(Units::step(), 2.5);
}

TEST_F(MoneyStore, UnitsLoadOnlyExactLowerCaseLb)
{
    test::storeText(workout_settings::kWeightInPounds, QStringLiteral("LB"));
    blockOn(Units::load());
    EXPECT_EQ(Units::weight(), WeightUnit::kg);
    // The counter moves on a load even though the unit is still the default.
    EXPECT_EQ(Units::changed().value(), 1);
    blockOn(Units::set(WeightUnit::lb));
    EXPECT_EQ(test::storedText(workout_settings::kWeightInPounds), QStringLiteral("lb"));
    // Clears the unit in memory, so the pounds seen after the next load can only come from the
    // stored text.
    Units::_reset();
    blockOn(Units::load());
    EXPECT_EQ(Units::weight(), WeightUnit::lb);
    EXPECT_EQ(Units::fmtWeight(100), QStringLiteral("220.5 lb"));
}

// Every count the interface shows is grouped as its amounts are: "20,230 open" and "Exported
// 333,376 rows" beside "3,800", never "20230".
TEST(CountText, DigitsAreGroupedInThousands)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {20230, "20,230"},
        {333376, "333,376"},
        {1234567, "1,234,567"},
        {-1234, "\u22121,234"},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(groupedCount(n), QString::fromUtf8(text)) << n;
    EXPECT_EQ(countText(333376, QStringLiteral("row"), QStringLiteral("rows")), QStringLiteral("333,376 rows"));
    EXPECT_EQ(countText(1, QStringLiteral("row"), QStringLiteral("rows")), QStringLiteral("1 row"));
}
