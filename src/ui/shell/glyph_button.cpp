/*
 * Paints a flat icon button whose size follows from its glyph and padding. The setters and the
 * hover events only store a value and ask for a repaint; paintEvent then draws the highlight, the
 * glyph and the badge from those fields, each over the one before.
 */
#include "ui/shell/glyph_button.h"

#include "ui/kit/icons.h"

#include <QPainter>

namespace vexo {

GlyphButton::GlyphButton(const QString &glyph, int glyphSize, int pad, int radius, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_size(glyphSize), m_pad(pad), m_radius(radius)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void GlyphButton::setGlyph(const QString &glyph)
{
    m_glyph = glyph;
    update();
}

void GlyphButton::setGlyphColor(VColor c)
{
    m_color = c;
    update();
}

void GlyphButton::setBadge(int count)
{
    m_badge = qMax(0, count);
    update();
}

QSize GlyphButton::sizeHint() const { return {m_size + 2 * m_pad, m_size + 2 * m_pad}; }

void GlyphButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void GlyphButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area(0, 0, m_size + 2 * m_pad, m_size + 2 * m_pad);
    // A disabled button gets no highlight, and a pressed one gets a stronger tint than a hovered
    // one.
    if (isEnabled() && (m_hover || isDown())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(Vexo::purpleHi, isDown() ? 0.18 : 0.10));
        p.drawRoundedRect(area, m_radius, m_radius);
    }
    p.setFont(iconFont(m_size));
    p.setPen(isEnabled() ? Vexo::color(m_color) : Vexo::line);
    p.drawText(area, Qt::AlignCenter, glyphText(m_glyph));
    if (m_badge > 0) {
        // overhangs the glyph's top right corner by 5 px
        const QString n = QString::number(m_badge);
        const QFont f = vFont(8.5, 800);
        const QFontMetrics fm(f);
        // At least as wide as it is high, so that a single digit does not give a narrow sliver.
        const int w = qMax(fm.horizontalAdvance(n) + 8, fm.height() + 2);
        const int h = fm.height() + 2;
        const QRect glyphRect(m_pad, m_pad, m_size, m_size);
        QRect badge(glyphRect.right() + 5 - w + 1, glyphRect.top() - 5, w, h);
        // The overhang has to stay inside the widget, which clips its painting: with glyph 20 and
        // pad 4 the badge would end at x 28 and start at y -1, so it moves to 27 and 0.
        badge.moveRight(qMin(badge.right(), width() - 1));
        badge.moveTop(qMax(0, badge.top()));
        p.setPen(Qt::NoPen);
        p.setBrush(Vexo::err);
        p.drawRoundedRect(badge, 8, 8);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, n);
    }
}

} // namespace vexo
