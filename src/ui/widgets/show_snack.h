// A short message at the bottom of a window.
#pragma once

#include <QString>

class QWidget;

namespace vexo {

// A short message at the bottom of the window that holds `anchor`, gone after a few seconds.
void showSnack(QWidget *anchor, const QString &text, int ms = 3200);

} // namespace vexo
