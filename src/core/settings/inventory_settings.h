// The inventory section's settings: each key with its default, spelled here once.
#pragma once

namespace vexo::inventory_settings {

// "1" while the narrow window's filter panel is open (device-local; the store's list holds it).
inline constexpr char kFiltersOpen[] = "inv_filters_open";

} // namespace vexo::inventory_settings
