// The films and series shelf's settings: each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::films_settings {

using settings::Scope;
using settings::Setting;

// The five saved filters as a JSON object {"status","type","platform","genre","year"}, null for
// "All". An ordinary setting: it travels with sync.
inline constexpr Setting<QString> kFilters{"media_filters", nullptr, Scope::Synced};
// Whether the filter rows show: "1" shows them, any other text hides them; missing shows them.
inline constexpr Setting<bool> kFiltersOpen{"media_filters_open", true, Scope::DeviceLocal};
// "1" lets the shell raise new-season alerts; anything else, or nothing, keeps them off.
inline constexpr Setting<bool> kAlertNewSeasons{"alert_new_seasons", false, Scope::Synced};
// The film database's personal key: lives in the credential store under this name.
inline constexpr Setting<QString> kTmdbKey{"tmdb_key", nullptr, Scope::Secret};
// Where the film database, its image server and the catalogue search answer (tests point them at
// a local server); blank means the service's own address.
inline constexpr Setting<QString> kTmdbBase{"films_tmdb_base", "https://api.themoviedb.org", Scope::DeviceLocal,
                                            settings::kBlankIsDefault};
inline constexpr Setting<QString> kTmdbImageBase{"films_tmdb_image_base", "https://image.tmdb.org", Scope::DeviceLocal,
                                                 settings::kBlankIsDefault};
inline constexpr Setting<QString> kItunesBase{"films_itunes_base", "https://itunes.apple.com", Scope::DeviceLocal,
                                              settings::kBlankIsDefault};

inline constexpr settings::KeyRow kTable[] = {
    kFilters, kFiltersOpen, kAlertNewSeasons, kTmdbKey, kTmdbBase, kTmdbImageBase, kItunesBase,
};

// Pauses between the requests of the two batches.
inline constexpr int kPosterPauseMs = 220;
inline constexpr int kSeasonPauseMs = 180;
// Every request of the artwork service gives up after this long.
inline constexpr int kRequestTimeoutMs = 30000;

} // namespace vexo::films_settings
