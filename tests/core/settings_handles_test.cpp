// The settings' typed handles: what each stored text reads as (as the readers before them read
// it), what a write stores (as every earlier version stored it), the change a write names, and
// the reads of several keys and of a family at once.
#include "core/settings/assistant_settings.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/events_settings.h"
#include "core/settings/films_settings.h"
#include "core/settings/finance_settings.h"
#include "core/settings/lock_settings.h"
#include "core/settings/projects_settings.h"
#include "core/settings/shell_settings.h"
#include "core/settings/subs_settings.h"
#include "core/settings/sync_settings.h"
#include "core/settings/workout_settings.h"
#include "core/store_changes.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;
using namespace vexo::settings;

namespace {

// Differs from "", which is a row holding empty text. Some handles tell the two apart: kOnboarded
// reads "" as true and no row as false.
constexpr const char *kNone = nullptr; // no row

// One case: decoding the stored text through the handle must give the value in reads. The name
// labels the case, so it has to be unique in the table.
struct SwitchRead {
    const char *name;
    Member<bool> handle;
    const char *stored;
    bool reads;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SwitchRead. Without it a failure would print the struct's raw bytes.
void PrintTo(const SwitchRead &c, std::ostream *os) { *os << c.name; }

// Needs no store: decoding works on the text alone.
class SwitchReads : public ::testing::TestWithParam<SwitchRead> {};

TEST_P(SwitchReads, AsTheReaderBeforeIt)
{
    const SwitchRead &c = GetParam();
    // A null pointer has to become an empty optional. Passing it to fromUtf8 would give a present
    // but empty text, and the cases without a row would then test the wrong thing.
    const std::optional<QString> stored =
        c.stored ? std::optional<QString>(QString::fromUtf8(c.stored)) : std::optional<QString>();
    EXPECT_EQ(c.handle.decode(stored), c.reads);
}

// Handles that depend on a project or a section come from functions. They are kept in constants
// here so that several rows of the table can share one.
const Member<bool> kanban = projects::kKanban(12);
const Member<bool> gamingOn = shell_settings::ruleEnabled(PortalSection::gaming);
const Member<bool> introSeen = shell_settings::introSeen(PortalSection::projects);

// Two things are pinned for a switch: what no row means, and which text decides. They are
// independent. kAlertsYearly and kLive are on with no row, yet "true" or "yes" turns them off,
// because once a row exists only "1" is on. kBiometric is on for anything but "0", so an empty
// text leaves it on. introSeen takes any text but the empty one as seen, while kOnboarded takes
// any row at all. Words match in exact case: "Light" is not the light theme.
INSTANTIATE_TEST_SUITE_P(
    Handles, SwitchReads,
    ::testing::Values(
        // Written "true"/"false"; only "false" hides done to-dos, only "true" shows a board.
        SwitchRead{"show_done_missing", dash_settings::kShowDone, kNone, true},
        SwitchRead{"show_done_false", dash_settings::kShowDone, "false", false},
        SwitchRead{"show_done_zero", dash_settings::kShowDone, "0", true},
        SwitchRead{"show_done_capital", dash_settings::kShowDone, "False", true},
        SwitchRead{"kanban_true", kanban, "true", true}, SwitchRead{"kanban_capital", kanban, "True", false},
        SwitchRead{"kanban_one", kanban, "1", false}, SwitchRead{"kanban_missing", kanban, kNone, false},
        SwitchRead{"section_false", gamingOn, "false", false}, SwitchRead{"section_empty", gamingOn, "", true},
        SwitchRead{"section_missing", gamingOn, kNone, true},
        // Written "1"/"0": either "1" alone is on, or "0" alone is off.
        SwitchRead{"lock_one", lock_settings::kEnabled, "1", true},
        SwitchRead{"lock_true", lock_settings::kEnabled, "true", false},
        SwitchRead{"lock_missing", lock_settings::kEnabled, kNone, false},
        SwitchRead{"biometric_zero", lock_settings::kBiometric, "0", false},
        SwitchRead{"biometric_empty", lock_settings::kBiometric, "", true},
        SwitchRead{"biometric_missing", lock_settings::kBiometric, kNone, true},
        SwitchRead{"yearly_missing", subs::kAlertsYearly, kNone, true},
        SwitchRead{"yearly_zero", subs::kAlertsYearly, "0", false},
        SwitchRead{"yearly_true", subs::kAlertsYearly, "true", false},
        SwitchRead{"monthly_missing", subs::kAlertsMonthly, kNone, false},
        SwitchRead{"monthly_one", subs::kAlertsMonthly, "1", true},
        SwitchRead{"seasons_true", films_settings::kAlertNewSeasons, "true", false},
        SwitchRead{"overlay_zero", kEventsShowPortal, "0", false},
        SwitchRead{"overlay_missing", kEventsShowPortal, kNone, true},
        SwitchRead{"live_missing", sync_settings::kLive, kNone, true},
        SwitchRead{"live_zero", sync_settings::kLive, "0", false},
        SwitchRead{"live_yes", sync_settings::kLive, "yes", false},
        SwitchRead{"auto_missing", sync_settings::kAuto, kNone, false},
        SwitchRead{"game_filters_missing", backlog_settings::kFiltersOpen, kNone, true},
        SwitchRead{"game_filters_zero", backlog_settings::kFiltersOpen, "0", false},
        SwitchRead{"hidden_true", fin::kMoneyHidden, "true", false},
        SwitchRead{"legacy_feed_zero", kGCalLegacyShow, "0", false},
        // Words of their own.
        SwitchRead{"theme_light", shell_settings::kLightTheme, "light", true},
        SwitchRead{"theme_capital", shell_settings::kLightTheme, "Light", false},
        SwitchRead{"pounds", workout_settings::kWeightInPounds, "lb", true},
        SwitchRead{"pounds_capital", workout_settings::kWeightInPounds, "LB", false},
        SwitchRead{"per_day", workout_settings::kPerDay, "perday", true},
        SwitchRead{"same", workout_settings::kPerDay, "same", false},
        SwitchRead{"per_day_missing", workout_settings::kPerDay, kNone, false},
        SwitchRead{"intro_seen", introSeen, "seen", true}, SwitchRead{"intro_other", introSeen, "1", true},
        SwitchRead{"intro_replayed", introSeen, "", false},
        SwitchRead{"onboarded_done", shell_settings::kOnboarded, "done", true},
        SwitchRead{"onboarded_empty", shell_settings::kOnboarded, "", true},
        SwitchRead{"onboarded_missing", shell_settings::kOnboarded, kNone, false}),
    vexo::test::caseName);

TEST(Handles, NumbersReadAsTheirReadersDid)
{
    // Turns a null pointer into "no row", as the switch cases do.
    const auto minutes = [](const char *stored) {
        return lock_settings::kTimeout.decode(stored ? std::optional(QString::fromUtf8(stored)) : std::nullopt);
    };
    // The default of 5 serves both a missing row and a text that is not a whole number. "2.5"
    // gives 5, not a rounded 2.
    EXPECT_EQ(minutes(kNone), 5);
    // Zero is a value of its own and must not fall back to the default.
    EXPECT_EQ(minutes("0"), 0);
    // Spaces around the number are ignored.
    EXPECT_EQ(minutes(" 15 "), 15);
    EXPECT_EQ(minutes("soon"), 5);
    EXPECT_EQ(minutes("2.5"), 5);

    const auto savings = [](const char *stored) {
        return fin::kSavings.decode(stored ? std::optional(QString::fromUtf8(stored)) : std::nullopt);
    };
    EXPECT_EQ(savings(kNone), 0);
    EXPECT_EQ(savings("12500.0"), 12500);
    EXPECT_EQ(savings(" 6000 "), 6000);
    // Exponents are read, so "1e3" is 1000.
    EXPECT_EQ(savings("1e3"), 1000);
    EXPECT_EQ(savings("12,5"), 0); // the C locale only
    EXPECT_EQ(savings("inf"), 0);
    EXPECT_EQ(savings("abc"), 0);
}

TEST(Handles, TextsReadAsStoredOrBlankAsTheDefault)
{
    using dash_settings::kTodoSort;
    EXPECT_EQ(kTodoSort.decode(std::nullopt), QStringLiteral("manual"));
    // For the sort, a text of spaces alone counts as blank and gives the default, just as no row
    // does.
    EXPECT_EQ(kTodoSort.decode(QStringLiteral("  ")), QStringLiteral("manual"));
    EXPECT_EQ(kTodoSort.decode(QStringLiteral("due")), QStringLiteral("due"));
    // A present value of the hub's tab applies unchecked, even an empty one.
    EXPECT_EQ(backlog_settings::kTab.decode(std::nullopt), QStringLiteral("games"));
    // The optional holds an empty QString here, so this is a present value and the default "games"
    // must not replace it.
    EXPECT_EQ(backlog_settings::kTab.decode(QString()), QString());
    // JSON lists and objects: the empty one while nothing is stored.
    EXPECT_EQ(dash_settings::kShoppingList.decode(std::nullopt), QStringLiteral("[]"));
    EXPECT_EQ(fin::kSavingsLog.decode(std::nullopt), QStringLiteral("[]"));
    // Budgets are a JSON object, so their empty form is "{}" where the two lists above have "[]".
    EXPECT_EQ(fin::kBudgets.decode(std::nullopt), QStringLiteral("{}"));
    // Stored JSON comes back unchanged, character for character.
    EXPECT_EQ(fin::kSavingsLog.decode(QStringLiteral(R"([{"d":"x","v":5}])")), QStringLiteral(R"([{"d":"x","v":5}])"));
}

// Unlike the decoding tests above, these go through a real store, with store() and sql() taken
// from StoreTest.
class HandleStore : public test::StoreTest {};

// A write through a handle stores the text every earlier version stored, names the change
// "settings/<key>", and reads back as written.
TEST_F(HandleStore, WritesStoreTheOldFormsAndNameTheChange)
{
    QStringList heard;
    // The connection ends with this object. It is declared after heard and so destroyed first,
    // which means the lambda can't run on a list that is gone.
    QObject listening;
    QObject::connect(&store().changed, &ObservableInt::valueChanged, &listening,
                     [&heard] { heard << lastTouchedTables(); });
    // Writes a value, checks the change it announced and the value read back, then returns the raw
    // stored text for the caller to compare. Reading back alone would not notice a changed stored
    // form, since writer and reader could change together.
    const auto wrote = [&](auto handle, auto value) {
        blockOn(settings::set(handle, value));
        // With nothing heard the index is -1, for which value() returns an empty text, so the
        // check fails instead of reading outside the list.
        EXPECT_EQ(heard.value(heard.size() - 1), QStringLiteral("settings/") + handle.name());
        EXPECT_EQ(blockOn(settings::get(handle)), value) << handle.name().toStdString();
        return test::storedText(handle).value_or(QStringLiteral("<none>"));
    };
    EXPECT_EQ(wrote(dash_settings::kShowDone, false), QStringLiteral("false"));
    EXPECT_EQ(wrote(dash_settings::kShowDone, true), QStringLiteral("true"));
    EXPECT_EQ(wrote(projects::kKanban(7), true), QStringLiteral("true"));
    EXPECT_EQ(wrote(shell_settings::ruleEnabled(PortalSection::journal), false), QStringLiteral("false"));
    EXPECT_EQ(wrote(lock_settings::kEnabled, true), QStringLiteral("1"));
    EXPECT_EQ(wrote(lock_settings::kEnabled, false), QStringLiteral("0"));
    EXPECT_EQ(wrote(subs::kAlertsYearly, false), QStringLiteral("0"));
    EXPECT_EQ(wrote(shell_settings::kLightTheme, true), QStringLiteral("light"));
    EXPECT_EQ(wrote(shell_settings::kLightTheme, false), QStringLiteral("dark"));
    EXPECT_EQ(wrote(workout_settings::kWeightInPounds, false), QStringLiteral("kg"));
    EXPECT_EQ(wrote(workout_settings::kPerDay, true), QStringLiteral("perday"));
    EXPECT_EQ(wrote(workout_settings::kPerDay, false), QStringLiteral("same"));
    EXPECT_EQ(wrote(shell_settings::introSeen(PortalSection::inventory), true), QStringLiteral("seen"));
    // Turning this off stores an empty text, which introSeen decodes as not seen.
    EXPECT_EQ(wrote(shell_settings::introSeen(PortalSection::inventory), false), QString());
    // Only true is written: any row, even an empty one, reads as onboarded, so no text could stand
    // for false.
    EXPECT_EQ(wrote(shell_settings::kOnboarded, true), QStringLiteral("done"));
    EXPECT_EQ(wrote(lock_settings::kTimeout, 0), QStringLiteral("0"));
    // A whole amount keeps its ".0", so 12500.0 is stored as "12500.0" and not "12500".
    EXPECT_EQ(wrote(fin::kSavings, 12500.0), QStringLiteral("12500.0"));
    // Fractions are stored in their short form, without the digits of binary rounding.
    EXPECT_EQ(wrote(fin::kHousePaid, 0.3), QStringLiteral("0.3"));
    EXPECT_EQ(wrote(dash_settings::kTodoSort, QStringLiteral("priority")), QStringLiteral("priority"));
}

// A handle keeps its row's scope: a write of this device's own setting is no data change (nothing
// to back up or sync), a write of the user's data is one.
TEST_F(HandleStore, WritesKeepTheirScope)
{
    // Notes both counters before the write and tells whether dataChanged rose. Starting from the
    // current values lets the calls follow one another in a single store.
    const auto isDataChange = [&](auto handle, auto value) {
        const int changed = store().changed.value(), data = store().dataChanged.value();
        blockOn(settings::set(handle, value));
        // Every write here has to raise this counter. Otherwise a write that announced nothing
        // would pass as a device-local one.
        EXPECT_GT(store().changed.value(), changed) << handle.name().toStdString();
        return store().dataChanged.value() > data;
    };
    EXPECT_FALSE(isDataChange(fin::kMoneyHidden, true));
    EXPECT_FALSE(isDataChange(fin::kProfile, QStringLiteral("3")));
    EXPECT_FALSE(isDataChange(kAiProvider, QStringLiteral("openai")));
    // The scope also holds for a key built from a family's prefix and a name, here the model of
    // one provider.
    EXPECT_FALSE(isDataChange(kAiModel(QStringLiteral("openai")), QStringLiteral("gpt")));
    EXPECT_FALSE(isDataChange(shell_settings::kLightTheme, true));
    EXPECT_FALSE(isDataChange(shell_settings::introSeen(PortalSection::journal), true));
    EXPECT_TRUE(isDataChange(dash_settings::kShowDone, false));
    EXPECT_TRUE(isDataChange(projects::kKanban(3), true));
    EXPECT_TRUE(isDataChange(fin::kSavings, 10.0));
    // Both this and introSeen above are kept per section, yet the rule is the user's data and the
    // intro belongs to the device.
    EXPECT_TRUE(isDataChange(shell_settings::ruleEnabled(PortalSection::gaming), false));
}

TEST_F(HandleStore, SeveralKeysInOneReadAndAFamilyByItsExactPrefix)
{
    test::storeText(fin::kSavings, QStringLiteral("42.5"));
    // Plain SQL is used to plant null values and keys that resemble the family's. In a LIKE
    // pattern "_" matches any character and letters match in either case, so 'storeXstats_3' and
    // 'STORE_STATS_2' would both slip in.
    sql([](Sql &s) {
        s.execScript(QStringLiteral("INSERT INTO settings (key, value) VALUES ('fin_budgets', NULL), "
                                    "('store_stats_1', 'a'), ('STORE_STATS_2', 'b'), ('storeXstats_3', 'c'), "
                                    "('store_stats_', 'd'), ('store_stats_4', NULL)"));
    });
    // One call reads three keys in three states: a row with a value, a row holding null, and no
    // row.
    const Stored stored = blockOn(settings::getAll({fin::kSavings.name(), fin::kBudgets.name(), fin::kProfile.name()}));
    EXPECT_EQ(stored.get(fin::kSavings), 42.5);
    EXPECT_EQ(stored.get(fin::kBudgets), QStringLiteral("{}")); // a null value is no value
    EXPECT_EQ(stored.text(fin::kProfile.name()), std::nullopt);

    // Members are keyed by what follows the prefix. Of the five planted rows only 1 and 4 come
    // back: the others have another case, another character, or nothing after the prefix. A null
    // value is kept here as empty text, whereas getAll treats it as no value.
    const QMap<QString, QString> members = blockOn(settings::members(projects::kStoreStats));
    EXPECT_EQ(members,
              (QMap<QString, QString>{{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("4"), QString()}}));
    EXPECT_EQ(projects::kStoreStats.change(), QStringLiteral("settings/store_stats_*"));
    // A change to a single member has to reach whoever watches the whole family, through the "*"
    // at the end of the family's change.
    EXPECT_TRUE(touchesTables({projects::kStoreStats(4).change()}, {projects::kStoreStats.change()}));
    // A per-project key of another family must not match, even for the same project id.
    EXPECT_FALSE(touchesTables({projects::kKanban(4).change()}, {projects::kStoreStats.change()}));
}

} // namespace
