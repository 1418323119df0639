// The focus section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::focus_settings {

// The block profiles: JSON array of {"n": name, "s": [section names]}; missing means none.
inline constexpr settings::Setting<QString> kBlockProfiles{"focus_block_profiles", "[]", settings::Scope::Synced};

inline constexpr settings::KeyRow kTable[] = {kBlockProfiles};

} // namespace vexo::focus_settings
