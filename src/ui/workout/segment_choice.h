// A choice between two segments.
#pragma once

#include <QStringList>
#include <functional>

namespace vexo {
class SegmentedControl;
}

namespace vexo::workout_kit {

// Two segments, one selected (index 0 or 1); `onPick` gets the index chosen, the owner sets it.
SegmentedControl *segments(const QStringList &labels, int selected, std::function<void(int)> onPick);

} // namespace vexo::workout_kit
