// The app lock's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::lock_settings {

inline constexpr char kEnabled[] = "lock_enabled";     // "1": a passcode guards the window
inline constexpr char kSalt[] = "lock_salt";           // the passcode hash's salt
inline constexpr char kHash[] = "lock_hash";           // the passcode's salted hash
inline constexpr char kTimeout[] = "lock_timeout_min"; // minutes away before it locks
inline constexpr char kBiometric[] = "lock_biometric"; // "0": only the passcode unlocks

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kEnabled, nullptr, Scope::Synced}, {kSalt, nullptr, Scope::Synced},      {kHash, nullptr, Scope::Synced},
    {kTimeout, nullptr, Scope::Synced}, {kBiometric, nullptr, Scope::Synced},
};

} // namespace vexo::lock_settings
