// The state of sync that belongs to this device alone: each key spelled here once.
#pragma once

namespace vexo::sync_state_settings {

// "restore" or "import": this device's data was taken back or replaced, so automatic, live and
// folder sync wait until the user pushes a full copy or turns sync on again. Absent: sync runs.
inline constexpr char kPaused[] = "sync_paused";

inline constexpr const char *kDeviceLocal[] = {kPaused};

} // namespace vexo::sync_state_settings
