// The workout section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::workout_settings {

using settings::Scope;
using settings::Setting;

// One routine per weekday ("perday", the only value that selects it) or one for every day
// ("same", also when missing).
inline constexpr settings::Switch kPerDayOrSame{"perday", "same", true};
inline constexpr Setting<bool> kPerDay{"workout_mode", false, Scope::Synced, kPerDayOrSame};
// The weight unit: "lb" for pounds; any other value, or none, means kilograms.
inline constexpr settings::Switch kLbOrKg{"lb", "kg", true};
inline constexpr Setting<bool> kWeightInPounds{"unit_weight", false, Scope::Synced, kLbOrKg};
// The day each routine day got its first item ("0=2026-12-01;3=2026-12-05"): an earlier day
// cannot have been missed. Kept by the routine's writes; none for a routine older than it.
inline constexpr Setting<QString> kRoutineSince{"workout_routine_since", nullptr, Scope::Synced};

inline constexpr settings::KeyRow kTable[] = {kPerDay, kWeightInPounds, kRoutineSince};

} // namespace vexo::workout_settings
