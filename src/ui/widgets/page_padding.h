// The padding of a section page, narrower in a narrow window.
#pragma once

#include <QMargins>

class QWidget;

namespace vexo {

// Padding of a section page; a narrow window ignores `bottom`.
QMargins vPad(const QWidget *w, int bottom = 16);
QMargins vPadFor(bool mobile, int bottom = 16);

} // namespace vexo
