// The backlog hub's settings (games and books shelves): each key with its default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::backlog_settings {

// The hub's chosen shelf: "games", "media" or "books".
inline constexpr char kTab[] = "backlog_tab";
inline constexpr char kTabDefault[] = "games";
// Tile width of every shelf: "s", "m" or "l".
inline constexpr char kPosterSize[] = "backlog_poster_size";
inline constexpr char kPosterSizeDefault[] = "s";

// The game shelf's saved filters, a JSON object (an ordinary setting: a data change).
inline constexpr char kFilters[] = "backlog_filters";
// "1" while the game shelf's filter rows show; missing means shown.
inline constexpr char kFiltersOpen[] = "backlog_filters_open";
// "1" while the books shelf's narrow filter panel is open.
inline constexpr char kBooksFiltersOpen[] = "books_filters_open";

// Where book searches and covers come from (tests point them at a local server).
inline constexpr char kBookSearchBase[] = "books_search_base";
inline constexpr char kBookSearchBaseDefault[] = "https://openlibrary.org";
inline constexpr char kBookCoverBase[] = "books_cover_base";
inline constexpr char kBookCoverBaseDefault[] = "https://covers.openlibrary.org";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kTab, kTabDefault, Scope::DeviceLocal},
    {kPosterSize, kPosterSizeDefault, Scope::DeviceLocal},
    {kFilters, nullptr, Scope::Synced},
    {kFiltersOpen, nullptr, Scope::DeviceLocal},
    {kBooksFiltersOpen, nullptr, Scope::DeviceLocal},
    {kBookSearchBase, kBookSearchBaseDefault, Scope::DeviceLocal},
    {kBookCoverBase, kBookCoverBaseDefault, Scope::DeviceLocal},
};

} // namespace vexo::backlog_settings
