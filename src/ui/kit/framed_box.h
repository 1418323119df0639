// A rounded box with a one-pixel border, as list rows and chips draw their card. Stroking an
// antialiased rounded outline costs a fraction of a millisecond per box, so a list repaint of
// dozens of equal rows spends most of its time there; the box is drawn once per size and colours
// into the shared picture cache and copied from it after that (a large box from a small one's
// corners and edges).
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace vexo {

// Draws what `drawRoundedRect(QRectF(box).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius)`
// draws with an antialiased `QPen(border, w)` (w the pen width) and the brush `fill`.
void paintFramedBox(QPainter &p, const QRect &box, qreal radius, const QColor &fill, const QColor &border,
                    qreal penWidth = 1);

} // namespace vexo
