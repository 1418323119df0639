// Small drawing helpers shared by the shell's own views.
#pragma once

#include "ui/theme.h"

#include <QColor>
#include <QFont>

namespace vexo {

// The body family at a size in logical pixels and a CSS-like weight (400, 600, 700, 800).
inline QFont shellFont(double px, int weight = 400)
{
    QFont f(kBodyFamily);
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

inline QFont headingFont(double px, int weight = 700)
{
    QFont f(kHeadingFamily);
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

inline QColor alpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace vexo
