// Inputs the fuzzers found; the corpus replays keep them too, but a sanitizer-free build would
// not notice the overflow, so it is pinned here by value.
#include "core/iso_time.h"
#include "core/records/sections.h"

#include <gtest/gtest.h>

using namespace vexo;

TEST(StoredText, DayKeyWithTrailingLineBreakIsNotADay)
{
    EXPECT_EQ(parseDayKey(QStringLiteral("2026-03-09")), QDate(2026, 3, 9));
    EXPECT_FALSE(parseDayKey(QStringLiteral("2026-03-09\n")).has_value());
    EXPECT_FALSE(parseDayKey(QStringLiteral("2026-03-09\r\n")).has_value());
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
