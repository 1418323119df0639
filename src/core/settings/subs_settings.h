// Setting keys of the subscriptions section, each with its default, spelled once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::subs {

// Which renewals the alert list announces: "1" on, anything else off.
inline constexpr char kAlertsYearly[] = "alert_subs_yearly";   // on when missing
inline constexpr char kAlertsMonthly[] = "alert_subs_monthly"; // off when missing
inline constexpr char kAlertsYearlyDefault[] = "1";
inline constexpr char kAlertsMonthlyDefault[] = "0";
// The narrow layout's filter panel ("1" open), kept by VMobileFilters.
inline constexpr char kFiltersOpen[] = "subs_filters_open";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kAlertsYearly, kAlertsYearlyDefault, Scope::Synced},
    {kAlertsMonthly, kAlertsMonthlyDefault, Scope::Synced},
    {kFiltersOpen, nullptr, Scope::DeviceLocal},
};

} // namespace vexo::subs
