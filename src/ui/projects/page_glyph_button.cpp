/*
 * A square button that paints one glyph, with a faint disc behind it while the pointer is over it.
 * The enter and leave events only flip m_hover and ask for a repaint.
 */
#include "ui/projects/page_glyph_button.h"

#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QPainter>

namespace vexo {

PageGlyphButton::PageGlyphButton(char32_t glyph, double size, const QColor &color, const QString &tooltip,
                                 QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_size(size), m_color(color)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageGlyphButton::setGlyph(char32_t glyph, const QColor &color)
{
    m_glyph = glyph;
    m_color = color;
    // The size does not depend on the glyph, so a repaint is enough.
    update();
}

QSize PageGlyphButton::sizeHint() const
{
    // Leaves 6 px around the glyph for the disc: size 20 gives 32 by 32.
    const int s = int(m_size) + 12;
    return {s, s};
}

void PageGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // m_hover can still be set when the button gets disabled, hence both tests.
    if (m_hover && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(m_color, 0.12));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintGlyph(p, QRectF(rect()), m_glyph, m_size, isEnabled() ? m_color : withAlphaF(m_color, 0.5));
}

void PageGlyphButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void PageGlyphButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace vexo
