// The dashboard's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::dash_settings {

using settings::Scope;
using settings::Setting;

// The to-do block's order: "manual", "priority" or "due"; a blank value is the manual order.
inline constexpr char kSortManual[] = "manual";
inline constexpr Setting<QString> kTodoSort{"dash_todo_sort", kSortManual, Scope::Synced, settings::kBlankIsDefault};
// Whether done to-dos show: stored "true" or "false", and only "false" hides them.
inline constexpr Setting<bool> kShowDone{"dash_show_done", true, Scope::Synced, settings::kUnlessFalse};
// The greeting's name; empty: none.
inline constexpr Setting<QString> kUserName{"user_name", nullptr, Scope::Synced};
// The grid's blocks, JSON.
inline constexpr Setting<QString> kLayout{"dash_layout_v1", nullptr, Scope::DeviceLocal};
// A phone's layout of the same form; never read here.
inline constexpr Setting<QString> kLayoutMobile{"dash_layout_mobile_v1", nullptr, Scope::DeviceLocal};
// Launcher ids, comma-separated.
inline constexpr Setting<QString> kGamePicks{"dash_game_picks", nullptr, Scope::DeviceLocal};
// JSON array of {t, c}, shared with the cooking section.
inline constexpr Setting<QString> kShoppingList{"shopping_list", "[]", Scope::Synced};
inline constexpr Setting<QString> kCountdown{"dash_countdown", nullptr, Scope::Synced};
inline constexpr Setting<QString> kQuotes{"dash_quotes", nullptr, Scope::Synced};
inline constexpr Setting<QString> kClocks{"dash_clocks", nullptr, Scope::Synced};
inline constexpr Setting<QString> kStickyText{"dash_sticky_text", nullptr, Scope::Synced};
inline constexpr Setting<QString> kStickyInk{"dash_sticky_ink", nullptr, Scope::Synced};
// The music block: the address the user pasted and the player address made from it.
inline constexpr Setting<QString> kSpotifySourceUrl{"spotify_source_url", nullptr, Scope::Synced};
inline constexpr Setting<QString> kSpotifyEmbedUrl{"spotify_embed_url", nullptr, Scope::Synced};

inline constexpr settings::KeyRow kTable[] = {
    kTodoSort,  kShowDone, kUserName, kLayout,     kLayoutMobile, kGamePicks,        kShoppingList,
    kCountdown, kQuotes,   kClocks,   kStickyText, kStickyInk,    kSpotifySourceUrl, kSpotifyEmbedUrl,
};

} // namespace vexo::dash_settings
