// The inventory section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::inventory_settings {

// "1" while the narrow window's filter panel is open.
inline constexpr char kFiltersOpen[] = "inv_filters_open";

inline constexpr settings::Setting kTable[] = {
    {kFiltersOpen, nullptr, settings::Scope::DeviceLocal},
};

} // namespace vexo::inventory_settings
