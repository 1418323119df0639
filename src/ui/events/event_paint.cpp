/*
 * Draws the text, glyphs and small rounded badges that calendar views place with plain
 * coordinates. Fonts are built once per size and weight and then looked up in static tables,
 * because painting asks for the same few again and again. The glyph and badge helpers set the
 * painter's font and pen and do not restore them, so a caller sets its own again before drawing
 * more text.
 */
#include "ui/events/event_paint.h"
#include "ui/kit/shaped_text.h"

#include "ui/kit/icons.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace vexo::paint {

const QFont &font(double px, int weight)
{
    static QHash<qint64, QFont> cache;
    // Tenths of a pixel sit above the low 16 bits, the weight in them: 8.5 px DemiBold gives 85 <<
    // 16 | 600.
    const qint64 key = (qint64(px * 10) << 16) | weight;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, vFont(px, weight));
    return *it;
}

const QFont &glyphFont(int px)
{
    static QHash<int, QFont> cache;
    auto it = cache.find(px);
    if (it == cache.end())
        it = cache.insert(px, iconFont(px));
    return *it;
}

void glyphChar(QPainter *p, const QRect &r, char32_t code, const QColor &c, int px)
{
    p->setFont(glyphFont(px));
    p->setPen(c);
    drawShapedLine(*p, r, Qt::AlignHCenter, QString::fromUcs4(&code, 1));
}

void glyph(QPainter *p, const QRect &r, const QString &name, const QColor &c, int px)
{
    glyphChar(p, r, glyphCode(name), c, px);
}

int badgeWidth(const QString &text, double px)
{
    // Must stay equal to the width badge() computes, or callers reserve the wrong space.
    return QFontMetrics(font(px, QFont::Bold)).horizontalAdvance(text) + 10;
}

int badge(QPainter *p, const QPoint &at, const QString &text, const QColor &fg, const QColor &bg, const QColor &border,
          double px)
{
    const QFont &f = font(px, QFont::Bold);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text) + 10;
    const int h = fm.height() + 2;
    const QRectF box(at.x(), at.y() - h / 2.0, w, h);
    QPainterPath path;
    // The half pixel inset puts the 1 px outline on whole pixels.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p->fillPath(path, bg);
    if (border.alpha() > 0) {
        p->setPen(QPen(border, 1));
        p->drawPath(path);
    }
    p->setFont(f);
    p->setPen(fg);
    p->drawText(box, Qt::AlignCenter, text);
    return int(box.right());
}

int googleBadge(QPainter *p, const QPoint &at)
{
    const QColor blue(0xFF4EA7E7);
    return badge(p, at, QStringLiteral("Google"), QColor(0xFF7EC0F0), withAlphaF(blue, 0.16), withAlphaF(blue, 0.5), 9);
}

} // namespace vexo::paint
