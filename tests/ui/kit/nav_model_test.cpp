/*
 * Checks how the app moves between its sections, with no window involved. A stored string becomes
 * a full section order, NavState moves, goes back or falls back to the dashboard, and a request
 * for a project reaches the navigation. The history tests start from a fresh NavState at index 0,
 * while the request test writes shared values and so clears them before it ends. The rest pin the
 * section intros and the hotkey sheet, down to counts and exact wording.
 */
#include "core/navigation.h"
#include "support/case_name.h"
#include "ui/kit/nav_model.h"
#include "ui/widgets/section_intro_data.h"

#include <gtest/gtest.h>

using namespace vexo;
using S = PortalSection;

TEST(SectionOrder, SkipsJunkAndAppendsTheRest)
{
    // The name after a space still counts, while the empty piece, the second gaming and the
    // unknown name are dropped. Dashboard comes out first though it was listed last; gaming and
    // projects keep their order.
    const auto order = parseSectionOrder(QStringLiteral("gaming, projects,,gaming,dashboard,nosuch"));
    ASSERT_EQ(order.size(), kSectionCount);
    EXPECT_EQ(order.mid(0, 3), (QList<S>{S::dashboard, S::gaming, S::projects}));
    QList<S> rest;
    for (S s : allSections())
        if (s != S::dashboard && s != S::gaming && s != S::projects)
            rest << s;
    EXPECT_EQ(order.mid(3), rest);
}

TEST(SectionOrder, MissingOrEmptyGivesDeclaredOrderAndNamesAreCaseSensitive)
{
    EXPECT_EQ(parseSectionOrder(std::nullopt), allSections());
    EXPECT_EQ(parseSectionOrder(QString()), allSections());
    EXPECT_EQ(parseSectionOrder(QStringLiteral("Gaming,Calendar")), allSections());
    // One known name lands at place 1, since place 0 stays with the dashboard.
    EXPECT_EQ(parseSectionOrder(QStringLiteral("meetings")).at(1), S::meetings);
}

TEST(NavHistory, SameViewAddsNothingAndHistoryKeepsTheLast25)
{
    NavState nav;
    EXPECT_FALSE(nav.go(0));
    EXPECT_TRUE(nav.history().isEmpty());
    // Each of the 30 moves records the view it leaves, so with a limit of 25 the five oldest
    // entries go and back() succeeds 25 times.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(nav.go(1 + i % 17)); // 1..17, never the shown one twice in a row
    EXPECT_EQ(nav.history().size(), kHistoryLimit);
    int steps = 0;
    while (nav.back())
        ++steps;
    EXPECT_EQ(steps, kHistoryLimit);
    EXPECT_FALSE(nav.back()); // an empty history does nothing
}

TEST(NavHistory, BackReturnsAndPushesNothing)
{
    NavState nav;
    nav.go(3);
    nav.go(kSettingsIdx);
    // The history holds 0 and 3 here. Going back takes an entry off without recording settings, or
    // the third back() would still have somewhere to go.
    EXPECT_TRUE(nav.back());
    EXPECT_EQ(nav.index(), 3);
    EXPECT_TRUE(nav.back());
    EXPECT_EQ(nav.index(), 0);
    EXPECT_FALSE(nav.back());
    EXPECT_EQ(nav.visited(), (QSet<int>{0, 3, kSettingsIdx}));
}

TEST(NavFallback, UnavailableSectionGivesWayToTheDashboardButSettingsNever)
{
    QHash<S, SectionRule> rules;
    // Gaming is open from 18:00 to 23:30, so it stays shown at 19:00 and gives way at 12:00.
    // Habits is switched off and gives way without any hours set.
    rules[S::gaming] = SectionRule{true, DayTime{18, 0}, DayTime{23, 30}};
    rules[S::habits] = SectionRule{false, {}, {}};
    NavState nav;
    nav.go(int(S::gaming));
    EXPECT_FALSE(nav.fallBack(rules, QTime(19, 0)));
    EXPECT_TRUE(nav.fallBack(rules, QTime(12, 0)));
    EXPECT_EQ(nav.index(), 0);
    EXPECT_EQ(nav.history(), QList<int>{0}); // the request left its entry, the fallback none
    EXPECT_TRUE(nav.visited().contains(int(S::gaming)));
    nav.go(kSettingsIdx);
    EXPECT_FALSE(nav.fallBack(rules, QTime(12, 0)));
    nav.go(int(S::habits));
    EXPECT_TRUE(nav.fallBack(rules, QTime(12, 0)));
}

// The project has to be set before the section: a listener to portalNav may read portalNavProject
// at once and would otherwise find the earlier value.
TEST(NavValues, RequestsCarryTheirPayloadFirst)
{
    QList<QString> seen;
    auto c1 = QObject::connect(&portalNavProject(), &ObservableValue::valueChanged,
                               [&](const QVariant &) { seen << QStringLiteral("project"); });
    auto c2 = QObject::connect(&portalNav(), &ObservableValue::valueChanged, [&](const QVariant &v) {
        if (!v.isNull())
            seen << QStringLiteral("nav");
    });
    requestProject(42);
    EXPECT_EQ(seen, (QList<QString>{QStringLiteral("project"), QStringLiteral("nav")}));
    EXPECT_EQ(requestedSection(portalNav().value()), S::projects);
    EXPECT_EQ(portalNavProject().value().toLongLong(), 42);
    portalNav().set({});
    portalNavProject().set({});
    EXPECT_FALSE(requestedSection(portalNav().value()).has_value());
    EXPECT_FALSE(requestedSection(QVariant(99)).has_value());
    // These connections have no context object to end them, and their lambdas refer to the local
    // list; left connected, a later change would write to a list that is gone.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
}

TEST(SectionIntros, OnlyTheListedSectionsHaveOneAndTextsAreExact)
{
    for (S s : {S::dashboard, S::assistant, S::review, S::meetings})
        EXPECT_FALSE(sectionIntroFor(s).has_value()) << sectionName(s).toStdString();
    int withIntro = 0;
    for (S s : allSections())
        if (auto i = sectionIntroFor(s)) {
            ++withIntro;
            EXPECT_GE(i->points.size(), 2);
            EXPECT_LE(i->points.size(), 4);
            for (const auto &p : i->points)
                EXPECT_FALSE(p.glyph.isEmpty());
        }
    EXPECT_EQ(withIntro, 13);
    const auto subs = *sectionIntroFor(S::subscriptions);
    EXPECT_EQ(subs.points.at(2).text,
              QStringLiteral("Mark one as \"not renewing\" and it runs to its end date, then stops counting."));
    EXPECT_EQ(sectionIntroFor(S::gaming)->points.size(), 4);
    EXPECT_EQ(sectionIntroFor(S::focus)->headline, QStringLiteral("Deep work, counted."));
}

struct CapsCase {
    const char *name;
    const char *keys;
    QStringList caps;
};
// GoogleTest finds this by argument-dependent lookup, so a failure prints the keys instead of the
// struct's raw bytes.
void PrintTo(const CapsCase &c, std::ostream *os) { *os << c.keys; }
class HotkeyCapsTest : public ::testing::TestWithParam<CapsCase> {};
TEST_P(HotkeyCapsTest, SplitsAtPlusUnlessAPhrase)
{
    EXPECT_EQ(hotkeyCaps(QString::fromLatin1(GetParam().keys)), GetParam().caps);
}
INSTANTIATE_TEST_SUITE_P(Keys, HotkeyCapsTest,
                         ::testing::Values(CapsCase{"ctrl_and_slash", "Ctrl+/", {"Ctrl", "/"}},
                                           CapsCase{"one_key", "Esc", {"Esc"}},
                                           CapsCase{"phrase", "Drag a block", {"Drag a block"}},
                                           CapsCase{"three_keys", "Ctrl+Shift+A", {"Ctrl", "Shift", "A"}}),
                         vexo::test::caseName);

TEST(Hotkeys, SheetListsFourGroupsInOrder)
{
    const auto &g = hotkeyGroups();
    // Stops the test on any other size, because g[3] is read below.
    ASSERT_EQ(g.size(), 4);
    EXPECT_EQ(g[0].title, QStringLiteral("Anywhere in the app"));
    EXPECT_EQ(g[0].keys.size(), 5);
    EXPECT_EQ(g[0].keys.last().keys, QStringLiteral("Esc"));
    EXPECT_EQ(g[3].keys[0].text, QStringLiteral("Rearrange, once Edit layout is on"));
}
