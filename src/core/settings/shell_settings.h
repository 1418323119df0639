// The window's and the shell's settings: each key with its default, spelled here once.
#pragma once

namespace vexo::shell_settings {

inline constexpr char kWindowBounds[] = "window_bounds";     // the main window's rectangle (device-local)
inline constexpr char kSidebarCompact[] = "sidebar_compact"; // "1": icons only (device-local)
inline constexpr char kNavFolded[] = "nav_folded";           // the drawer's folded groups, joined by ","
inline constexpr char kThemeMode[] = "theme_mode";           // "dark" or "light" (device-local)
inline constexpr char kIntroPrefix[] = "intro_";             // + section name: introduction seen (device-local)

// The keys that stay on this device (besides every kIntroPrefix key).
inline constexpr const char *kDeviceLocal[] = {kWindowBounds, kSidebarCompact, kThemeMode};

} // namespace vexo::shell_settings
