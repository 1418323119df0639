// The workout section's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::workout_settings {

// One routine for every day ("same", also when missing) or one per weekday ("perday", the only
// value that selects it).
inline constexpr char kModeKey[] = "workout_mode";
inline constexpr char kModeSame[] = "same"; // the default
inline constexpr char kModePerDay[] = "perday";
// The weight unit: "kg" or "lb".
inline constexpr char kUnitWeight[] = "unit_weight";
// The day each routine day got its first item ("0=2026-12-01;3=2026-12-05"): an earlier day
// cannot have been missed. Kept by the routine's writes; none for a routine older than it.
inline constexpr char kRoutineSince[] = "workout_routine_since";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kModeKey, kModeSame, Scope::Synced},
    {kUnitWeight, nullptr, Scope::Synced},
    {kRoutineSince, nullptr, Scope::Synced},
};

} // namespace vexo::workout_settings
