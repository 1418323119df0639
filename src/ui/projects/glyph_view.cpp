/*
 * Draws one glyph in a widget whose size is set once, at construction.
 */
#include "ui/projects/glyph_view.h"

#include "ui/projects/project_paint.h"

#include <QPainter>

namespace vexo {

GlyphView::GlyphView(char32_t glyph, double size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(color)
{
    // The fraction is dropped before the 2 px are added: 18 gives 20, and 15.5 gives 17.
    setFixedSize(int(size) + 2, int(size) + 2);
}

void GlyphView::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintGlyph(p, QRectF(rect()), m_glyph, m_size, m_color);
}

} // namespace vexo
