/*
 * Draws single glyphs of the icon font into pixmaps and wraps them as icons, fixed-size labels or
 * flat buttons; the label and the button both go through officeGlyphIcon.
 */
#include "ui/office/office_glyphs.h"

#include "ui/kit/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace vexo {

QIcon officeGlyphIcon(char32_t glyph, const QColor &color, int px)
{
    QIcon icon;
    // For px 18 this makes an 18 and a 36 pixel image, the second for screens with a scale of 2.
    for (const int scale : {1, 2}) {
        QPixmap pm(px * scale, px * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setFont(iconFont(px * scale));
        p.setPen(color);
        p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
        p.end();
        // Set after drawing: a painter opened on a pixmap with ratio 2 would scale the already
        // doubled font again.
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

QLabel *officeGlyphLabel(char32_t glyph, int px, const QColor &color)
{
    auto *l = new QLabel;
    l->setPixmap(officeGlyphIcon(glyph, color, px).pixmap(px, px));
    l->setFixedSize(px, px);
    return l;
}

QToolButton *officeGlyphButton(char32_t glyph, int px, const QColor &color, const QString &tooltip)
{
    auto *b = new QToolButton;
    b->setIcon(officeGlyphIcon(glyph, color, px));
    b->setIconSize(QSize(px, px));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for example in a text field.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace vexo
