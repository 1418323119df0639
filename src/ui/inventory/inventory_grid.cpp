#include "ui/inventory/inventory_grid.h"

#include "ui/inventory/inventory_tile.h"
#include "ui/widgets/grid_cells.h"
#include "ui/widgets/row_hover.h"

#include <QAbstractItemDelegate>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <cmath>

namespace vexo {

void InventoryGridModel::setItems(QList<InventoryItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int InventoryGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant InventoryGridModel::data(const QModelIndex &index, int role) const
{
    const InventoryItem *i = itemAt(index.row());
    if (!i)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return i->name;
    return {};
}

const InventoryItem *InventoryGridModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

namespace {
class TileDelegate : public QAbstractItemDelegate {
public:
    explicit TileDelegate(InventoryGridView *view) : QAbstractItemDelegate(view), m_view(view) {}
    void paint(QPainter *p, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (const InventoryItem *item = m_view->gridModel()->itemAt(index.row()))
            paintInventoryTile(*p, m_view->tileRect(index.row()), *item, m_view->hoverOf(index.row()));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

private:
    InventoryGridView *m_view;
};
} // namespace

InventoryGridView::InventoryGridView(QWidget *parent) : QListView(parent), m_model(new InventoryGridModel(this))
{
    setObjectName(QStringLiteral("inventoryGrid"));
    setModel(m_model);
    setItemDelegate(new TileDelegate(this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_hover = new RowHover(viewport(), 150);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_hover->clear(); });
    relayoutGrid();
}

QSizeF InventoryGridView::tileSize() const
{
    const double w = gridSize().width() - kInvTileGap;
    return {w, w / kInvTileRatio};
}

QRectF InventoryGridView::tileRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, 0));
    // Half the gap before each tile, so a lifted tile keeps room at the top edge.
    return QRectF(cell.left() + kInvTileGap / 2.0, cell.top() + kInvTileGap / 2.0, tileSize().width(),
                  tileSize().height());
}

void InventoryGridView::relayoutGrid()
{
    const GridCells g = fitGridCells(this, kInvTileMaxWidth + kInvTileGap, kInvTileGap + 60);
    m_columns = g.columns;
    const int cell = g.cell;
    const int tileW = cell - kInvTileGap;
    const QSize grid(cell, int(std::ceil(tileW / kInvTileRatio)) + kInvTileGap);
    if (grid != gridSize())
        setGridSize(grid);
    viewport()->update();
}

void InventoryGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayoutGrid();
}

bool InventoryGridView::onCart(int row, const QPointF &pos) const
{
    const InventoryItem *item = m_model->itemAt(row);
    return item && invCartRect(tileRect(row), *item).contains(pos);
}

void InventoryGridView::setHoverRow(int row) { m_hover->setRow(row); }

void InventoryGridView::mouseMoveEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = idx.isValid() && tileRect(idx.row()).contains(e->position()) ? idx.row() : -1;
    setHoverRow(row);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(e);
}

void InventoryGridView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    m_pressRow = e->button() == Qt::LeftButton && idx.isValid() ? idx.row() : -1;
    e->accept();
}

void InventoryGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void InventoryGridView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = idx.isValid() ? idx.row() : -1;
    const bool click =
        e->button() == Qt::LeftButton && row >= 0 && row == m_pressRow && tileRect(row).contains(e->position());
    m_pressRow = -1;
    e->accept();
    if (!click)
        return;
    if (onCart(row, e->position())) {
        Q_EMIT cartClicked(m_model->itemAt(row)->buyUrl);
        return;
    }
    Q_EMIT itemClicked(row);
}

bool InventoryGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QModelIndex idx = indexAt(he->pos());
        if (idx.isValid() && onCart(idx.row(), he->pos())) {
            QToolTip::showText(he->globalPos(), QStringLiteral("Open store page"), viewport());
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
