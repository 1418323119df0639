// The backlog hub's settings (games and books shelves): each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::backlog_settings {

using settings::Scope;
using settings::Setting;

// The hub's chosen shelf: "games", "media" or "books"; a stored value applies unchecked.
inline constexpr Setting<QString> kTab{"backlog_tab", "games", Scope::DeviceLocal};
// Tile width of every shelf: "s", "m" or "l"; a stored value applies unchecked.
inline constexpr Setting<QString> kPosterSize{"backlog_poster_size", "s", Scope::DeviceLocal};

// The game shelf's saved filters, a JSON object (an ordinary setting: a data change).
inline constexpr Setting<QString> kFilters{"backlog_filters", nullptr, Scope::Synced};
// Whether the game shelf's filter rows show: "1" shows them, any other text hides them; missing
// means shown.
inline constexpr Setting<bool> kFiltersOpen{"backlog_filters_open", true, Scope::DeviceLocal};
// Whether the books shelf's narrow filter panel is open ("1").
inline constexpr Setting<bool> kBooksFiltersOpen{"books_filters_open", false, Scope::DeviceLocal};

// Where book searches and covers come from (tests point them at a local server); blank means the
// service's own address.
inline constexpr Setting<QString> kBookSearchBase{"books_search_base", "https://openlibrary.org", Scope::DeviceLocal,
                                                  settings::kBlankIsDefault};
inline constexpr Setting<QString> kBookCoverBase{"books_cover_base", "https://covers.openlibrary.org",
                                                 Scope::DeviceLocal, settings::kBlankIsDefault};

inline constexpr settings::KeyRow kTable[] = {
    kTab, kPosterSize, kFilters, kFiltersOpen, kBooksFiltersOpen, kBookSearchBase, kBookCoverBase,
};

} // namespace vexo::backlog_settings
