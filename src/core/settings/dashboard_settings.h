// The dashboard's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::dash_settings {

inline constexpr char kTodoSort[] = "dash_todo_sort"; // "manual", "priority" or "due"
inline constexpr char kTodoSortDefault[] = "manual";
inline constexpr char kShowDone[] = "dash_show_done"; // "true" or "false"
inline constexpr char kShowDoneDefault[] = "true";
inline constexpr char kUserName[] = "user_name";                 // the greeting's name; empty: none
inline constexpr char kLayout[] = "dash_layout_v1";              // the grid's blocks, JSON
inline constexpr char kLayoutMobile[] = "dash_layout_mobile_v1"; // a phone's layout; never read here
inline constexpr char kGamePicks[] = "dash_game_picks";          // launcher ids, comma-separated
inline constexpr char kShoppingList[] = "shopping_list";         // JSON array of {t, c}
inline constexpr char kShoppingListDefault[] = "[]";
inline constexpr char kCountdown[] = "dash_countdown";
inline constexpr char kQuotes[] = "dash_quotes";
inline constexpr char kClocks[] = "dash_clocks";
inline constexpr char kStickyText[] = "dash_sticky_text";
inline constexpr char kStickyInk[] = "dash_sticky_ink";
// The music block: the address the user pasted and the player address made from it.
inline constexpr char kSpotifySourceUrl[] = "spotify_source_url";
inline constexpr char kSpotifyEmbedUrl[] = "spotify_embed_url";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kTodoSort, kTodoSortDefault, Scope::Synced},
    {kShowDone, kShowDoneDefault, Scope::Synced},
    {kUserName, nullptr, Scope::Synced},
    {kLayout, nullptr, Scope::DeviceLocal},
    {kLayoutMobile, nullptr, Scope::DeviceLocal},
    {kGamePicks, nullptr, Scope::DeviceLocal},
    {kShoppingList, kShoppingListDefault, Scope::Synced},
    {kCountdown, nullptr, Scope::Synced},
    {kQuotes, nullptr, Scope::Synced},
    {kClocks, nullptr, Scope::Synced},
    {kStickyText, nullptr, Scope::Synced},
    {kStickyInk, nullptr, Scope::Synced},
    {kSpotifySourceUrl, nullptr, Scope::Synced},
    {kSpotifyEmbedUrl, nullptr, Scope::Synced},
};

} // namespace vexo::dash_settings
