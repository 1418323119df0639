/*
 * Paints a rounded filter chip with a glyph and a label, whose colours depend on whether its owner
 * has selected it.
 */
#include "ui/projects/category_chip.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QFontMetrics>
#include <QPainter>

namespace vexo {

CategoryChip::CategoryChip(const QString &label, char32_t icon, const QColor &color, bool isAll, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_all(isAll)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CategoryChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize CategoryChip::sizeHint() const
{
    const QFontMetrics fm(cardFont(12.5, QFont::Medium));
    // Left inset 10, glyph 15, gap 5, then the text and 12 at the right: a 60 px label gives 102
    // by 30. paintEvent uses the same offsets, so change both together.
    return {10 + 15 + 5 + fm.horizontalAdvance(text()) + 12, 30};
}

void CategoryChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The "all" chip swaps only its selected fill for purpleDeep; its outline still comes from
    // m_color.
    const QColor fill = m_selected ? withAlphaF(m_all ? Vexo::purpleDeep : m_color, 0.55) : Vexo::bg2;
    const QColor outline = m_selected ? withAlphaF(m_color, 0.8) : Vexo::line;
    // The chips repaint with every reload of the grid: box and label from the shared caches.
    paintFramedBox(p, rect(), 8, fill, outline);
    paintGlyph(p, QRectF(10, 0, 15, height()), m_icon, 15, m_selected ? QColor(Qt::white) : m_color);
    p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.setFont(cardFont(12.5, QFont::Medium));
    drawShapedLine(p, QRectF(30, 0, width() - 30 - 10, height()), Qt::AlignLeft, text());
}

} // namespace vexo
