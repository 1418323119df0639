// The game library's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::gaming_settings {

inline constexpr char kCoverSize[] = "gaming_cover_size"; // "s", "m" or "l"
inline constexpr char kCoverSizeDefault[] = "s";
inline constexpr char kScanDirs[] = "game_scan_dirs"; // folders, one per line, in the order added
// The artwork web service's personal key: lives in the credential store under this name.
inline constexpr char kSteamGridDbKey[] = "steamgriddb_key";
// Where pictures and artwork come from (tests point them at a local server).
inline constexpr char kSteamImageBase[] = "gaming_steam_image_base";
inline constexpr char kSteamImageBaseDefault[] = "https://cdn.akamai.steamstatic.com";
inline constexpr char kSteamGridDbBase[] = "gaming_steamgriddb_base";
inline constexpr char kSteamGridDbBaseDefault[] = "https://www.steamgriddb.com";
// Every artwork request and picture download ends after this long without progress, as the film
// and book services' requests do.
inline constexpr int kRequestTimeoutMs = 30000;

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kCoverSize, kCoverSizeDefault, Scope::DeviceLocal},
    {kScanDirs, nullptr, Scope::DeviceLocal},
    {kSteamGridDbKey, nullptr, Scope::Secret},
    {kSteamImageBase, kSteamImageBaseDefault, Scope::DeviceLocal},
    {kSteamGridDbBase, kSteamGridDbBaseDefault, Scope::DeviceLocal},
};

} // namespace vexo::gaming_settings
