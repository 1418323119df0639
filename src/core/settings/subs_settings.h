// Setting keys of the subscriptions section, each with its default, spelled once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::subs {

using settings::Scope;
using settings::Setting;

// Which renewals the alert list announces: "1" on, any other text off; yearly ones are on and
// monthly ones off while nothing is stored.
inline constexpr Setting<bool> kAlertsYearly{"alert_subs_yearly", true, Scope::Synced};
inline constexpr Setting<bool> kAlertsMonthly{"alert_subs_monthly", false, Scope::Synced};
// The narrow layout's filter panel ("1" open), kept by VMobileFilters.
inline constexpr Setting<bool> kFiltersOpen{"subs_filters_open", false, Scope::DeviceLocal};

inline constexpr settings::KeyRow kTable[] = {kAlertsYearly, kAlertsMonthly, kFiltersOpen};

} // namespace vexo::subs
