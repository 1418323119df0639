// A wrapping icon-mode list of painted tiles over any list model, the one the cover shelves, the
// project cards, the inventory and the recipes share: as many columns as fit tiles no wider than
// a given width, each cell a tile with a gap around it. Only the tiles in view are painted (by the
// subclass); hovering lifts a tile over a short animation. What a grid does on a click is its own.
#pragma once

#include "ui/kit/kept_pictures.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QHash>
#include <optional>

namespace vexo {

class RowHover;

// The file a stored cover path names, "" when there is none or its file is gone.
QString existingCoverFile(const QString &stored);

// A grid's cover files, each tested the first time its row is painted rather than all as the rows
// arrive: testing ten thousand stored paths would cost a reload more than its frame.
class LazyCovers {
public:
    // The file to draw for `row`, whose stored path `stored` gives; "" for none.
    QString at(int row, const QString &stored) const
    {
        const auto it = m_found.constFind(row);
        if (it != m_found.constEnd())
            return *it;
        const QString file = existingCoverFile(stored);
        m_found.insert(row, file);
        return file;
    }
    void clear() { m_found.clear(); }

private:
    mutable QHash<int, QString> m_found;
};

// A tile grid's model. `replaceRows` swaps the rows in: with as many rows as before the grid keeps
// its layout and only repaints them, since a reset lays every tile of a large shelf out again.
class TileListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template <typename Swap>
    void replaceRows(qsizetype before, qsizetype after, Swap swap)
    {
        if (before == after && after > 0) {
            swap();
            Q_EMIT dataChanged(index(0), index(int(after) - 1));
            return;
        }
        beginResetModel();
        swap();
        endResetModel();
    }
};

class TileGridView : public PaintedList {
    Q_OBJECT
public:
    void setMaxTileWidth(int width);
    int maxTileWidth() const { return m_maxWidth; }
    int columns() const { return m_columns; }
    QSizeF tileSize() const;        // the tile itself, without the gap
    QRectF tileRect(int row) const; // before hover growth
    int hoveredRow() const;
    double hoverOf(int row) const;
    // Hover by hand (tests and screenshots); -1 for none; `settle` skips the animation.
    void setHoverRow(int row, bool settle = false);
    void redraw();

    // Paints row `row` into `rect`; `hover` runs 0..1.
    virtual void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const = 0;
    // Draws row `row` at rest from its kept picture, painting the picture first when it has none
    // for the tile's key; false when the grid keeps no pictures (then the tile is painted).
    bool drawKeptTile(QPainter &p, int row, const QRectF &rect) const;

protected:
    struct Tip {
        QString text;
        QRect rect; // where the tip holds; empty for the whole view
    };

    // Cells `gap` apart and at least `gap + minTile` wide; the hover takes `hoverMs` to rise.
    TileGridView(QAbstractItemModel *model, int gap, int minTile, double hoverMs, QWidget *parent);

    // Tiles `heightOverWidth` times as high as wide, or all `height` high.
    void setTileRatio(double heightOverWidth);
    void setTileHeight(int height);
    // Tiles `widthOverHeight` times as wide as high, each cell rounded up to whole pixels.
    void setTileAspect(double widthOverHeight);
    // Where a tile starts in its cell; half the gap unless set.
    void setTileInset(double inset);
    void relayoutGrid();
    // The row whose tile holds `pos`, -1 for none.
    int rowAt(const QPointF &pos) const;

    // A tile at rest is kept as a picture, so that a repaint (after a reload that changed one row,
    // say) paints again only the tiles whose key changed. A grid that keeps pictures gives the
    // colour its tiles stand on (the picture is opaque, so that its text is drawn as on the
    // screen) and a key naming all that a tile shows; by default none are kept.
    virtual QColor tileBackdrop() const { return {}; }
    virtual QString tileKey(int row) const
    {
        Q_UNUSED(row);
        return {};
    }

    // Grids that name what is under the mouse themselves answer true and give the tip (none
    // hides it); the others keep the model's tooltip.
    virtual bool ownTips() const { return false; }
    virtual std::optional<Tip> tipAt(const QPoint &) const { return std::nullopt; }
    // The mouse pointer over `row` (-1 for none) at `pos`.
    virtual Qt::CursorShape cursorAt(int row, const QPointF &) const
    {
        return row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor;
    }

    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void resizeEvent(QResizeEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    int m_gap;
    int m_minTile;
    double m_ratio = 1.0; // height over width; 0 with a fixed height or an aspect
    double m_aspect = 0;  // width over height; 0 unless set
    int m_height = 0;
    double m_inset;
    int m_maxWidth = 150;
    int m_columns = 1;
    RowHover *m_hover;
    mutable KeptPictures m_kept; // the tiles at rest
};

} // namespace vexo
