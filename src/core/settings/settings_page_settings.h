// The Settings page's own settings and the keys it reads for other areas, each spelled here once.
#pragma once

namespace vexo::settings_page {

// Keys of the collapsed cards joined by "," in the order they were collapsed. An ordinary
// setting: collapsing a card on one device collapses it on the paired one.
inline constexpr char kShut[] = "settings_shut";
// The user's order of the sections, names joined by "," (written by the sections card).
inline constexpr char kSectionOrder[] = "section_order";
// Keys of the cover-art services; secrets, so only whether one is set is ever read here.
inline constexpr char kSteamGridKey[] = "steamgriddb_key";
inline constexpr char kTmdbKey[] = "tmdb_key";
inline constexpr char kFlutterPath[] = "flutter_path";

// The backup frequencies the data location card offers, as stored.
inline constexpr char kFreqLaunch[] = "launch";
inline constexpr char kFreqDaily[] = "daily";
inline constexpr char kFreqWeekly[] = "weekly";

} // namespace vexo::settings_page
