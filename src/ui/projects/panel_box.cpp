/*
 * A frame that paints its own translucent rounded box, outlined in an accent colour.
 */
#include "ui/projects/panel_box.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/theme.h"

#include <QPainter>

namespace vexo {

PanelBox::PanelBox(int radius, QWidget *parent) : QFrame(parent), m_radius(radius), m_accent(Vexo::purple)
{
    // Lets what lies behind show through the 0.55 fill and around the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    setFrameShape(QFrame::NoFrame);
}

void PanelBox::setAccent(const QColor &c)
{
    m_accent = c;
    update();
}

void PanelBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFramedBox(p, rect(), m_radius, withAlphaF(Vexo::panel, 0.55), withAlphaF(m_accent, 0.22));
}

} // namespace vexo
