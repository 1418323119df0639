// One poster tile of the films and series shelf, painted: the poster (or a gradient with the
// name), the status and kind badges, the new-season badge and the bottom band with the stars or
// the season, and the year watched.
#pragma once

#include "core/records/collections.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace vexo {

// A status's colour in the current palette.
QColor filmStatusColor(const QString &status);
// Paints `m` into `rect` (before hover growth); `cover` is the poster file ("" for none);
// `hover` runs 0..1.
void paintFilmTile(QPainter &p, const QRectF &rect, const MediaItem &m, const QString &cover, double hover);
// Where the new-season badge sits on a tile at `rect` (for its tooltip); empty when it has none.
QRectF filmNewBadgeRect(const QRectF &rect, const MediaItem &m);

} // namespace vexo
