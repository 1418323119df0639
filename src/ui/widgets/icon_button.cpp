/*
 * Builds a flat tool button with a glyph and a hand cursor.
 */
#include "ui/widgets/icon_button.h"

#include "ui/kit/icons.h"

namespace vexo {

QToolButton *vIconButton(const QString &glyph, int size, const QString &tooltip, VColor color, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(glyphIcon(glyph, color));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tooltip);
    // There is no visible text, so screen readers get the tooltip as the name.
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    return b;
}

} // namespace vexo
