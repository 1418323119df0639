/*
 * Lays out a wrapping grid of equal cells and paints its tiles through a subclass. relayoutGrid
 * turns the fitted cell width and the chosen tile shape into the grid size, and tileRect places a
 * tile inside its cell; painting and hit testing both use that rectangle, so they agree. The
 * delegate draws a tile at rest from its kept picture where it can and otherwise calls paintTile.
 * Mouse events set the hovered row, and a model reset clears it, since row numbers may then stand
 * for other rows.
 */
#include "ui/widgets/tile_grid.h"

#include "core/app_db.h"
#include "ui/widgets/grid_cells.h"
#include "ui/widgets/row_hover.h"

#include <QAbstractItemDelegate>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

namespace vexo {

// The disk is asked on each call, which is why LazyCovers remembers the answer per row. A path
// that resolves to nothing gives "" without a look at the disk.
QString existingCoverFile(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QString resolved = AppDb::resolveAsset(stored);
    return !resolved.isEmpty() && QFileInfo::exists(resolved) ? resolved : QString();
}

namespace {
// Takes the rectangle from tileRect rather than from the style option, whose rectangle is the
// whole cell with its gap.
class TileDelegate : public QAbstractItemDelegate {
public:
    explicit TileDelegate(TileGridView *view) : QAbstractItemDelegate(view), m_view(view) {}
    void paint(QPainter *p, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        const QRectF rect = m_view->tileRect(row);
        const double hover = m_view->hoverOf(row);
        // Kept pictures are painted with hover 0, so they fit only a tile fully at rest; when
        // drawKeptTile declines, the tile is painted below.
        if (hover == 0 && m_view->drawKeptTile(*p, row, rect))
            return;
        // The view uses one painter for the tiles of a pass, so a pen, clip or transform set by
        // paintTile must not reach the next tile.
        p->save();
        m_view->paintTile(*p, row, rect, hover);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

private:
    TileGridView *m_view;
};
} // namespace

TileGridView::TileGridView(QAbstractItemModel *model, int gap, int minTile, double hoverMs, QWidget *parent)
    : PaintedList(parent, Pointer::own), m_gap(gap), m_minTile(minTile), m_inset(gap / 2.0)
{
    setModel(model);
    // A view does not take ownership of its delegate; the delegate's parent, this view, deletes
    // it.
    setItemDelegate(new TileDelegate(this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // The gap is already part of the cell size that relayoutGrid sets.
    setSpacing(0);
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setSingleStep(24);
    // Without tracking, move events arrive only while a button is held, and the hover would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    m_hover = new RowHover(viewport(), hoverMs);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_hover->clear(); });
    // The subclass sets the tile's shape and lays the grid out.
}

bool TileGridView::drawKeptTile(QPainter &p, int row, const QRectF &rect) const
{
    // None while a tile is raised: its glow reaches over its neighbours.
    if (m_hover->raised())
        return false;
    // A screen or two of tiles.
    const qreal dpr = viewport()->devicePixelRatioF();
    const QSize area = viewport()->size() * dpr;
    // Set at each draw, so the budget follows the viewport's size and the screen's scale: 800 by
    // 600 at scale 2 gives an area of 1600 by 1200 and a budget of 15360000.
    m_kept.setBudget(2 * qint64(area.width()) * area.height() * 4);
    return m_kept.draw(p, rect, tileBackdrop(), dpr, tileKey(row),
                       [this, row](QPainter &q, const QRectF &r) { paintTile(q, row, r, 0); });
}

void TileGridView::setMaxTileWidth(int width)
{
    if (m_maxWidth == width)
        return;
    m_maxWidth = width;
    relayoutGrid();
}

void TileGridView::setTileRatio(double heightOverWidth)
{
    // The three shape setters exclude one another: each clears the other two values, because
    // tileSize and relayoutGrid take the aspect first, then the ratio, then the height.
    m_ratio = heightOverWidth;
    m_aspect = 0;
    m_height = 0;
    relayoutGrid();
}

void TileGridView::setTileHeight(int height)
{
    m_ratio = 0;
    m_aspect = 0;
    m_height = height;
    relayoutGrid();
}

void TileGridView::setTileAspect(double widthOverHeight)
{
    m_ratio = 0;
    m_aspect = widthOverHeight;
    m_height = 0;
    relayoutGrid();
}

void TileGridView::setTileInset(double inset) { m_inset = inset; }

// Not rounded, unlike the cell: a tile 150 wide with an aspect of 1.6 is 93.75 high here, while
// relayoutGrid reserves 94.
QSizeF TileGridView::tileSize() const
{
    const double w = gridSize().width() - m_gap;
    return {w, m_aspect > 0 ? w / m_aspect : m_ratio > 0 ? w * m_ratio : double(m_height)};
}

// In viewport coordinates, so the result changes as the grid scrolls and should be asked for anew.
QRectF TileGridView::tileRect(int row) const
{
    const QRect cell = visualRect(model()->index(row, 0));
    // Half the gap on each side by default, so that a grown tile has room at the edges.
    const QSizeF size = tileSize();
    return QRectF(cell.left() + m_inset, cell.top() + m_inset, size.width(), size.height());
}

int TileGridView::hoveredRow() const { return m_hover->row(); }

double TileGridView::hoverOf(int row) const { return m_hover->of(row); }

void TileGridView::setHoverRow(int row, bool settle)
{
    if (settle)
        m_hover->settle(row);
    else
        m_hover->setRow(row);
}

void TileGridView::redraw() { viewport()->update(); }

void TileGridView::relayoutGrid()
{
    // Both limits include the gap, as the fitted cell does; it is taken off again below to get the
    // tile's width.
    const GridCells g = fitGridCells(this, m_maxWidth + m_gap, m_gap + m_minTile);
    m_columns = g.columns;
    const int tileW = g.cell - m_gap;
    const int tileH = m_aspect > 0  ? int(std::ceil(tileW / m_aspect))
                      : m_ratio > 0 ? int(std::lround(tileW * m_ratio))
                                    : m_height;
    const QSize grid(g.cell, tileH + m_gap);
    // A new grid size makes the list view lay out every item again, so a resize that leaves the
    // cells as they were skips it.
    if (grid != gridSize())
        setGridSize(grid);
    viewport()->update();
}

// indexAt finds the cell, gap included; the second test turns a point in the gap into -1.
int TileGridView::rowAt(const QPointF &pos) const
{
    const QModelIndex idx = indexAt(pos.toPoint());
    return idx.isValid() && tileRect(idx.row()).contains(pos) ? idx.row() : -1;
}

void TileGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Every tile has the grid's size, so changed rows move nothing: the tiles in view are drawn
    // again (unchanged ones from their kept pictures). The list view would measure each changed
    // row's size and rectangle first, ten thousand of them when a reload swaps a shelf's rows.
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.row() != bottomRight.row()) {
        viewport()->update();
        return;
    }
    // A change of one row, or one with an invalid index, takes the list view's usual path.
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void TileGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayoutGrid();
}

void TileGridView::hideEvent(QHideEvent *e)
{
    m_kept.clear(); // a grid out of view holds no pictures
    QListView::hideEvent(e);
}

void TileGridView::mouseMoveEvent(QMouseEvent *e)
{
    const int row = rowAt(e->position());
    setHoverRow(row);
    viewport()->setCursor(cursorAt(row, e->position()));
    QListView::mouseMoveEvent(e);
}

void TileGridView::leaveEvent(QEvent *e)
{
    setHoverRow(-1);
    QListView::leaveEvent(e);
}

bool TileGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && ownTips()) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (const auto tip = tipAt(he->pos())) {
            QToolTip::showText(he->globalPos(), tip->text, viewport(), tip->rect);
            // Returning true, with or without a tip, keeps the base class from showing the model's
            // own tooltip.
            return true;
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    if (e->type() == QEvent::Leave)
        setHoverRow(-1);
    return QListView::viewportEvent(e);
}

} // namespace vexo
