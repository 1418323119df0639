// The settings of sync with a paired device: each key with its default, spelled here once. All
// of them belong to this device; the pairing codes are secrets (the credential store keeps them
// where one answers, else a settings row that never leaves the device).
#pragma once

#include "core/settings/setting.h"

namespace vexo::sync_settings {

using settings::Scope;
using settings::Setting;

// The other device's address; trimmed.
inline constexpr Setting<QString> kHost{"sync_host", nullptr, Scope::DeviceLocal};
// The other device's code.
inline constexpr Setting<QString> kClientCode{"sync_code_client", nullptr, Scope::Secret};
// This device's code.
inline constexpr Setting<QString> kCode{"sync_code", nullptr, Scope::Secret};
// "1": merge at start-up and exit.
inline constexpr Setting<bool> kAuto{"sync_auto", false, Scope::DeviceLocal};
// "1": live sync.
inline constexpr Setting<bool> kLive{"sync_live", true, Scope::DeviceLocal};
// "1": start the server at start-up.
inline constexpr Setting<bool> kServerOn{"sync_server_on", false, Scope::DeviceLocal};
// "<local ISO time>|<what happened>".
inline constexpr Setting<QString> kLast{"sync_last", nullptr, Scope::DeviceLocal};
// "restore" or "import": this device's data was taken back or replaced, so automatic, live and
// folder sync wait until the user pushes a full copy or turns sync on again. Absent: sync runs.
inline constexpr Setting<QString> kPaused{"sync_paused", nullptr, Scope::DeviceLocal};

inline constexpr settings::KeyRow kTable[] = {kHost, kClientCode, kCode, kAuto, kLive, kServerOn, kLast, kPaused};

} // namespace vexo::sync_settings
