// A label of the workout section in a size, a palette colour and a weight.
#pragma once

#include "ui/kit/theme.h"

#include <QLabel>

namespace vexo::workout_kit {

QLabel *text(const QString &text, double px, VColor color, int weight = QFont::Normal);

} // namespace vexo::workout_kit
