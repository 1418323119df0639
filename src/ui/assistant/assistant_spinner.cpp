/*
 * Draws a three-quarter ring that a 30 ms timer turns by 12 degrees a tick, a full turn in about
 * 0.9 s. The timer runs from show to hide, so a hidden ring asks for no repaints.
 */
#include "ui/assistant/assistant_spinner.h"

#include "ui/theme.h"

#include <QPainter>

namespace vexo {

AssistantSpinner::AssistantSpinner(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(30);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void AssistantSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color.isValid() ? m_color : Vexo::purpleHi, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise; the minus sign turns the
    // ring clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void AssistantSpinner::showEvent(QShowEvent *) { m_timer.start(); }
void AssistantSpinner::hideEvent(QHideEvent *) { m_timer.stop(); }

} // namespace vexo
