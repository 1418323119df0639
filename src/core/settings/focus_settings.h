// The focus section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::focus_settings {

// The block profiles: JSON array of {"n": name, "s": [section names]}; missing means none.
inline constexpr char kBlockProfiles[] = "focus_block_profiles";

inline constexpr settings::Setting kTable[] = {
    {kBlockProfiles, nullptr, settings::Scope::Synced},
};

} // namespace vexo::focus_settings
