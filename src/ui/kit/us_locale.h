// The one locale for the app's fixed date and number texts (day and month names in English).
#pragma once

class QLocale;

namespace vexo {

const QLocale &usLocale();

} // namespace vexo
