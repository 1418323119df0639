/*
 * Draws a separator that fixes only its thickness, one pixel, and leaves its length to the
 * surrounding layout.
 */
#include "ui/shell/line_rule.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace vexo {

LineRule::LineRule(Qt::Orientation o, QWidget *parent) : QWidget(parent)
{
    if (o == Qt::Vertical)
        setFixedWidth(1);
    else
        setFixedHeight(1);
}

void LineRule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Vexo::line);
}

} // namespace vexo
