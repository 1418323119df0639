// Text for buttons, menu entries and chips that shows it as written.
#pragma once

#include <QString>

namespace vexo {

// Each "&" doubled, so none underlines a letter or binds an Alt shortcut ("Finish & log", a feed
// named "Work & Home").
inline QString plainLabel(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace vexo
