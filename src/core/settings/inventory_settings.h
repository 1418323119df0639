// The inventory section's settings: each key with its default, spelled here once.
#pragma once

namespace vexo::inventory_settings {

// "1" while the narrow window's filter panel is open (device-local).
inline constexpr char kFiltersOpen[] = "inv_filters_open";

// The keys that stay on this device.
inline constexpr const char *kDeviceLocal[] = {kFiltersOpen};

} // namespace vexo::inventory_settings
