// The window's and the shell's settings: each key with its default, spelled here once.
#pragma once

#include "core/records/sections.h"
#include "core/settings/setting.h"

#include <QString>

namespace vexo::shell_settings {

inline constexpr char kWindowBounds[] = "window_bounds";     // the main window's rectangle
inline constexpr char kSidebarCompact[] = "sidebar_compact"; // "1": icons only
inline constexpr char kThemeMode[] = "theme_mode";           // "dark" or "light"
inline constexpr char kNavFolded[] = "nav_folded";           // the folded sidebar groups, comma-joined
inline constexpr char kOnboarded[] = "onboarded_v1";         // "done" once the welcome was shown
inline constexpr char kIntroPrefix[] = "intro_";             // + section name: "seen" once introduced

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kWindowBounds, nullptr, Scope::DeviceLocal}, {kSidebarCompact, nullptr, Scope::DeviceLocal},
    {kThemeMode, nullptr, Scope::DeviceLocal},    {kNavFolded, nullptr, Scope::Synced},
    {kOnboarded, nullptr, Scope::Synced},
};
inline constexpr settings::Family kFamilies[] = {
    {kIntroPrefix, Scope::DeviceLocal},
};

// A section's opening hours: section name + one of these ("projects_enabled", "journal_from").
inline constexpr char kRuleEnabled[] = "_enabled"; // "false" hides the section; anything else shows it
inline constexpr char kRuleFrom[] = "_from";       // "H:MM", empty: no start
inline constexpr char kRuleTo[] = "_to";           // "H:MM", empty: no end
inline constexpr const char *kRuleParts[] = {kRuleEnabled, kRuleFrom, kRuleTo};
inline constexpr Scope kRuleScope = Scope::Synced;

inline QString introKey(PortalSection section) { return QLatin1String(kIntroPrefix) + sectionName(section); }
inline QString ruleKey(PortalSection section, const char *part) { return sectionName(section) + QLatin1String(part); }

} // namespace vexo::shell_settings
