/*
 * Draws a turning arc in a fixed square, stepped by a timer that runs from show to hide, so a
 * hidden spinner asks for no repaints. Each tick moves m_phase, which paintEvent passes to the
 * static paint.
 */
#include "ui/kit/spinner.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <algorithm>

namespace vexo {

Spinner::Spinner(int size, QWidget *parent, Look look) : QWidget(parent), m_size(size), m_look(look)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An Arc takes 30 steps of 12 degrees, a turn in about 0.9 s; a Ring takes 36 steps of 10,
    // about 1.8 s.
    m_timer.setInterval(look == Look::Arc ? kStepMs : 50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + stepDegrees(m_look)) % 360;
        update();
    });
}

void Spinner::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void Spinner::paint(QPainter &p, const QRectF &r, int degrees, const QColor &color, Look look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (look == Look::Arc) {
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, anticlockwise from three o'clock; the minus makes
        // growing degrees turn clockwise.
        p.drawArc(r.adjusted(2, 2, -2, -2), -degrees * 16, 270 * 16);
    } else {
        // A 40 px box gets a 5 px line; below 12 px the 1.5 minimum holds.
        const qreal w = std::max<qreal>(1.5, r.width() / 8);
        QPen pen(withAlphaF(color, 0.25), w);
        p.setPen(pen);
        const QRectF a = r.adjusted(w, w, -w, -w);
        p.drawEllipse(a);
        pen.setColor(color);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawArc(a, -degrees * 16, 100 * 16);
    }
    p.restore();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_phase, m_color.isValid() ? m_color : Vexo::purpleHi, m_look);
}

void Spinner::showEvent(QShowEvent *) { m_timer.start(); }
void Spinner::hideEvent(QHideEvent *) { m_timer.stop(); }

} // namespace vexo
