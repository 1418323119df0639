// Painting helpers the calendar's views share: cached fonts, glyphs and the small badges.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace vexo::paint {

// Body font of a pixel size and weight; the same object each time for the same pair.
const QFont &font(double px, int weight = QFont::Normal);
const QFont &glyphFont(int px);
// The glyph centred in `r`.
void glyph(QPainter *p, const QRect &r, const QString &name, const QColor &c, int px);
void glyphChar(QPainter *p, const QRect &r, char32_t code, const QColor &c, int px);
// A rounded label left-aligned at `at` (vertical centre); answers its right edge.
int badge(QPainter *p, const QPoint &at, const QString &text, const QColor &fg, const QColor &bg, const QColor &border,
          double px);
int badgeWidth(const QString &text, double px);
// The feed badge "Google".
int googleBadge(QPainter *p, const QPoint &at);

} // namespace vexo::paint
