// The backlog shelves' grid: a wrapping icon-mode list over any list model whose tiles are
// painted by the shelf, at most a given width wide and of a fixed width-to-height ratio. Only
// the tiles in view are painted; hovering lifts a tile, a click reports its row.
#pragma once

#include <QListView>
#include <functional>

namespace vexo {

class RowHover;

class PosterGridView : public QListView {
    Q_OBJECT
public:
    // `paint` draws row `row` into `rect` (before the hover growth); `hover` runs 0..1.
    using Painter = std::function<void(QPainter &p, const QRectF &rect, int row, double hover)>;

    PosterGridView(QAbstractItemModel *model, double ratio, int gap, Painter paint, QWidget *parent = nullptr);

    void setMaxTileWidth(int width);
    int maxTileWidth() const { return m_maxWidth; }
    int columns() const { return m_columns; }
    QSizeF tileSize() const;
    QRectF tileRect(int row) const;
    double hoverOf(int row) const;
    void setHoverRow(int row, bool settle = false);
    void redraw();

Q_SIGNALS:
    void tileClicked(int row);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    int rowAt(const QPointF &pos) const;
    void relayoutGrid();

    double m_ratio;
    int m_gap;
    Painter m_paint;
    int m_maxWidth = 150;
    int m_columns = 1;
    int m_pressRow = -1;
    RowHover *m_hover;
};

} // namespace vexo
