// A number field of the workout section.
#pragma once

#include <QLineEdit>

namespace vexo::workout_kit {

// A single-line number field with its label shown as placeholder and tooltip.
QLineEdit *numField(const QString &label, int width, const QString &value);

} // namespace vexo::workout_kit
