// The window's and the shell's settings: each key with its default, spelled here once.
#pragma once

#include "core/records/sections.h"
#include "core/settings/setting.h"

#include <QString>

namespace vexo::shell_settings {

using settings::Scope;
using settings::Setting;

// The main window's rectangle.
inline constexpr Setting<QString> kWindowBounds{"window_bounds", nullptr, Scope::DeviceLocal};
// "1": icons only.
inline constexpr Setting<bool> kSidebarCompact{"sidebar_compact", false, Scope::DeviceLocal};
// "light" selects the light palette; anything else, or nothing, the dark one.
inline constexpr settings::Switch kLightOrDark{"light", "dark", true};
inline constexpr Setting<bool> kLightTheme{"theme_mode", false, Scope::DeviceLocal, kLightOrDark};
// The folded sidebar groups, comma-joined.
inline constexpr Setting<QString> kNavFolded{"nav_folded", nullptr, Scope::Synced};
// "done" once the welcome was shown; any stored text counts.
inline constexpr settings::Switch kDoneMark{"done", nullptr, false};
inline constexpr Setting<bool> kOnboarded{"onboarded_v1", false, Scope::Synced, kDoneMark};
// Per section: "intro_" + section name holds "seen" once introduced; the empty text (what
// replaying the introductions writes) means not yet.
inline constexpr settings::Switch kSeenMark{"seen", "", false};
inline constexpr settings::Family<bool> kIntro{"intro_", false, Scope::DeviceLocal, kSeenMark};

inline constexpr settings::KeyRow kTable[] = {kWindowBounds, kSidebarCompact, kLightTheme, kNavFolded, kOnboarded};
inline constexpr settings::FamilyRow kFamilies[] = {kIntro};

// A section's opening hours: section name + one of these ("projects_enabled", "journal_from").
inline constexpr char kRuleEnabled[] = "_enabled"; // "false" hides the section; anything else shows it
inline constexpr char kRuleFrom[] = "_from";       // "H:MM", empty: no start
inline constexpr char kRuleTo[] = "_to";           // "H:MM", empty: no end
inline constexpr const char *kRuleParts[] = {kRuleEnabled, kRuleFrom, kRuleTo};
inline constexpr Scope kRuleScope = Scope::Synced;

inline QString ruleKey(PortalSection section, const char *part) { return sectionName(section) + QLatin1String(part); }
inline settings::Member<bool> introSeen(PortalSection section) { return kIntro(sectionName(section)); }
// Written "true" or "false"; only "false" switches the section off.
inline settings::Member<bool> ruleEnabled(PortalSection section)
{
    return {ruleKey(section, kRuleEnabled), true, kRuleScope, settings::kUnlessFalse};
}
inline settings::Member<QString> ruleFrom(PortalSection section)
{
    return {ruleKey(section, kRuleFrom), nullptr, kRuleScope};
}
inline settings::Member<QString> ruleTo(PortalSection section)
{
    return {ruleKey(section, kRuleTo), nullptr, kRuleScope};
}

} // namespace vexo::shell_settings
