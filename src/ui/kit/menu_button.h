// A button that opens a menu below itself.
#pragma once

class QAbstractButton;
class QMenu;

namespace vexo {

// Opens `menu` below `button` on a click. The menu pops up without a loop of its own inside
// the button's press (as a tool button's own menu runs), so a header rebuilt while the menu is
// open (a reload, a tab picked) can delete the button with no frame of it still running. A
// click on the button that closes its open menu does not open it again.
void openMenuOnClick(QAbstractButton *button, QMenu *menu);

} // namespace vexo
