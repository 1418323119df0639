/*
 * Paints a count as a rounded pill that resizes with its text.
 */
#include "ui/projects/live_pill.h"

#include "core/count_text.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QFontMetrics>
#include <QPainter>

namespace vexo {

LivePill::LivePill(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("livePill"));
    // Gives sizeHint a text to measure before the first real count arrives.
    setCount(0);
}

void LivePill::setCount(int n)
{
    m_text = groupedCount(n) + QStringLiteral(" live");
    updateGeometry();
    update();
}

QSize LivePill::sizeHint() const
{
    const QFontMetrics fm(cardFont(12, QFont::DemiBold));
    // The text is centred, so the extra 22 and 8 become 11 px at each side and 4 above and below.
    return {fm.horizontalAdvance(m_text) + 22, fm.height() + 8};
}

void LivePill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the 1 px outline inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlphaF(Vexo::ok, 0.45), 1));
    p.setBrush(withAlphaF(Vexo::ok, 0.12));
    p.drawRoundedRect(r, qMin(20.0, r.height() / 2), qMin(20.0, r.height() / 2));
    p.setPen(Vexo::ok);
    p.setFont(cardFont(12, QFont::DemiBold));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace vexo
