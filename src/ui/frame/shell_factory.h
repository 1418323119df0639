// The navigation shell that the lock gate shows once the app is unlocked.
#pragma once

class QWidget;

namespace vexo {

// Builds a fresh shell in its initial state.
QWidget *createHomeShell(QWidget *parent);

} // namespace vexo
