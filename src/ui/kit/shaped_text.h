// One line of painted text, shaped once and kept. A list or grid repaints every visible row on
// each reload, and shaping the same titles again was most of such a repaint; the shaped runs
// are kept in one bounded cache shared by every painter of the interface thread.
#pragma once

#include <QRectF>
#include <QString>

class QFont;
class QPainter;

namespace vexo {

// Draws what `p.drawText(box, align | Qt::AlignVCenter, text)` draws, in the painter's font and
// pen: from the cache for a line that fits in `box`, through drawText (which cuts it at the box)
// for one that does not. `align` is one of AlignLeft, AlignRight, AlignHCenter.
void drawShapedLine(QPainter &p, const QRectF &box, Qt::Alignment align, const QString &text);

// `QFontMetricsF(font).horizontalAdvance(text)`, from the same cache.
qreal lineAdvance(const QFont &font, const QString &text);

// `QFontMetricsF(font).elidedText(text, Qt::ElideRight, width)`, kept per text, font and width.
QString elidedLine(const QFont &font, const QString &text, qreal width);

} // namespace vexo
