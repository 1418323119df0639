// What export, import and merge keep of this device, as the settings registry classes its keys.
#include "services/sync_keys.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// One row of the table: a settings key and the answer each of the three sync_keys lookups must
// give for it. The flags are positional in the braces, so swapping two of them still compiles and
// only shows as a failing case.
struct Kept {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores; it need not equal the key, as a_peer_s_own_key with new_key shows.
    const char *name;
    const char *key;
    // True in these rows only where byMerge is true as well.
    bool byImport;
    // Can be true alone: data_rev is kept by a merge but not by every import, so its row reads
    // false, true, false.
    bool byMerge;
    // Independent of the other two in the lookup, though each row that sets it is also kept by
    // both: sync_code is true three times, sync_host is kept but not secret.
    bool secret;
};

class SyncKeys : public ::testing::TestWithParam<Kept> {};

TEST_P(SyncKeys, KeptAsTheRegistrySays)
{
    const QString key = QString::fromLatin1(GetParam().key);
    // EXPECT rather than ASSERT, so one wrong answer doesn't hide the other two for the same key.
    EXPECT_EQ(sync_keys::keptByEveryImport(key), GetParam().byImport);
    EXPECT_EQ(sync_keys::keptByMerge(key), GetParam().byMerge);
    EXPECT_EQ(sync_keys::isSecretKey(key), GetParam().secret);
}

// The settings a sync import and the merge never take from another device, then the wider set
// that every import keeps, then the data that travels.
INSTANTIATE_TEST_SUITE_P(
    Registry, SyncKeys,
    ::testing::Values(
        Kept{"sync_host", "sync_host", true, true, false},
        Kept{"sync_code_client", "sync_code_client", true, true, true},
        Kept{"sync_auto", "sync_auto", true, true, false}, Kept{"sync_server_on", "sync_server_on", true, true, false},
        Kept{"sync_code", "sync_code", true, true, true}, Kept{"sync_last", "sync_last", true, true, false},
        Kept{"dash_layout_v1", "dash_layout_v1", true, true, false},
        Kept{"dash_layout_mobile_v1", "dash_layout_mobile_v1", true, true, false},
        Kept{"window_bounds", "window_bounds", true, true, false},
        Kept{"sidebar_compact", "sidebar_compact", true, true, false},
        Kept{"flutter_path", "flutter_path", true, true, false}, Kept{"backup_dir", "backup_dir", true, true, false},
        Kept{"backup_freq", "backup_freq", true, true, false}, Kept{"backup_last", "backup_last", true, true, false},
        Kept{"backup_rev", "backup_rev", true, true, false}, Kept{"theme_mode", "theme_mode", true, true, false},
        Kept{"dash_game_picks", "dash_game_picks", true, true, false},
        Kept{"sync_live", "sync_live", true, true, false}, Kept{"game_scan_dirs", "game_scan_dirs", true, true, false},
        Kept{"folder_sync_device", "folder_sync_device", true, true, false},
        Kept{"folder_sync_dir", "folder_sync_dir", true, true, false},
        Kept{"films_tmdb_base", "films_tmdb_base", true, true, false},
        Kept{"ai_base_openai", "ai_base_openai", true, true, false},
        Kept{"money_hidden", "money_hidden", true, true, false},
        Kept{"intro_journal", "intro_journal", true, true, false},
        Kept{"ai_key_anthropic", "ai_key_anthropic", true, true, true}, Kept{"tmdb_key", "tmdb_key", true, true, true},
        Kept{"data_rev", "data_rev", false, true, false}, Kept{"currency", "currency", false, false, false},
        Kept{"media_filters", "media_filters", false, false, false},
        Kept{"folder_sync_last", "folder_sync_last", false, false, false},
        Kept{"a_peer_s_own_key", "new_key", false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
