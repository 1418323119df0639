// Emptying a layout that is filled again.
#pragma once

class QLayout;
class QWidget;

namespace vexo::kit {

// Takes `w` (may be null) off the screen and out of its parent now, and frees it once the event
// being handled has returned: rows are rebuilt from clicks on their own buttons, and a button
// freed inside its own click is used again by the toolkit on the way out.
void discardWidget(QWidget *w);

// Removes every item of a layout (and of the layouts inside it); its widgets go as
// discardWidget takes them.
void clearLayout(QLayout *layout);

} // namespace vexo::kit
