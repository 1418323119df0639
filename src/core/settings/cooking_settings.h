// The cooking section's settings: each key with its default, spelled here once. The shopping
// list's key is the dashboard's (dash_settings::kShoppingList): both views share one list.
#pragma once

#include "core/settings/setting.h"

namespace vexo::cooking_settings {

inline constexpr char kUnits[] = "cooking_units"; // "metric" or "us"
inline constexpr char kUnitsDefault[] = "metric";
inline constexpr char kUnitsUs[] = "us";
// "1" while the narrow window's filter panel is open.
inline constexpr char kFiltersOpen[] = "cook_filters_open";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kUnits, kUnitsDefault, Scope::Synced},
    {kFiltersOpen, nullptr, Scope::DeviceLocal},
};

} // namespace vexo::cooking_settings
