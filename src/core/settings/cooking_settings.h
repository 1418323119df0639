// The cooking section's settings: each key with its default, spelled here once. The shopping
// list's key is the dashboard's (dash_settings::kShoppingList): both views share one list.
#pragma once

namespace vexo::cooking_settings {

inline constexpr char kUnits[] = "cooking_units"; // "metric" or "us"; a data change
inline constexpr char kUnitsDefault[] = "metric";
inline constexpr char kUnitsUs[] = "us";
// "1" while the narrow window's filter panel is open (device-local; the store's list holds it).
inline constexpr char kFiltersOpen[] = "cook_filters_open";

} // namespace vexo::cooking_settings
