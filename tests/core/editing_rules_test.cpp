/*
 * Checks two sets of editing helpers that work on text alone, without a store. A RecurrenceDraft
 * is parsed from a stored repeat rule, changed by choosing a kind or toggling weekdays, and turned
 * back into rule text by format. The note functions take the whole note and either classify its
 * lines, toggle one checklist line or insert a new one. Line numbers start at 0 and include the
 * title line, while cursor positions count characters.
 */
#include "core/editing/note_markup.h"
#include "core/editing/todo_recurrence.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace vexo;

// ---- to-do repeat rules as the editor reads and writes them ----

TEST(RecurrenceDraft, WeeklyKeepsOnlyRealWeekdaysAndWritesThemSorted)
{
    // "x" is no number and 9 lies past 7, so both are dropped, and the set puts 7 and 2 in order.
    // The 14 is the fallback month day, which stays because a weekly rule names none.
    const RecurrenceDraft d = RecurrenceDraft::parse(QStringLiteral("weekly:7,x,2,9"), 14);
    EXPECT_EQ(d.kind, QStringLiteral("weekly"));
    EXPECT_EQ(d.weekdays, (std::set<int>{2, 7}));
    EXPECT_EQ(d.monthDay, 14);
    EXPECT_EQ(d.format(), QStringLiteral("weekly:2,7"));
}

struct RecurCase {
    const char *name;
    const char *stored;
    const char *kind;
    int monthDay;
    const char *saved;
};

class RecurrenceRoundTrip : public ::testing::TestWithParam<RecurCase> {};

TEST_P(RecurrenceRoundTrip, ReadsAndWritesBack)
{
    const RecurCase c = GetParam();
    // The fallback is 9, so a 9 in a case's monthDay means the rule supplied no day.
    const RecurrenceDraft d = RecurrenceDraft::parse(QString::fromUtf8(c.stored), 9);
    EXPECT_EQ(d.kind, QString::fromUtf8(c.kind));
    EXPECT_EQ(d.monthDay, c.monthDay);
    EXPECT_EQ(d.format(), QString::fromUtf8(c.saved));
}

// A rule that cannot be used is saved as empty text. A bad day in a monthly rule is different:
// "monthly:soon" stays monthly and takes day 1, not the fallback 9.
INSTANTIATE_TEST_SUITE_P(Rules, RecurrenceRoundTrip,
                         ::testing::Values(RecurCase{"daily", "daily", "daily", 9, "daily"},
                                           RecurCase{"none", "", "none", 9, ""},
                                           RecurCase{"capitalised_is_none", "Daily", "none", 9, ""},
                                           RecurCase{"monthly", "monthly:15", "monthly", 15, "monthly:15"},
                                           RecurCase{"monthly_bad_day", "monthly:soon", "monthly", 1, "monthly:1"},
                                           // no day chosen saves no rule
                                           RecurCase{"weekly_no_days", "weekly:", "weekly", 9, ""},
                                           RecurCase{"weekly_only_bad_days", "weekly:x,0,8", "weekly", 9, ""},
                                           RecurCase{"unknown_rule", "yearly:3", "none", 9, ""}),
                         vexo::test::caseName);

TEST(RecurrenceDraft, ChoosingWeeklyStartsOnTheDueDaysWeekday)
{
    RecurrenceDraft d;
    d.chooseKind(QStringLiteral("weekly"), QDate(2026, 3, 5)); // a Thursday
    // Weekdays run from 1 for Monday, so Thursday is 4.
    EXPECT_EQ(d.weekdays, (std::set<int>{4}));
    d.toggleWeekday(1);
    // Switching to daily does not clear the weekdays. The return to weekly falls on a Saturday,
    // yet 6 is not added, because the set already holds 1 and 4.
    d.chooseKind(QStringLiteral("daily"), QDate(2026, 3, 7));
    d.chooseKind(QStringLiteral("weekly"), QDate(2026, 3, 7)); // days already chosen are kept
    EXPECT_EQ(d.format(), QStringLiteral("weekly:1,4"));
    d.toggleWeekday(1);
    d.toggleWeekday(4);
    EXPECT_EQ(d.format(), QString());
    // An empty kind is taken as "none", so the draft never holds an empty one here.
    d.chooseKind(QString(), QDate(2026, 3, 7));
    EXPECT_EQ(d.kind, QStringLiteral("none"));
}

// ---- note markup ----

TEST(NoteMarkup, LinesAreClassifiedInRuleOrder)
{
    // The first line is the title and is not part of the body, so lines[0] is "# Heading". A
    // checklist mark has to be tried before a bullet, since "- [ ]" also starts like one.
    const QString text = QStringLiteral("# Title\n# Heading\n- [ ] dash open\n  [X] Upper done\n- bullet\n\u2022 dot\n"
                                        "\n  plain kept  \n[]bare");
    const QList<NoteLine> lines = noteBodyLines(text);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0].kind, NoteLineKind::heading);
    EXPECT_EQ(lines[0].text, QStringLiteral("Heading"));
    EXPECT_EQ(lines[1].kind, NoteLineKind::open); // not a bullet
    EXPECT_EQ(lines[1].text, QStringLiteral("dash open"));
    EXPECT_EQ(lines[2].kind, NoteLineKind::done);
    EXPECT_EQ(lines[2].text, QStringLiteral("Upper done"));
    EXPECT_EQ(lines[3].kind, NoteLineKind::bullet);
    EXPECT_EQ(lines[4].kind, NoteLineKind::bullet);
    EXPECT_EQ(lines[4].text, QStringLiteral("dot"));
    EXPECT_EQ(lines[5].kind, NoteLineKind::gap);
    EXPECT_EQ(lines[6].kind, NoteLineKind::plain);
    // Blanks stay on a plain line, while the marks and indent of an item are taken off.
    EXPECT_EQ(lines[6].text, QStringLiteral("  plain kept  "));
    EXPECT_EQ(lines[7].kind, NoteLineKind::open);
    EXPECT_EQ(lines[7].index, 8);
}

struct ToggleCase {
    const char *name;
    const char *before;
    const char *after;
};

class ChecklistToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ChecklistToggle, KeepsThePrefixAndRewritesTheMark)
{
    const QString text = QStringLiteral("Title\n") + QString::fromUtf8(GetParam().before) + QStringLiteral("\nlast");
    const auto out = toggleChecklistLine(text, 1);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, QStringLiteral("Title\n") + QString::fromUtf8(GetParam().after) + QStringLiteral("\nlast"));
}

// An open mark, "[ ]" or "[]", becomes "[x]", and a done one becomes "[]" with no blank inside. A
// missing blank after the mark is added, as in "\t-[x]bread" to "\t-[] bread", but two blanks are
// not cut to one.
INSTANTIATE_TEST_SUITE_P(Lines, ChecklistToggle,
                         ::testing::Values(ToggleCase{"indented_dash_open", "  - [ ] milk", "  - [x] milk"},
                                           ToggleCase{"upper_done", "[X] eggs", "[] eggs"},
                                           ToggleCase{"tab_no_blanks", "\t-[x]bread", "\t-[] bread"},
                                           ToggleCase{"bare_open", "[] tea", "[x] tea"},
                                           ToggleCase{"two_blanks_kept", "- [x]  two blanks", "- []  two blanks"}),
                         vexo::test::caseName);

TEST(NoteMarkup, ToggleLeavesOtherLinesAndRefusesNonItems)
{
    EXPECT_FALSE(toggleChecklistLine(QStringLiteral("T\n- bullet"), 1).has_value());
    EXPECT_FALSE(toggleChecklistLine(QStringLiteral("T\n[] a"), 2).has_value());
    EXPECT_FALSE(toggleChecklistLine(QStringLiteral("T\n[] a"), -1).has_value());
    // The carriage returns must survive, or one toggle would change the line ends of the whole
    // note.
    EXPECT_EQ(*toggleChecklistLine(QStringLiteral("T\r\n[] a\r\n[x] b"), 2), QStringLiteral("T\r\n[] a\r\n[] b"));
}

TEST(NoteMarkup, InsertingAChecklistItem)
{
    // A cursor of -1 stands for no position and appends at the end. Empty text needs no line break
    // first, so the cursor lands after the three characters of "[] ".
    auto r = insertChecklistLine(QString(), -1);
    EXPECT_EQ(r.text, QStringLiteral("[] "));
    EXPECT_EQ(r.cursor, 3);
    r = insertChecklistLine(QStringLiteral("word"), -1);
    EXPECT_EQ(r.text, QStringLiteral("word\n[] "));
    // Four characters, one line break and the three of the mark make 8.
    EXPECT_EQ(r.cursor, 8);
    r = insertChecklistLine(QStringLiteral("a\nb"), 2); // at the start of a line: no extra break
    EXPECT_EQ(r.text, QStringLiteral("a\n[] b"));
    EXPECT_EQ(r.cursor, 5);
    r = insertChecklistLine(QStringLiteral("abc"), 0);
    EXPECT_EQ(r.text, QStringLiteral("[] abc"));
    // In mid-line the text is split at the cursor and "cd" becomes the new item's text; 2 + 1 + 3
    // puts the cursor at 6, just before it.
    r = insertChecklistLine(QStringLiteral("abcd"), 2);
    EXPECT_EQ(r.text, QStringLiteral("ab\n[] cd"));
    EXPECT_EQ(r.cursor, 6);
}
