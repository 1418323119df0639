/*
 * Paints a rounded track and a fill over it, looking palette colours up on each paint so a repaint
 * picks up a switch.
 */
#include "ui/kit/thin_bar.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <algorithm>

namespace vexo::kit {

ThinBar::ThinBar(double value, Tint color, int height, QWidget *parent)
    : QWidget(parent), m_value(value), m_color(std::move(color))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThinBar::setValue(double v)
{
    m_value = v;
    update();
}

void ThinBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = height() / 2.0;
    p.setBrush(Vexo::bg2);
    p.drawRoundedRect(QRectF(rect()), r, r);
    const double v = std::clamp(m_value, 0.0, 1.0);
    if (v > 0) {
        p.setBrush(m_color.get());
        // The fill is at least as wide as the bar is high, which keeps its ends round: at 100 by
        // 5, 0.02 gives 5 pixels, not 2.
        p.drawRoundedRect(QRectF(0, 0, std::max(double(height()), width() * v), height()), r, r);
    }
}

} // namespace vexo::kit
