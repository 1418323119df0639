// A push button of the workout section that is never a dialog's default.
#pragma once

#include "ui/kit/theme.h"

#include <QPushButton>

namespace vexo::workout_kit {

QPushButton *button(const QString &label, ButtonKind kind, const QString &glyph = {});

} // namespace vexo::workout_kit
