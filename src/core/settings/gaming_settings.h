// The game library's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::gaming_settings {

using settings::Scope;
using settings::Setting;

// "s", "m" or "l"; a stored value applies as it is.
inline constexpr Setting<QString> kCoverSize{"gaming_cover_size", "s", Scope::DeviceLocal};
// Folders, one per line, in the order added.
inline constexpr Setting<QString> kScanDirs{"game_scan_dirs", nullptr, Scope::DeviceLocal};
// The artwork web service's personal key: lives in the credential store under this name.
inline constexpr Setting<QString> kSteamGridDbKey{"steamgriddb_key", nullptr, Scope::Secret};
// Where pictures and artwork come from (tests point them at a local server); blank means the
// service's own address.
inline constexpr Setting<QString> kSteamImageBase{"gaming_steam_image_base", "https://cdn.akamai.steamstatic.com",
                                                  Scope::DeviceLocal, settings::kBlankIsDefault};
inline constexpr Setting<QString> kSteamGridDbBase{"gaming_steamgriddb_base", "https://www.steamgriddb.com",
                                                   Scope::DeviceLocal, settings::kBlankIsDefault};
// Every artwork request and picture download ends after this long without progress, as the film
// and book services' requests do.
inline constexpr int kRequestTimeoutMs = 30000;

inline constexpr settings::KeyRow kTable[] = {kCoverSize, kScanDirs, kSteamGridDbKey, kSteamImageBase,
                                              kSteamGridDbBase};

} // namespace vexo::gaming_settings
