// Font and colour for a label or button that the application style sheet also styles: a rule
// that matches a widget makes the style ignore setFont, so these set them as the widget's own
// style sheet instead, and keep each other.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace vexo {

void setCssFont(QWidget *w, const QFont &font);
void setCssColor(QWidget *w, const QColor &color);

} // namespace vexo
