// Setting keys of the subscriptions section, each with its default, spelled once.
#pragma once

#include <QString>

namespace vexo::subs {

// Which renewals the alert list announces: "1" on, anything else off.
inline const QString kAlertsYearly = QStringLiteral("alert_subs_yearly");   // on when missing
inline const QString kAlertsMonthly = QStringLiteral("alert_subs_monthly"); // off when missing
inline const QString kAlertsYearlyDefault = QStringLiteral("1");
inline const QString kAlertsMonthlyDefault = QStringLiteral("0");
// The narrow layout's filter panel ("1" open); device-local, kept by VMobileFilters.
inline const QString kFiltersOpen = QStringLiteral("subs_filters_open");

} // namespace vexo::subs
