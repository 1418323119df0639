// The small spaced heading over a group of the workout section.
#pragma once

#include <QLabel>

namespace vexo::workout_kit {

QLabel *heading(const QString &text); // 9.5 bold, spaced, faint

} // namespace vexo::workout_kit
