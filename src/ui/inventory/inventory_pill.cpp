#include "ui/inventory/inventory_pill.h"

#include "core/money.h"
#include "ui/kit/theme.h"
#include "ui/widgets/money_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace vexo {

InventoryPill::InventoryPill(const QColor &color, bool money, QWidget *parent)
    : QAbstractButton(parent), m_color(color), m_money(money)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InventoryPill::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();
    update();
}

QFont InventoryPill::pillFont() const { return vFont(12, m_selected ? QFont::Bold : QFont::Normal); }

QSize InventoryPill::sizeHint() const
{
    // Measured bold so that selecting a pill does not move its neighbours.
    const QFontMetrics fm(vFont(12, QFont::Bold));
    return {fm.horizontalAdvance(text()) + 2 * 10 + 4, fm.height() + 2 * 4 + 2};
}

void InventoryPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = m_selected ? 1.4 : 1.0;
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const double radius = qMin(20.0, r.height() / 2);
    p.setPen(QPen(m_selected ? m_color : withAlphaF(m_color, 0.4), bw));
    p.setBrush(withAlphaF(m_color, m_selected ? 0.3 : 0.1));
    p.drawRoundedRect(r, radius, radius);
    paintMoneyText(p, rect(), text(), pillFont(), m_color, Qt::AlignCenter, m_money && Money::isHidden());
}

} // namespace vexo
