// The data sections: look-up by name, table and alias, and the cuts of text between characters.
#include "ai/portal_data.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Checks how a word from the assistant is turned into a data section, what the list of sections
// promises, and how text is shortened. Each Lookup row pairs an input with the section it should
// find, or with nullptr when it must find none, and runs as a test of its own. The remaining tests
// read the section list directly and call cutText and ellipsize; none of them needs a database.
struct Lookup {
    const char *name;
    const char *text;
    const char *section; // nullptr: none
};

// Lets a failing case print the text that was looked up.
void PrintTo(const Lookup &l, std::ostream *os) { *os << '"' << l.text << '"'; }

class SectionLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(SectionLookup, ByNameTableOrAlias)
{
    const auto found = sectionByName(QString::fromUtf8(GetParam().text));
    if (!GetParam().section) {
        EXPECT_FALSE(found.has_value());
        // There is no section to compare in this case, so the test ends before found is
        // dereferenced.
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, QString::fromLatin1(GetParam().section));
}

// Blanks around a word and its case do not matter, and a table name works as well as the section's
// own: backlog finds games. The nullptr rows are plausible words that must not be taken for a
// section.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionLookup,
    ::testing::Values(Lookup{"name_with_blanks", " Todos ", "todos"}, Lookup{"alias_in_capitals", "TASKS", "todos"},
                      Lookup{"table_name", "backlog", "games"}, Lookup{"table_of_finances", "fin_entries", "finances"},
                      Lookup{"milestones_table", "goal_milestones", "milestones"},
                      Lookup{"alias_focus", "focus", "focus_sessions"}, Lookup{"alias_cooking", "cooking", "recipes"},
                      Lookup{"alias_shows", "Shows", "media"}, Lookup{"inbox_is_not_data", "inbox", nullptr},
                      Lookup{"workout_is_not_data", "workout", nullptr},
                      Lookup{"meetings_are_not_data", "meetings", nullptr}, Lookup{"empty", "", nullptr}),
    vexo::test::caseName);

TEST(DataSections, NineteenInOrderWithTheirLists)
{
    ASSERT_EQ(dataSections().size(), 19);
    EXPECT_TRUE(sectionNameList().startsWith(QStringLiteral("todos, notes, projects, ")));
    EXPECT_TRUE(sectionNameList().endsWith(QStringLiteral("journal, builds, focus_sessions")));
    EXPECT_TRUE(sectionByName(QStringLiteral("focus_sessions"))->required.isEmpty());
    EXPECT_EQ(sectionByName(QStringLiteral("journal"))->required, (QStringList{"day", "text"}));
    EXPECT_EQ(sectionByName(QStringLiteral("games"))->table, QStringLiteral("backlog"));
    EXPECT_EQ(sectionByName(QStringLiteral("builds"))->screen, PortalSection::projects);
    // The id identifies a record, so no section may list it among the fields that can be written.
    for (const DataSection &s : dataSections())
        EXPECT_FALSE(s.writable.contains(QStringLiteral("id"))) << s.name.toStdString();
    // One table for each of the nineteen sections plus fin_profiles, which is readable without
    // being a section.
    EXPECT_EQ(readableTables().size(), 20);
    EXPECT_TRUE(readableTables().contains(QStringLiteral("fin_profiles")));
}

TEST(DataSections, CutsNeverSplitASurrogatePair)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // The two-unit character takes positions 59 and 60, right across a cut at 60.
    const QString text = QString(59, QLatin1Char('a')) + face + QStringLiteral("tail");
    // Keeping 60 units would leave half a pair, so the cut moves back to 59.
    EXPECT_EQ(cutText(text, 60), QString(59, QLatin1Char('a')));
    // With 61 units both halves fit, so the character stays.
    EXPECT_EQ(cutText(text, 61), QString(59, QLatin1Char('a')) + face);
    // The cut falls back to 59 in the same way before the ellipsis is added.
    EXPECT_EQ(ellipsize(text, 60), QString(59, QLatin1Char('a')) + QChar(0x2026));
    // A text of exactly the limit is returned as it is, without an ellipsis.
    EXPECT_EQ(ellipsize(QString(60, QLatin1Char('b')), 60), QString(60, QLatin1Char('b')));
}

} // namespace
