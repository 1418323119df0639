// The calendar's settings: its view choices and the subscribed feeds, each key with its default,
// spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo {

// "calendar" shows the month grid; anything else (or nothing) the list.
inline constexpr settings::Setting<QString> kEventsView{"events_view", "list", settings::Scope::DeviceLocal};
// "0" hides the Everything overlay; anything else (or nothing) shows it.
inline constexpr settings::Setting<bool> kEventsShowPortal{"events_show_portal", true, settings::Scope::DeviceLocal,
                                                           settings::kUnlessZero};

// JSON array of subscribed feeds, in the order the user added them.
inline constexpr settings::Setting<QString> kGCalCalendars{"gcal_calendars", nullptr, settings::Scope::Synced};
// JSON object: feed id → array of cached event objects, as the last successful fetch produced them.
inline constexpr settings::Setting<QString> kGCalCache{"gcal_cache", nullptr, settings::Scope::Synced};
// Local ISO-8601 time at which the last refresh started fetching.
inline constexpr settings::Setting<QString> kGCalLast{"gcal_last", nullptr, settings::Scope::Synced};
// An older installation's single feed address and its "0" = hidden flag; read once when the feed
// list is first needed, never written.
inline constexpr settings::Setting<QString> kGCalLegacyUrl{"gcal_ics_url", nullptr, settings::Scope::Synced};
inline constexpr settings::Setting<bool> kGCalLegacyShow{"gcal_show", true, settings::Scope::Synced,
                                                         settings::kUnlessZero};

namespace events_settings {
inline constexpr settings::KeyRow kTable[] = {
    kEventsView, kEventsShowPortal, kGCalCalendars, kGCalCache, kGCalLast, kGCalLegacyUrl, kGCalLegacyShow,
};
} // namespace events_settings

} // namespace vexo
