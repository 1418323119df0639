// The one locale for the app's fixed date and number texts (day and month names in English).
#pragma once

class QDate;
class QLocale;
class QString;

namespace vexo {

const QLocale &usLocale();

// A day as every date of the interface reads: "18 Dec 2026".
QString dayText(const QDate &day);

} // namespace vexo
