/*
 * Paints a one-line row by hand and runs a callback when it is clicked. After construction only
 * the hover flag changes: the enter and leave handlers set it and ask for a repaint, and
 * paintEvent then adds or drops the tinted background.
 */
#include "ui/kit/mini_row.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace vexo::kit {

MiniRow::MiniRow(const QString &icon, Tint color, const QString &text, const QString &trailing,
                 std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)), m_text(text), m_trailing(trailing),
      m_onTap(std::move(onTap))
{
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiniRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover) {
        QColor h = Vexo::purple;
        h.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(h);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor c = m_color.get();
    p.setPen(c);
    p.setFont(iconFont(15));
    p.drawText(QRect(4, 0, 18, height()), Qt::AlignCenter, glyphText(m_icon));
    const QFont tf = vFont(11.5, QFont::DemiBold);
    const int tw = m_trailing.isEmpty() ? 0 : QFontMetrics(tf).horizontalAdvance(m_trailing) + 4;
    p.setFont(tf);
    p.drawText(QRect(width() - tw - 4, 0, tw, height()), Qt::AlignVCenter | Qt::AlignRight, m_trailing);
    const QFont bf = vFont(12.5);
    p.setFont(bf);
    p.setPen(Vexo::text);
    // The text gets what the icon and trailing text leave. At width 200 with a trailing text 36
    // wide, tw is 40: the trailing box spans 156 to 196 and the text 30 to 148. qMax stops a
    // narrow row giving a negative width.
    const QRect textRect(30, 0, qMax(0, width() - 30 - tw - 12), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(bf).elidedText(m_text, Qt::ElideRight, textRect.width()));
}

void MiniRow::mouseReleaseEvent(QMouseEvent *e)
{
    // A press released outside the row does nothing, and an empty callback is skipped.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

void MiniRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void MiniRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace vexo::kit
