// The cooking section's settings: each key with its default, spelled here once. The shopping
// list's key is the dashboard's (dash_settings::kShoppingList): both views share one list.
#pragma once

namespace vexo::cooking_settings {

inline constexpr char kUnits[] = "cooking_units"; // "metric" or "us"; a data change
inline constexpr char kUnitsDefault[] = "metric";
inline constexpr char kUnitsUs[] = "us";
// "1" while the narrow window's filter panel is open (device-local).
inline constexpr char kFiltersOpen[] = "cook_filters_open";

// The keys that stay on this device.
inline constexpr const char *kDeviceLocal[] = {kFiltersOpen};

} // namespace vexo::cooking_settings
