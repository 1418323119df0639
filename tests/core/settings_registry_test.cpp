// The settings registry: every key's scope, the lists built from it, and the store's use of it.
#include "core/settings/backup_settings.h"
#include "core/settings/registry.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <QSet>

using namespace vexo;
using namespace vexo::settings;

namespace {

// One key and the scope it must have. The name labels the test case and differs from the key where
// the key is a sample, such as kanban_12 for the board of any project.
struct Classed {
    const char *name;
    const char *key;
    Scope scope;
};

// Has no store: the three checks call functions that need only the key.
class KeyScope : public ::testing::TestWithParam<Classed> {};

// The store's device-local test answers from the registry: a device-local or secret key is no
// data change, every other key is.
TEST_P(KeyScope, AsTheRegistryClassesIt)
{
    const QString key = QString::fromLatin1(GetParam().key);
    // The scope decides the two answers below. "tmdb_key" is secret, so both are true;
    // "theme_mode" is device-local but not secret; "currency" is neither.
    EXPECT_EQ(scopeOf(key), GetParam().scope);
    // A secret counts as device-local too, which is why this tests for anything but Synced.
    EXPECT_EQ(AppDb::_isDeviceLocalKey(key), GetParam().scope != Scope::Synced);
    EXPECT_EQ(isSecret(key), GetParam().scope == Scope::Secret);
}

// Scopes are spelled out here and not taken from the registry, so changing one there fails a case
// until this table agrees. Similar names can differ: backlog_filters is synced but
// backlog_filters_open is not, folder_sync_last is synced but folder_sync_dir is not, and
// stt_language, stt_model and stt_key have three different scopes. The names in the first column
// become parts of test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Registry, KeyScope,
    ::testing::Values(
        // This device's own: the window, sync, backups, layout, theme, view state, hidden amounts.
        Classed{"data_rev", "data_rev", Scope::DeviceLocal}, Classed{"sync_host", "sync_host", Scope::DeviceLocal},
        Classed{"sync_auto", "sync_auto", Scope::DeviceLocal},
        Classed{"sync_server_on", "sync_server_on", Scope::DeviceLocal},
        Classed{"sync_last", "sync_last", Scope::DeviceLocal}, Classed{"sync_live", "sync_live", Scope::DeviceLocal},
        Classed{"sync_paused", "sync_paused", Scope::DeviceLocal},
        Classed{"backup_dir", "backup_dir", Scope::DeviceLocal},
        Classed{"backup_freq", "backup_freq", Scope::DeviceLocal},
        Classed{"backup_last", "backup_last", Scope::DeviceLocal},
        Classed{"backup_rev", "backup_rev", Scope::DeviceLocal},
        Classed{"dash_layout_v1", "dash_layout_v1", Scope::DeviceLocal},
        Classed{"dash_layout_mobile_v1", "dash_layout_mobile_v1", Scope::DeviceLocal},
        Classed{"dash_game_picks", "dash_game_picks", Scope::DeviceLocal},
        Classed{"window_bounds", "window_bounds", Scope::DeviceLocal},
        Classed{"sidebar_compact", "sidebar_compact", Scope::DeviceLocal},
        Classed{"theme_mode", "theme_mode", Scope::DeviceLocal},
        Classed{"flutter_path", "flutter_path", Scope::DeviceLocal},
        Classed{"fin_profile", "fin_profile", Scope::DeviceLocal},
        Classed{"fin_filters_open", "fin_filters_open", Scope::DeviceLocal},
        Classed{"subs_filters_open", "subs_filters_open", Scope::DeviceLocal},
        Classed{"money_hidden", "money_hidden", Scope::DeviceLocal},
        Classed{"inv_filters_open", "inv_filters_open", Scope::DeviceLocal},
        Classed{"cook_filters_open", "cook_filters_open", Scope::DeviceLocal},
        Classed{"backlog_filters_open", "backlog_filters_open", Scope::DeviceLocal},
        Classed{"media_filters_open", "media_filters_open", Scope::DeviceLocal},
        Classed{"books_filters_open", "books_filters_open", Scope::DeviceLocal},
        Classed{"backlog_tab", "backlog_tab", Scope::DeviceLocal},
        Classed{"backlog_poster_size", "backlog_poster_size", Scope::DeviceLocal},
        Classed{"gaming_cover_size", "gaming_cover_size", Scope::DeviceLocal},
        Classed{"game_scan_dirs", "game_scan_dirs", Scope::DeviceLocal},
        Classed{"events_view", "events_view", Scope::DeviceLocal},
        Classed{"events_show_portal", "events_show_portal", Scope::DeviceLocal},
        Classed{"intro_of_a_section", "intro_projects", Scope::DeviceLocal},
        // Places and identities of this device.
        Classed{"ai_base_ollama", "ai_base_ollama", Scope::DeviceLocal},
        Classed{"stt_base", "stt_base", Scope::DeviceLocal},
        Classed{"films_tmdb_base", "films_tmdb_base", Scope::DeviceLocal},
        Classed{"books_cover_base", "books_cover_base", Scope::DeviceLocal},
        Classed{"gaming_steamgriddb_base", "gaming_steamgriddb_base", Scope::DeviceLocal},
        Classed{"folder_sync_dir", "folder_sync_dir", Scope::DeviceLocal},
        Classed{"folder_sync_auto", "folder_sync_auto", Scope::DeviceLocal},
        Classed{"folder_sync_device", "folder_sync_device", Scope::DeviceLocal},
        // The assistant's and the transcriber's connection: what works on one device only.
        Classed{"ai_provider", "ai_provider", Scope::DeviceLocal},
        Classed{"ai_model_openai", "ai_model_openai", Scope::DeviceLocal},
        Classed{"stt_model", "stt_model", Scope::DeviceLocal},
        // Secrets.
        Classed{"sync_code", "sync_code", Scope::Secret},
        Classed{"sync_code_client", "sync_code_client", Scope::Secret}, Classed{"stt_key", "stt_key", Scope::Secret},
        Classed{"ai_key_openai", "ai_key_openai", Scope::Secret},
        Classed{"steamgriddb_key", "steamgriddb_key", Scope::Secret}, Classed{"tmdb_key", "tmdb_key", Scope::Secret},
        // The user's data.
        Classed{"currency", "currency", Scope::Synced}, Classed{"stt_language", "stt_language", Scope::Synced},
        Classed{"workout_mode", "workout_mode", Scope::Synced},
        Classed{"focus_block_profiles", "focus_block_profiles", Scope::Synced},
        Classed{"fin_budgets", "fin_budgets", Scope::Synced},
        Classed{"backlog_filters", "backlog_filters", Scope::Synced},
        Classed{"media_filters", "media_filters", Scope::Synced},
        Classed{"project_card_style", "project_card_style", Scope::Synced},
        Classed{"kanban_of_a_project", "kanban_12", Scope::Synced},
        Classed{"store_stats_of_a_project", "store_stats_12", Scope::Synced},
        Classed{"section_rule", "journal_from", Scope::Synced}, Classed{"nav_folded", "nav_folded", Scope::Synced},
        Classed{"lock_hash", "lock_hash", Scope::Synced},
        Classed{"folder_sync_last", "folder_sync_last", Scope::Synced}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Registry, EachKeyIsSpelledOnceAndReadsAsOneScope)
{
    // Keys start with a small letter and go on with small letters, digits and underscores.
    static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9_]*$"));
    // Collects the single keys, both to catch one listed twice and for the samples checked at the
    // end.
    QSet<QString> seen;
    // Covers only keys spelled out in full. Those formed from a family's prefix are checked
    // through families().
    for (const Entry &e : all()) {
        EXPECT_TRUE(shape.match(e.key).hasMatch()) << e.key.toStdString();
        EXPECT_FALSE(seen.contains(e.key)) << "in two tables: " << e.key.toStdString();
        seen.insert(e.key);
        // No family takes in a single key of another scope.
        for (const FamilyRow &f : families())
            EXPECT_FALSE(e.key.startsWith(QLatin1String(f.prefix))) << e.key.toStdString() << " under " << f.prefix;
    }
    // No prefix may begin with another, so a key can belong to at most one family and the order of
    // lookup can't change its scope. A row is told from itself by address, which relies on
    // families() giving the same rows on both calls. Two rows with an equal prefix fail as well,
    // since each begins with the other.
    for (const FamilyRow &a : families())
        for (const FamilyRow &b : families())
            EXPECT_TRUE(&a == &b || !QLatin1String(a.prefix).startsWith(QLatin1String(b.prefix))) << a.prefix;
    // Every section's rule keys are there.
    EXPECT_TRUE(seen.contains(QStringLiteral("meetings_enabled")));
    // These two keys, from different sections and with different endings, stand as samples for the
    // rest.
    EXPECT_TRUE(seen.contains(QStringLiteral("dashboard_to")));
}

TEST(Registry, ListsAreBuiltFromTheTables)
{
    const QStringList secrets = keysOf(Scope::Secret);
    // Compared as sets, so the order of the list is free but its content is exact: a new single
    // secret has to be added here. ai_key_openai is missing although its scope is Secret, because
    // it belongs to a family and keysOf lists single keys.
    EXPECT_EQ(QSet<QString>(secrets.cbegin(), secrets.cend()),
              (QSet<QString>{QStringLiteral("stt_key"), QStringLiteral("steamgriddb_key"), QStringLiteral("tmdb_key"),
                             QStringLiteral("sync_code"), QStringLiteral("sync_code_client")}));
    const QStringList local = keysOf(Scope::DeviceLocal);
    EXPECT_TRUE(local.contains(QStringLiteral("window_bounds")));
    // This differs from _isDeviceLocalKey, which answers true for a secret. Code that wants
    // everything kept on the device must ask for both scopes.
    EXPECT_FALSE(local.contains(QStringLiteral("sync_code"))); // a secret is listed as one
    EXPECT_FALSE(keysOf(Scope::Synced).contains(QStringLiteral("theme_mode")));
    // A key with a stated default reads as it while no row holds one.
    EXPECT_EQ(backup_settings::kBackupFreq.decode(std::nullopt), QStringLiteral("daily"));
}

TEST(Registry, AnUnknownKeyIsNoneOfThem)
{
    // "intro_" and "kanban_" are prefixes with nothing after them, which is not enough to be a
    // member. "window_bounds_" has one character too many, so a single key must match in full and
    // not just at its start.
    for (const char *key : {"", "intro_", "kanban_", "window_bounds_", "no_such_key"}) {
        EXPECT_FALSE(isRegistered(QString::fromLatin1(key))) << key;
        // An unknown key is not device-local, so writing one counts as a change of the user's
        // data.
        EXPECT_FALSE(AppDb::_isDeviceLocalKey(QString::fromLatin1(key))) << key;
    }
}

// Uses a real store, because it is the store's own calls that note unknown keys.
class RegistryStore : public test::StoreTest {};

// The store notes a key that no table holds, once, and keeps serving it.
TEST_F(RegistryStore, TheStoreNotesAKeyOutsideTheRegistry)
{
    // First come calls that must leave no note: a single key, a prefix that begins several known
    // keys, and the prefix of a family.
    blockOn(store().setSetting(QStringLiteral("theme_mode"), QStringLiteral("dark")));
    blockOn(store().settingsWithPrefix(QStringLiteral("fin_")));
    blockOn(store().settingsWithPrefix(QStringLiteral("store_stats_")));
    EXPECT_TRUE(unregisteredKeysSeen().isEmpty());

    blockOn(store().setSetting(QStringLiteral("not_a_key"), QStringLiteral("x")));
    // The key is used a second time here, after the write, yet the list below holds it once.
    EXPECT_EQ(blockOn(store().getSetting(QStringLiteral("not_a_key"))), QStringLiteral("x"));
    blockOn(store().settingsWithPrefix(QStringLiteral("nothing_")));
    // Notes stand in the order they were first seen. A prefix that no known key begins with is
    // noted just like a key.
    EXPECT_EQ(unregisteredKeysSeen(), (QStringList{QStringLiteral("not_a_key"), QStringLiteral("nothing_")}));
    // The list is reached through free functions and not through the store, so it has to be
    // emptied here or these notes would still be there for a later test that expects none.
    forgetUnregisteredKeys();
}

// A key that the store's old list missed but import and merge kept is this device's now: writing
// it no longer stamps a data change.
TEST_F(RegistryStore, FolderSyncDeviceIsNoDataChange)
{
    // The counter is read first so that the checks depend only on the writes below.
    const int data = store().dataChanged.value();
    blockOn(store().setSetting(QStringLiteral("folder_sync_device"), QStringLiteral("abc")));
    EXPECT_EQ(store().dataChanged.value(), data);
    // A synced key raises the same counter by exactly one. This shows that the counter works, so
    // the unchanged value above comes from the key's scope.
    blockOn(store().setSetting(QStringLiteral("currency"), QStringLiteral("EUR")));
    EXPECT_EQ(store().dataChanged.value(), data + 1);
}

} // namespace
