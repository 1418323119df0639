/*
 * Checks when a section is open under its rule, and how rules are saved and read. The window cases
 * parse two times of day into a SectionRule and ask it about one moment, without a store. The
 * store tests save rules through the ops calls and read them back one by one and all at once, with
 * the dashboard as the exception whose stored setting does not count. The last test runs a read on
 * a store that has been reset.
 */
#include "core/ops/section_ops.h"
#include "core/ops/shell_ops.h"
#include "core/records/sections.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/shell_settings.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

struct WindowCase {
    const char *name;
    const char *from;
    const char *to;
    int h, m;
    bool open;
};

class SectionWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SectionWindow, AvailableAt)
{
    const WindowCase c = GetParam();
    SectionRule r{true, parseDayTime(QString::fromLatin1(c.from)), parseDayTime(QString::fromLatin1(c.to))};
    // WindowCase has no PrintTo, so the message spells out the window and the time asked about.
    EXPECT_EQ(r.availableAt(QTime(c.h, c.m)), c.open) << c.from << "-" << c.to << " at " << c.h << ":" << c.m;
}

// The start belongs to the window and the end does not. When the start is later than the end, the
// window runs over midnight: with 22:00 to 2:00, 23:00 is open for being past the start and 1:59
// for being before the end, while 21:59 is neither. Equal times mean open all day, not never.
INSTANTIATE_TEST_SUITE_P(Cases, SectionWindow,
                         ::testing::Values(WindowCase{"overnight_before_midnight", "22:00", "2:00", 23, 0, true},
                                           WindowCase{"overnight_after_midnight", "22:00", "2:00", 1, 0, true},
                                           WindowCase{"overnight_last_minute_of_day", "22:00", "2:00", 23, 59, true},
                                           WindowCase{"overnight_end_is_closed", "22:00", "2:00", 2, 0, false},
                                           WindowCase{"overnight_minute_before_start", "22:00", "2:00", 21, 59, false},
                                           WindowCase{"overnight_minute_before_end", "22:00", "2:00", 1, 59, true},
                                           WindowCase{"day_end_is_closed", "9:00", "17:00", 17, 0, false},
                                           WindowCase{"day_start_is_open", "9:00", "17:00", 9, 0, true},
                                           WindowCase{"same_start_and_end_always_open", "8:00", "8:00", 3, 0, true},
                                           WindowCase{"no_start_always_open", "", "17:00", 23, 0, true}),
                         vexo::test::caseName);

TEST(SectionRuleTest, DisabledIsNeverAvailableAndLabelsPad)
{
    SectionRule off{false, DayTime{9, 0}, DayTime{17, 0}};
    // Noon lies inside 9:00 to 17:00, so only the switched-off flag can close it; the next line
    // shows the same without a window.
    EXPECT_FALSE(off.availableAt(QTime(12, 0)));
    EXPECT_FALSE(SectionRule{false}.availableAt(QTime(12, 0)));
    SectionRule r{true, parseDayTime(QStringLiteral("7:05")), parseDayTime(QStringLiteral("18:30"))};
    EXPECT_EQ(r.windowLabel(), QStringLiteral("07:05\u201318:30"));
    // A rule with a start but no end has no window to show, so its label is empty.
    EXPECT_EQ((SectionRule{true, DayTime{7, 5}}).windowLabel(), QString());
    EXPECT_FALSE(parseDayTime(QStringLiteral("705")).has_value());
    EXPECT_FALSE(parseDayTime(QStringLiteral("a:05")).has_value());
    EXPECT_EQ(sectionLabel(PortalSection::events), QStringLiteral("Calendar"));
    EXPECT_EQ(sectionGroup(PortalSection::focus), NavGroup::work);
}

class SectionRuleStore : public vexo::test::StoreTest {};

TEST_F(SectionRuleStore, SavesAndReadsAndDashboardIsAlwaysOn)
{
    blockOn(ops::saveSectionRule(store(), PortalSection::gaming, SectionRule{false, DayTime{7, 5}, DayTime{22, 0}}));
    // The setting holds the hour without padding, "7:05"; the leading zero seen in windowLabel()
    // is for display only.
    EXPECT_EQ(test::storedText(shell_settings::ruleFrom(PortalSection::gaming)), QStringLiteral("7:05"));
    const SectionRule r = blockOn(ops::sectionRule(store(), PortalSection::gaming));
    const SectionRule want{false, DayTime{7, 5}, DayTime{22, 0}};
    EXPECT_EQ(r, want);
    // Stored directly, past saveSectionRule, to show that the read itself ignores the value and
    // answers the default rule for the dashboard.
    test::storeText(shell_settings::ruleEnabled(PortalSection::dashboard), QStringLiteral("false"));
    EXPECT_EQ(blockOn(ops::sectionRule(store(), PortalSection::dashboard)), SectionRule());
}

// The shell reads every rule in one job; it must agree with the one-section read.
TEST_F(SectionRuleStore, AllRulesInOneReadAgreeWithEachRule)
{
    blockOn(ops::saveSectionRule(store(), PortalSection::gaming, SectionRule{false, DayTime{7, 5}, DayTime{22, 0}}));
    // A rule without an end checks that a missing half of the window comes back the same way from
    // both reads.
    blockOn(ops::saveSectionRule(store(), PortalSection::focus, SectionRule{true, DayTime{9, 0}, std::nullopt}));
    test::storeText(shell_settings::ruleEnabled(PortalSection::dashboard), QStringLiteral("false"));
    const QHash<PortalSection, SectionRule> all = blockOn(ops::sectionRules(store()));
    // Needed before the loop: value() answers a default rule for a section missing from the hash,
    // which could pass for a section that has no saved rule.
    ASSERT_EQ(all.size(), allSections().size());
    for (PortalSection s : allSections())
        EXPECT_EQ(all.value(s), blockOn(ops::sectionRule(store(), s))) << sectionName(s).toStdString();
}

// A coroutine of an earlier test may still hold the store it started on; once the store is
// reset, its next job fails at once instead of touching a store that is gone.
TEST_F(SectionRuleStore, AJobOnAResetStoreFailsAtOnce)
{
    // Taken before reopen(), so that the read below goes to the store the job started on.
    AppDb &old = store();
    test::storeText(dash_settings::kUserName, QStringLiteral("Ada"));
    reopen();
    EXPECT_FALSE(test::errorOf(settings::get(old, dash_settings::kUserName)).isEmpty());
    // The name is still readable after reopening, so the failure above comes from the old store
    // and not from lost data.
    EXPECT_EQ(test::storedText(dash_settings::kUserName), QStringLiteral("Ada"));
}
