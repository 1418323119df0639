// The project page's labels, coloured by a function of the palette.
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

namespace vexo {

// A label in `px` at `weight` whose colour follows the palette.
QLabel *pageText(const QString &text, double px, int weight, std::function<QColor()> color);
void setTextColor(QLabel *l, std::function<QColor()> color);

} // namespace vexo
