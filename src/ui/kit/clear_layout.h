// Emptying a layout that is filled again.
#pragma once

class QBoxLayout;

namespace vexo::kit {

// Removes and deletes every item of a layout (widgets included).
void clearLayout(QBoxLayout *layout);

} // namespace vexo::kit
