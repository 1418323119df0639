// The films and series shelf's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::films_settings {

// The five saved filters as a JSON object {"status","type","platform","genre","year"}, null for
// "All". An ordinary setting: it travels with sync.
inline constexpr char kFilters[] = "media_filters";
// "1" while the filter rows are shown; missing shows them.
inline constexpr char kFiltersOpen[] = "media_filters_open";
// "1" lets the shell raise new-season alerts; missing counts as "0".
inline constexpr char kAlertNewSeasons[] = "alert_new_seasons";
inline constexpr char kAlertNewSeasonsDefault[] = "0";
// The film database's personal key: lives in the credential store under this name.
inline constexpr char kTmdbKey[] = "tmdb_key";
// Where the film database, its image server and the catalogue search answer (tests point them at
// a local server).
inline constexpr char kTmdbBase[] = "films_tmdb_base";
inline constexpr char kTmdbBaseDefault[] = "https://api.themoviedb.org";
inline constexpr char kTmdbImageBase[] = "films_tmdb_image_base";
inline constexpr char kTmdbImageBaseDefault[] = "https://image.tmdb.org";
inline constexpr char kItunesBase[] = "films_itunes_base";
inline constexpr char kItunesBaseDefault[] = "https://itunes.apple.com";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kFilters, nullptr, Scope::Synced},
    {kFiltersOpen, nullptr, Scope::DeviceLocal},
    {kAlertNewSeasons, kAlertNewSeasonsDefault, Scope::Synced},
    {kTmdbKey, nullptr, Scope::Secret},
    {kTmdbBase, kTmdbBaseDefault, Scope::DeviceLocal},
    {kTmdbImageBase, kTmdbImageBaseDefault, Scope::DeviceLocal},
    {kItunesBase, kItunesBaseDefault, Scope::DeviceLocal},
};

// Pauses between the requests of the two batches.
inline constexpr int kPosterPauseMs = 220;
inline constexpr int kSeasonPauseMs = 180;
// Every request of the artwork service gives up after this long.
inline constexpr int kRequestTimeoutMs = 30000;

} // namespace vexo::films_settings
