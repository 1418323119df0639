/*
 * Turns the low 32 bits of a number into a colour, alpha included.
 */
#include "ui/kit/argb_color.h"

namespace vexo::kit {

QColor argb(qint64 value) { return QColor::fromRgba(QRgb(quint32(value))); }

} // namespace vexo::kit
