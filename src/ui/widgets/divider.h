// A one-pixel divider the style sheet draws.
#pragma once

#include <QFrame>

namespace vexo {

QFrame *vDivider(QWidget *parent = nullptr);

} // namespace vexo
