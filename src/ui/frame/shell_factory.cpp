/*
 * Lets callers build the shell knowing only QWidget, not HomeShell.
 */
#include "ui/frame/shell_factory.h"

#include "ui/shell/home_shell.h"

namespace vexo {

QWidget *createHomeShell(QWidget *parent) { return new HomeShell(parent); }

} // namespace vexo
