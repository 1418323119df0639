// The app lock's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::lock_settings {

using settings::Scope;
using settings::Setting;

// "1": a passcode guards the window.
inline constexpr Setting<bool> kEnabled{"lock_enabled", false, Scope::Synced};
// The passcode hash's salt.
inline constexpr Setting<QString> kSalt{"lock_salt", nullptr, Scope::Synced};
// The passcode's salted hash.
inline constexpr Setting<QString> kHash{"lock_hash", nullptr, Scope::Synced};
// Minutes away before it locks; 0 locks at once, and text that is no whole number reads as 5.
inline constexpr Setting<int> kTimeout{"lock_timeout_min", 5, Scope::Synced};
// "0": only the passcode unlocks; anything else, or nothing, allows biometrics too.
inline constexpr Setting<bool> kBiometric{"lock_biometric", true, Scope::Synced, settings::kUnlessZero};

inline constexpr settings::KeyRow kTable[] = {kEnabled, kSalt, kHash, kTimeout, kBiometric};

} // namespace vexo::lock_settings
