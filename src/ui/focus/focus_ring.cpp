/*
 * Paints a fixed-size progress ring with two lines of text. setState() stores what to show and
 * asks for a repaint, and paintEvent() draws from those stored values alone.
 */
#include "ui/focus/focus_ring.h"

#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"

#include <QPainter>

namespace vexo {

FocusRing::FocusRing(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("focusRing"));
    setFixedSize(190, 190);
}

void FocusRing::setState(double fill, bool running, const QString &centre, const QString &caption)
{
    m_fill = qBound(0.0, fill, 1.0);
    m_running = running;
    m_centre = centre;
    m_caption = caption;
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 6 leaves room for half of the 9-wide pen, 4.5, which falls outside the outline.
    const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
    QPen track(Vexo::bg2, 9, Qt::SolidLine, Qt::RoundCap);
    p.setPen(track);
    p.drawEllipse(r);
    if (m_fill > 0) {
        QPen arc(m_running ? Vexo::purpleHi : Vexo::purpleDeep, 9, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arc);
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: 90 * 16
        // starts at the top and the minus runs clockwise. A fill of 0.25 gives -1440, a quarter
        // turn.
        p.drawArc(r, 90 * 16, -int(m_fill * 360 * 16));
    }
    QFont big = vFont(38, QFont::ExtraBold);
    big.setStyleHint(QFont::Monospace);
    p.setFont(big);
    p.setPen(Vexo::text);
    drawShapedLine(p, rect().adjusted(0, -14, 0, -14), Qt::AlignHCenter, m_centre);
    p.setFont(vFont(12));
    p.setPen(Vexo::faint);
    drawShapedLine(p, rect().adjusted(0, 44, 0, 0), Qt::AlignHCenter, m_caption);
}

} // namespace vexo
