// The colour a record keeps as one ARGB number.
#pragma once

#include <QColor>

namespace vexo::kit {

// The colour of a record's tone (ok, err, …) or its fixed ARGB.
QColor argb(qint64 value);

} // namespace vexo::kit
