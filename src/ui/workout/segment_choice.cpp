/*
 * Builds a segmented control from plain labels and reports picks by index, using each label's
 * position, written as a string, as its segment id.
 */
#include "ui/workout/segment_choice.h"

#include "ui/kit/segmented_control.h"

namespace vexo::workout_kit {

SegmentedControl *segments(const QStringList &labels, int selected, std::function<void(int)> onPick)
{
    QList<SegmentedControl::Segment> list;
    for (int i = 0; i < labels.size(); ++i)
        list.append({QString::number(i), labels.at(i)});
    auto *control =
        new SegmentedControl(list, {.height = 0, .fontPx = 12, .textInk = true, .padding = QStringLiteral("5px 12px")});
    control->setRepeatPicks(true);
    // Selected before the connection is made, so the initial choice does not reach onPick.
    control->setIndex(selected);
    if (onPick)
        QObject::connect(control, &SegmentedControl::picked, control, std::move(onPick));
    return control;
}

} // namespace vexo::workout_kit
