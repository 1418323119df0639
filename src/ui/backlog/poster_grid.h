// The backlog shelves' grid: the shared tile grid over any list model whose tiles are painted by
// the shelf, at most a given width wide and of a fixed width-to-height ratio. A click reports its
// row.
#pragma once

#include "ui/widgets/tile_grid.h"

#include <functional>

namespace vexo {

class PosterGridView : public TileGridView {
    Q_OBJECT
public:
    // `paint` draws row `row` into `rect` (before the hover growth); `hover` runs 0..1.
    using Painter = std::function<void(QPainter &p, const QRectF &rect, int row, double hover)>;

    PosterGridView(QAbstractItemModel *model, double ratio, int gap, Painter paint, QWidget *parent = nullptr);

    void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const override;
    // Keeps each tile at rest as a picture, repainted when `key` (all that the tile of a row
    // shows) changes; the shelves stand on the window's own colour.
    using Keyer = std::function<QString(int row)>;
    void keepTiles(Keyer key) { m_key = std::move(key); }

Q_SIGNALS:
    void tileClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    QColor tileBackdrop() const override;
    QString tileKey(int row) const override { return m_key ? m_key(row) : QString(); }

private:
    Painter m_paint;
    Keyer m_key;
    int m_pressRow = -1;
};

} // namespace vexo
