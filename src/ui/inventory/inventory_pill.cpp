/*
 * Draws a button as a framed, rounded label whose size stays the same when it is selected.
 * Selection changes weight, fill and frame in paintEvent(), while sizeHint() measures the bold
 * text in either state and keeps the result.
 */
#include "ui/inventory/inventory_pill.h"

#include "core/money.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/shaped_text.h"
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
    // Measured bold so that selecting a pill does not move its neighbours; kept per text, as the
    // header asks on every reload.
    const QFont bold = vFont(12, QFont::Bold);
    // The font is compared as well as the text, so a changed vFont() is measured again.
    if (m_hintText != text() || m_hintFont != bold || !m_hint.isValid()) {
        const QFontMetrics fm(bold);
        m_hintText = text();
        m_hintFont = bold;
        // A bold text of 60 x 15 px gives 60 + 20 + 4 = 84 by 15 + 8 + 2 = 25 px.
        m_hint = {fm.horizontalAdvance(m_hintText) + 2 * 10 + 4, fm.height() + 2 * 4 + 2};
    }
    return m_hint;
}

void InventoryPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double bw = m_selected ? 1.4 : 1.0;
    // The radius stops at half the inner height: 25 px high with a 1.4 px frame gives 11.8, which
    // makes round ends. The 20 only limits taller pills.
    paintFramedBox(p, rect(), qMin(20.0, (height() - bw) / 2), withAlphaF(m_color, m_selected ? 0.3 : 0.1),
                   m_selected ? m_color : withAlphaF(m_color, 0.4), bw);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_money && Money::isHidden()) {
        paintMoneyText(p, rect(), text(), pillFont(), m_color, Qt::AlignCenter, true);
        return;
    }
    // What paintMoneyText draws, from the kept shaping of the line.
    p.setFont(moneyFitFont(pillFont(), text(), width()));
    p.setPen(m_color);
    drawShapedLine(p, QRectF(rect()), Qt::AlignHCenter, text());
}

} // namespace vexo
