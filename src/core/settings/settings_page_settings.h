// The Settings page's own settings and the keys it reads for other areas, each spelled once.
#pragma once

#include "core/settings/films_settings.h"
#include "core/settings/gaming_settings.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting.h"

namespace vexo::settings_page {

using settings::Scope;
using settings::Setting;

// Keys of the collapsed cards joined by "," in the order they were collapsed. An ordinary
// setting: collapsing a card on one device collapses it on the paired one.
inline constexpr Setting<QString> kShut{"settings_shut", nullptr, Scope::Synced};
// The user's order of the sections, names joined by "," (written by the sections card).
inline constexpr Setting<QString> kSectionOrder{"section_order", nullptr, Scope::Synced};
// Keys of the cover-art services; secrets, so only whether one is set is ever read here.
inline constexpr const Setting<QString> &kSteamGridKey = gaming_settings::kSteamGridDbKey;
inline constexpr const Setting<QString> &kTmdbKey = films_settings::kTmdbKey;
inline constexpr const Setting<QString> &kFlutterPath = projects::kFlutterPath;

// The backup frequencies the data location card offers, as stored.
inline constexpr char kFreqLaunch[] = "launch";
inline constexpr char kFreqDaily[] = "daily";
inline constexpr char kFreqWeekly[] = "weekly";

inline constexpr settings::KeyRow kTable[] = {kShut, kSectionOrder};

} // namespace vexo::settings_page
