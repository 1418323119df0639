// The cooking section's settings: each key with its default, spelled here once. The shopping
// list's key is the dashboard's (dash_settings::kShoppingList): both views share one list.
#pragma once

#include "core/settings/setting.h"

namespace vexo::cooking_settings {

using settings::Scope;
using settings::Setting;

// The unit system quantities show in: "metric" or "us".
inline constexpr char kUnitsMetric[] = "metric";
inline constexpr char kUnitsUs[] = "us";
inline constexpr Setting<QString> kUnits{"cooking_units", kUnitsMetric, Scope::Synced};
// "1" while the narrow window's filter panel is open.
inline constexpr Setting<bool> kFiltersOpen{"cook_filters_open", false, Scope::DeviceLocal};

inline constexpr settings::KeyRow kTable[] = {kUnits, kFiltersOpen};

} // namespace vexo::cooking_settings
