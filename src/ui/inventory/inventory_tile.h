// One tile of the inventory grid, painted: the photo (or a box glyph), the SOLD or WISHLIST
// badge, the store button, the name, the category and the amount that stands for the item.
#pragma once

#include "core/records/collections.h"

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vexo {

inline constexpr int kInvTileMaxWidth = 210;
inline constexpr int kInvTileGap = 12;
inline constexpr double kInvTileRatio = 0.82; // width to height

// The store button of a tile in tile coordinates; empty when the item has no buyUrl.
QRectF invCartRect(const QRectF &tile, const InventoryItem &item);
// `hover` 0..1 lifts the tile (scale 1.04 and a purple glow at 1).
void paintInventoryTile(QPainter &p, const QRectF &tile, const InventoryItem &item, double hover);
// The photo decoded at 440 px wide, cached by path and file time; null when there is no file.
QPixmap inventoryPhoto(const QString &imagePath);

} // namespace vexo
