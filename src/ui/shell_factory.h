// The navigation shell as the root view sees it: one call that makes a fresh shell.
#pragma once

class QWidget;

namespace vexo {

QWidget *createHomeShell(QWidget *parent);

} // namespace vexo
