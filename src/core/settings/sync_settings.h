// The settings of sync with a paired device: each key with its default, spelled here once. All
// of them belong to this device; the pairing codes are secrets (the credential store keeps them
// where one answers, else a settings row that never leaves the device).
#pragma once

#include "core/settings/setting.h"

namespace vexo::sync_settings {

inline constexpr char kHost[] = "sync_host";              // the other device's address; trimmed
inline constexpr char kClientCode[] = "sync_code_client"; // the other device's code
inline constexpr char kCode[] = "sync_code";              // this device's code
inline constexpr char kAuto[] = "sync_auto";              // "1": merge at start-up and exit
inline constexpr char kLive[] = "sync_live";              // "1": live sync
inline constexpr char kServerOn[] = "sync_server_on";     // "1": start the server at start-up
inline constexpr char kLast[] = "sync_last";              // "<local ISO time>|<what happened>"
inline constexpr char kAutoDefault[] = "0";
inline constexpr char kLiveDefault[] = "1";
// "restore" or "import": this device's data was taken back or replaced, so automatic, live and
// folder sync wait until the user pushes a full copy or turns sync on again. Absent: sync runs.
inline constexpr char kPaused[] = "sync_paused";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kHost, nullptr, Scope::DeviceLocal},      {kClientCode, nullptr, Scope::Secret},
    {kCode, nullptr, Scope::Secret},           {kAuto, kAutoDefault, Scope::DeviceLocal},
    {kLive, kLiveDefault, Scope::DeviceLocal}, {kServerOn, nullptr, Scope::DeviceLocal},
    {kLast, nullptr, Scope::DeviceLocal},      {kPaused, nullptr, Scope::DeviceLocal},
};

} // namespace vexo::sync_settings
