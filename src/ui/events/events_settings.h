// The calendar section's device-local settings and their defaults.
#pragma once

#include <QString>

namespace vexo {

// "calendar" shows the month grid; anything else (or nothing) the list.
inline const QString kEventsViewKey = QStringLiteral("events_view");
inline const QString kEventsViewDefault = QStringLiteral("list");
// "0" hides the Everything overlay; anything else (or nothing) shows it.
inline const QString kEventsShowPortalKey = QStringLiteral("events_show_portal");
inline const QString kEventsShowPortalDefault = QStringLiteral("1");

} // namespace vexo
