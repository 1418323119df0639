#include "core/iso_time.h"

#include <gtest/gtest.h>

using namespace vexo;

// Moments in the stored form are read by a quicker path than other forms; both must agree.
TEST(LocalIso, StoredFormReadsLikeEveryOtherForm)
{
    struct Case {
        const char *stored;
        const char *other; // the same moment in another accepted form, or null when invalid
    };
    const Case cases[] = {
        {"2026-06-09T10:00:00.000", "2026-06-09 10:00"},
        {"2026-06-09T23:59:59.999", "2026-06-09 23:59:59,999"},
        {"2026-06-09T10:00:00.123456", "2026-06-09T10:00:00.123"}, // microseconds kept to milliseconds
        {"2024-02-29T00:00:00.000", "2024-02-29"},
        {"2025-02-29T00:00:00.000", nullptr}, // no such day
        {"2026-06-09T24:00:00.000", nullptr},
        {"2026-13-01T10:00:00.000", nullptr},
        {"2026-06-09T10:60:00.000", nullptr},
    };
    for (const Case &c : cases) {
        const auto stored = parseLocalIso(QString::fromLatin1(c.stored));
        if (!c.other) {
            EXPECT_FALSE(stored) << c.stored;
            continue;
        }
        ASSERT_TRUE(stored) << c.stored;
        EXPECT_EQ(*stored, parseLocalIso(QString::fromLatin1(c.other)).value()) << c.stored;
        EXPECT_EQ(stored->timeSpec(), Qt::LocalTime) << c.stored;
    }
}
