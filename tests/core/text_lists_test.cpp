// Muscle labels and the one-entry-per-line changelog of a build.
#include "core/text_lists.h"

#include <gtest/gtest.h>

using namespace vexo;

TEST(MuscleLabel, KnownKeysAndUnknownOnes)
{
    EXPECT_EQ(muscleLabel(QStringLiteral("lowerback")), QStringLiteral("Lower back"));
    EXPECT_EQ(muscleLabel(QStringLiteral("calves")), QStringLiteral("Calves"));
    EXPECT_EQ(muscleLabel(QStringLiteral("Chest")), QStringLiteral("Chest")); // keys match exactly
    // An unknown key is its own label.
    EXPECT_EQ(muscleLabel(QStringLiteral("neck")), QStringLiteral("neck"));
    EXPECT_EQ(muscleLabels().size(), 14);
    EXPECT_EQ(muscleLabels().first().first, QStringLiteral("chest"));
}

TEST(Changelog, ItemsDropOneMarkerAndEmptyLines)
{
    // Line by line: the dash and the bullet go, "** twice" loses only its first star, and "*" and
    // "  -  " are empty once the marker is gone, so they are dropped like the blank line. The
    // carriage return after "Tabbed" is trimmed away.
    const QString text = QStringLiteral("- Fixed login\n\n\u2022 New icon\n  ** twice\n*\n  -  \nTabbed\r\n");
    EXPECT_EQ(changelogItems(text), (QStringList{QStringLiteral("Fixed login"), QStringLiteral("New icon"),
                                                 QStringLiteral("* twice"), QStringLiteral("Tabbed")}));
    EXPECT_TRUE(changelogItems(QString()).isEmpty());
}

TEST(Changelog, TextTrimsAndSkipsEmptyEntries)
{
    // Entries are trimmed and joined by line breaks, with no marker added.
    EXPECT_EQ(changelogText({QStringLiteral(" a "), QString(), QStringLiteral("b")}), QStringLiteral("a\nb"));
    EXPECT_EQ(changelogText({}), QString());
}
