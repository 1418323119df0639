/*
 * Paints a square button with a glyph in one of two looks, told apart by the sign of the corner
 * radius. The size is settled at construction; setters and pointer events only change state and
 * request a repaint. Painting then lays down the wash, the glyph and the badge, in that order.
 */
#include "ui/kit/glyph_button.h"

#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"

#include <QPainter>

namespace vexo {

GlyphButton::GlyphButton(const QString &glyph, int glyphSize, int pad, int radius, QWidget *parent)
    : QAbstractButton(parent), m_text(glyphText(glyph)), m_size(glyphSize), m_pad(pad), m_radius(radius)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

// The radius of -1 selects the round look, and the stored colour takes precedence over the palette
// role.
GlyphButton::GlyphButton(char32_t glyph, double size, const QColor &color, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_text(QString::fromUcs4(&glyph, 1)), m_size(size), m_pad(6), m_radius(-1),
      m_fixed(color)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlyphButton::setGlyph(const QString &glyph)
{
    // Only the text changes here; a fixed colour set earlier stays in force.
    m_text = glyphText(glyph);
    update();
}

void GlyphButton::setGlyph(char32_t glyph, const QColor &color)
{
    m_text = QString::fromUcs4(&glyph, 1);
    // From here on a palette button no longer follows the palette either.
    m_fixed = color;
    update();
}

void GlyphButton::setBadge(int count)
{
    m_badge = qMax(0, count);
    update();
}

QSize GlyphButton::sizeHint() const
{
    // A glyph of 20 with a pad of 4 gives 28 each way; a fractional size is cut down.
    const int s = int(m_size) + 2 * m_pad;
    return {s, s};
}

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
    const QColor c = color();
    QRectF area(rect());
    p.setPen(Qt::NoPen);
    if (m_radius < 0) {
        if (m_hover && isEnabled()) {
            p.setBrush(withAlphaF(c, 0.12));
            p.drawEllipse(area.adjusted(1, 1, -1, -1));
        }
        p.setPen(isEnabled() ? c : withAlphaF(c, 0.5));
    } else {
        area = QRectF(0, 0, sizeHint().width(), sizeHint().height());
        if (isEnabled() && (m_hover || isDown())) {
            p.setBrush(withAlphaF(Vexo::purpleHi, isDown() ? 0.18 : 0.10));
            p.drawRoundedRect(area, m_radius, m_radius);
        }
        p.setPen(isEnabled() ? c : QColor(Vexo::line));
    }
    p.setFont(iconFont(qRound(m_size)));
    drawShapedLine(p, area, Qt::AlignHCenter, m_text);
    if (m_badge > 0)
        paintBadge(p);
}

void GlyphButton::paintBadge(QPainter &p)
{
    // overhangs the glyph's top right corner by 5 px
    const QString n = QString::number(m_badge);
    const QFont f = vFont(8.5, 800);
    const QFontMetrics fm(f);
    // The minimum width equals the height, so a single digit doesn't get a badge narrower than it
    // is tall.
    const int w = qMax(fm.horizontalAdvance(n) + 8, fm.height() + 2);
    const int h = fm.height() + 2;
    const QRect glyphRect(m_pad, m_pad, int(m_size), int(m_size));
    QRect badge(glyphRect.right() + 5 - w + 1, glyphRect.top() - 5, w, h);
    // The overhang is pulled back inside the widget, which would cut it off. With glyph 20 and pad
    // 4, the right edge moves from 28 to 27 and the top from -1 to 0.
    badge.moveRight(qMin(badge.right(), width() - 1));
    badge.moveTop(qMax(0, badge.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(Vexo::err);
    p.drawRoundedRect(badge, 8, 8);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, n);
}

} // namespace vexo
