// The inventory section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::inventory_settings {

// "1" while the narrow window's filter panel is open.
inline constexpr settings::Setting<bool> kFiltersOpen{"inv_filters_open", false, settings::Scope::DeviceLocal};

inline constexpr settings::KeyRow kTable[] = {kFiltersOpen};

} // namespace vexo::inventory_settings
