// The calendar's settings: its view choices and the subscribed feeds, each key with its default,
// spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo {

// "calendar" shows the month grid; anything else (or nothing) the list.
inline constexpr char kEventsViewKey[] = "events_view";
inline constexpr char kEventsViewDefault[] = "list";
// "0" hides the Everything overlay; anything else (or nothing) shows it.
inline constexpr char kEventsShowPortalKey[] = "events_show_portal";
inline constexpr char kEventsShowPortalDefault[] = "1";

// JSON array of subscribed feeds, in the order the user added them.
inline constexpr char kGCalCalendarsKey[] = "gcal_calendars";
// JSON object: feed id → array of cached event objects, as the last successful fetch produced them.
inline constexpr char kGCalCacheKey[] = "gcal_cache";
// Local ISO-8601 time at which the last refresh started fetching.
inline constexpr char kGCalLastKey[] = "gcal_last";
// An older installation's single feed address and its "0" = hidden flag; read once when the feed
// list is first needed, never written.
inline constexpr char kGCalLegacyUrlKey[] = "gcal_ics_url";
inline constexpr char kGCalLegacyShowKey[] = "gcal_show";

namespace events_settings {
using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kEventsViewKey, kEventsViewDefault, Scope::DeviceLocal},
    {kEventsShowPortalKey, kEventsShowPortalDefault, Scope::DeviceLocal},
    {kGCalCalendarsKey, nullptr, Scope::Synced},
    {kGCalCacheKey, nullptr, Scope::Synced},
    {kGCalLastKey, nullptr, Scope::Synced},
    {kGCalLegacyUrlKey, nullptr, Scope::Synced},
    {kGCalLegacyShowKey, nullptr, Scope::Synced},
};
} // namespace events_settings

} // namespace vexo
