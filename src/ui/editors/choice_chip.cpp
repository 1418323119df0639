/*
 * Draws a rounded button by hand from its stored state: the setters keep the new values and ask
 * for a repaint, which reads them together with the hover state. sizeHint() and paintEvent() share
 * the 11 px side margins and the 14 + 5 px glyph slot, so change them together or the text gets
 * cut.
 */
#include "ui/editors/choice_chip.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace vexo {

ChoiceChip::ChoiceChip(const QString &label, const QString &glyph, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_color(color), m_fill(color)
{
    setText(label);
    setFont(vFont(12.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

void ChoiceChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void ChoiceChip::setColors(const QColor &color, const QColor &selectedFill)
{
    m_color = color;
    m_fill = selectedFill;
    update();
}

QSize ChoiceChip::sizeHint() const
{
    const QFontMetrics fm(font());
    const int icon = m_glyph.isEmpty() ? 0 : 14 + 5;
    // A 40 px wide text with a glyph gives 40 + 19 + 22 + 2 = 83 px, without one 64 px.
    return {fm.horizontalAdvance(text()) + icon + 2 * 11 + 2, 30};
}

void ChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so that the 1 px outline covers whole pixels and stays inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    if (m_selected)
        p.fillPath(path, withAlphaF(m_fill, 0.6));
    else if (underMouse())
        p.fillPath(path, withAlphaF(Vexo::purpleHi, 0.08));
    p.setPen(QPen(m_selected ? m_color : Vexo::line, 1));
    p.drawPath(path);
    int x = 11;
    if (!m_glyph.isEmpty()) {
        p.setFont(iconFont(14));
        p.setPen(m_selected ? QColor(Qt::white) : m_color);
        p.drawText(QRect(x, 0, 14, height()), Qt::AlignCenter, glyphText(m_glyph));
        x += 14 + 5;
    }
    p.setFont(font());
    p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.drawText(QRect(x, 0, width() - x - 11, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace vexo
