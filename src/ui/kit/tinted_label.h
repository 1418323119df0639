// A label in a size, weight and colour that follows palette switches.
#pragma once

#include "ui/kit/tint.h"

#include <QLabel>

namespace vexo::kit {

// A label whose colour follows palette switches.
QLabel *text(const QString &s, double px, Tint color, int weight = QFont::Normal, QWidget *parent = nullptr);
void recolor(QLabel *label, Tint color);

} // namespace vexo::kit
