// Inputs the fuzzers found; the corpus replays keep them too, but a sanitizer-free build would
// not notice the overflow, so it is pinned here by value.
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/records/recipes.h"
#include "core/records/reminders.h"
#include "core/records/sections.h"
#include "core/records/workout.h"

#include <gtest/gtest.h>

using namespace vexo;

TEST(StoredText, DayKeyWithTrailingLineBreakIsNotADay)
{
    EXPECT_EQ(parseDayKey(QStringLiteral("2026-03-09")), QDate(2026, 3, 9));
    EXPECT_FALSE(parseDayKey(QStringLiteral("2026-03-09\n")).has_value());
    EXPECT_FALSE(parseDayKey(QStringLiteral("2026-03-09\r\n")).has_value());
}

// A day key is exactly "dddd-dd-dd" in ASCII digits naming a real day; anything else is no day.
TEST(StoredText, DayKeyIsTenAsciiCharactersOfARealDay)
{
    struct Case {
        const char16_t *text;
        std::optional<QDate> day;
    };
    const Case cases[] = {
        {u"2024-02-29", QDate(2024, 2, 29)}, {u"0999-12-31", QDate(999, 12, 31)}, {u"2025-02-29", std::nullopt},
        {u"2026-13-01", std::nullopt},       {u"2026-00-10", std::nullopt},       {u"0000-01-01", std::nullopt},
        {u"2026-3-09", std::nullopt},        {u"2026-03-9", std::nullopt},        {u"2026/03/09", std::nullopt},
        {u"+026-03-09", std::nullopt},       {u"2026-0a-09", std::nullopt},       {u" 2026-03-09", std::nullopt},
        {u"2026-03-09T", std::nullopt},      {u"٢٠٢٦-03-09", std::nullopt},       {u"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseDayKey(QString::fromUtf16(c.text)), c.day) << QString::fromUtf16(c.text).toStdString();
}

TEST(StoredText, HugeWindowTimesAddUpWithoutOverflow)
{
    const auto from = parseDayTime(QStringLiteral("61111111:0"));
    ASSERT_TRUE(from.has_value());
    EXPECT_EQ(from->minutes(), 61111111LL * 60);
    // The start lies beyond any minute of a day, so the window wraps: open only before its end.
    SectionRule rule{true, from, parseDayTime(QStringLiteral("17:00"))};
    EXPECT_TRUE(rule.availableAt(QTime(12, 0)));
    EXPECT_FALSE(rule.availableAt(QTime(18, 0)));
}

// A real far beyond the 64-bit range in an integer column reads as absent (the caller's default).
TEST(StoredText, HugeRealInIntegerColumnReadsAsDefault)
{
    const Row row =
        Row::fromMap({{QStringLiteral("n"), 7.9e61}, {QStringLiteral("m"), -2.5}, {QStringLiteral("nan"), qQNaN()}});
    EXPECT_FALSE(row.optInteger(u"n").has_value());
    EXPECT_EQ(row.integer(u"n", 3), 3);
    EXPECT_EQ(row.integer(u"m"), -2);
    EXPECT_EQ(row.integer(u"nan", 7), 7);
}

// Sets from sync or import beyond any routine: reading them must not expand millions of sets.
TEST(StoredText, RoutineItemWithAbsurdSetCountReadsAsTheLargestRoutine)
{
    auto item = [](const QVariant &sets, const QString &plan) {
        return RoutineItem::fromRow(Row::fromMap({{QStringLiteral("day"), 0},
                                                  {QStringLiteral("exerciseId"), 1},
                                                  {QStringLiteral("sets"), sets},
                                                  {QStringLiteral("reps"), 8},
                                                  {QStringLiteral("plan"), plan}}));
    };
    EXPECT_EQ(item(888888881LL, QString()).effectivePlan(false).size(), 100);
    EXPECT_EQ(item(7.8e61, QString()).effectivePlan(false).size(), 3);            // no integer: the column's default
    EXPECT_EQ(item((1LL << 32) + 2, QString()).effectivePlan(false).size(), 100); // not 2
    EXPECT_EQ(item(5, QString()).effectivePlan(true).size(), 5);
    EXPECT_TRUE(item(-4, QString()).effectivePlan(false).isEmpty());
    // A count no int holds is a bad element: the whole plan is empty and the sets stand in.
    EXPECT_TRUE(decodePlan(QStringLiteral(R"([{"r":8},{"r":1e10}])")).isEmpty());
    EXPECT_TRUE(decodePlan(QStringLiteral(R"([{"s":-3e9}])")).isEmpty());
    EXPECT_EQ(decodePlan(QStringLiteral(R"([{"r":2147483647.9}])")).value(0).r, 2147483647);
}

TEST(StoredText, AbsurdIngredientAmountsStillLabel)
{
    const Nutrition huge{5.55e76, 0.4, -0.5, 0};
    EXPECT_EQ(huge.label().section(QLatin1Char(' '), 0, 0).size(), 77); // the amount's digits
    EXPECT_TRUE(huge.label().endsWith(QStringLiteral(" kcal \u00B7 0 P \u00B7 -1 C \u00B7 0 F")));
    const Nutrition overflowed = Nutrition{1.7e308, 0, 0, 0} + Nutrition{1.7e308, 0, 0, 0};
    EXPECT_EQ(overflowed.label(), QStringLiteral("0 kcal \u00B7 0 P \u00B7 0 C \u00B7 0 F"));
}

// A stored step count beyond the editor's 1..999 stepped past year 9999 (or wrapped when cut to
// an int); the advanced reminder was then written as text no read accepts.
TEST(StoredText, ReminderStepStaysInsideStorableMoments)
{
    Clock::set(std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 9), QTime(10, 0))));
    QVariantMap row{{QStringLiteral("title"), QStringLiteral("r")},
                    {QStringLiteral("remindAt"), QStringLiteral("2026-03-01T08:00:00.000")},
                    {QStringLiteral("repeat"), QStringLiteral("custom")},
                    {QStringLiteral("interval"), 9223372036854725807LL},
                    {QStringLiteral("repeatUnit"), QStringLiteral("months")}};
    Reminder r = Reminder::fromRow(Row::fromMap(row));
    EXPECT_EQ(r.interval, kMaxRepeatInterval);
    r.advance();
    EXPECT_EQ(r.remindAt, QDateTime(QDate(2109, 6, 1), QTime(8, 0)));
    EXPECT_NO_THROW(Reminder::fromRow(Row::fromMap(r.toRow())));

    // At the end of the calendar the reminder keeps the last moment that can be stored.
    row[QStringLiteral("interval")] = 1;
    row[QStringLiteral("repeat")] = QStringLiteral("daily");
    row[QStringLiteral("remindAt")] = QStringLiteral("9999-12-31T08:00:00.000");
    Reminder last = Reminder::fromRow(Row::fromMap(row));
    last.advance();
    EXPECT_EQ(last.remindAt, QDateTime(QDate(9999, 12, 31), QTime(8, 0)));
    EXPECT_NO_THROW(Reminder::fromRow(Row::fromMap(last.toRow())));
    Clock::set(nullptr);
}

// An escaped half of a surrogate pair in an ingredient's name came back as U+FFFD once saved.
TEST(StoredText, LoneSurrogateInIngredientNameSurvivesASave)
{
    const QList<Ingredient> list = decodeIngredients(QStringLiteral(R"([{"n":"a\uDDDD b \uD83D\uDE00 \uD800"}])"));
    ASSERT_EQ(list.size(), 1);
    const QString stored = QString::fromUtf8(encodeIngredients(list).toUtf8()); // through the column
    EXPECT_EQ(decodeIngredients(stored), list);
    EXPECT_TRUE(stored.contains(QStringLiteral("\\udddd")));
    EXPECT_TRUE(stored.contains(QString::fromUtf8("\xF0\x9F\x98\x80"))); // a whole pair stays as it is
}
