// The projects section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::projects {

using settings::Scope;

// The grid's card style by name: "squared", "card" or "spotlight"; anything else reads as card.
inline constexpr settings::Setting<QString> kCardStyle{"project_card_style", "card", Scope::Synced};
// The project runner's tool: the full path of the flutter command on this device.
inline constexpr settings::Setting<QString> kFlutterPath{"flutter_path", nullptr, Scope::DeviceLocal};
// Per project: "kanban_" + id holds "true" for a board of its to-dos; anything else (a capitalised
// True, a 1, nothing) is a list. Written "true" or "false".
inline constexpr settings::Family<bool> kKanban{"kanban_", false, Scope::Synced, settings::kTrue};
// Per project: "store_stats_" + id holds the app stores' latest figures as JSON.
inline constexpr settings::Family<QString> kStoreStats{"store_stats_", nullptr, Scope::Synced};

inline constexpr settings::KeyRow kTable[] = {kCardStyle, kFlutterPath};
inline constexpr settings::FamilyRow kFamilies[] = {kKanban, kStoreStats};

} // namespace vexo::projects
