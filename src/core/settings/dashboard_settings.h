// The dashboard's settings: each key with its default, spelled here once.
#pragma once

namespace vexo::dash_settings {

inline constexpr char kTodoSort[] = "dash_todo_sort"; // "manual", "priority" or "due"
inline constexpr char kTodoSortDefault[] = "manual";
inline constexpr char kShowDone[] = "dash_show_done"; // "true" or "false"
inline constexpr char kShowDoneDefault[] = "true";
inline constexpr char kUserName[] = "user_name";                 // the greeting's name; empty: none
inline constexpr char kLayout[] = "dash_layout_v1";              // the grid's blocks, JSON (device-local)
inline constexpr char kLayoutMobile[] = "dash_layout_mobile_v1"; // the narrow layout's (device-local)
inline constexpr char kGamePicks[] = "dash_game_picks";          // launcher ids, comma-separated (device-local)
inline constexpr char kShoppingList[] = "shopping_list";         // JSON array of {t, c}
inline constexpr char kShoppingListDefault[] = "[]";
inline constexpr char kCountdown[] = "dash_countdown";
inline constexpr char kQuotes[] = "dash_quotes";
inline constexpr char kClocks[] = "dash_clocks";
inline constexpr char kStickyText[] = "dash_sticky_text";
inline constexpr char kStickyInk[] = "dash_sticky_ink";

// The keys that stay on this device.
inline constexpr const char *kDeviceLocal[] = {kLayout, kLayoutMobile, kGamePicks};

} // namespace vexo::dash_settings
