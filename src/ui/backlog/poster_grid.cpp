#include "ui/backlog/poster_grid.h"

#include "ui/widgets/grid_cells.h"
#include "ui/widgets/row_hover.h"

#include <QAbstractItemDelegate>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace vexo {

namespace {
class PosterDelegate : public QAbstractItemDelegate {
public:
    PosterDelegate(PosterGridView *view, PosterGridView::Painter paint)
        : QAbstractItemDelegate(view), m_view(view), m_paint(std::move(paint))
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        p->save();
        m_paint(*p, m_view->tileRect(index.row()), index.row(), m_view->hoverOf(index.row()));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

private:
    PosterGridView *m_view;
    PosterGridView::Painter m_paint;
};
} // namespace

PosterGridView::PosterGridView(QAbstractItemModel *model, double ratio, int gap, Painter paint, QWidget *parent)
    : QListView(parent), m_ratio(ratio), m_gap(gap), m_paint(std::move(paint))
{
    setModel(model);
    setItemDelegate(new PosterDelegate(this, m_paint));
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
    m_hover = new RowHover(viewport(), 150.0);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_hover->clear(); });
    relayoutGrid();
}

void PosterGridView::setMaxTileWidth(int width)
{
    if (m_maxWidth == width)
        return;
    m_maxWidth = width;
    relayoutGrid();
}

QSizeF PosterGridView::tileSize() const
{
    const double w = gridSize().width() - m_gap;
    return {w, w / m_ratio};
}

QRectF PosterGridView::tileRect(int row) const
{
    const QRect cell = visualRect(model()->index(row, 0));
    // Half the gap on each side, so that a grown tile has room at the edges.
    return QRectF(cell.left() + m_gap / 2.0, cell.top() + m_gap / 2.0, tileSize().width(), tileSize().height());
}

double PosterGridView::hoverOf(int row) const { return m_hover->of(row); }

void PosterGridView::setHoverRow(int row, bool settle)
{
    if (settle)
        m_hover->settle(row);
    else
        m_hover->setRow(row);
}

void PosterGridView::redraw() { viewport()->update(); }

void PosterGridView::relayoutGrid()
{
    const GridCells g = fitGridCells(this, m_maxWidth + m_gap, m_gap + 40);
    m_columns = g.columns;
    const int tileW = g.cell - m_gap;
    const QSize grid(g.cell, int(std::lround(tileW / m_ratio)) + m_gap);
    if (grid != gridSize())
        setGridSize(grid);
    viewport()->update();
}

void PosterGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayoutGrid();
}

int PosterGridView::rowAt(const QPointF &pos) const
{
    const QModelIndex idx = indexAt(pos.toPoint());
    return idx.isValid() && tileRect(idx.row()).contains(pos) ? idx.row() : -1;
}

void PosterGridView::mouseMoveEvent(QMouseEvent *e)
{
    const int row = rowAt(e->position());
    setHoverRow(row);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(e);
}

void PosterGridView::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    m_pressRow = e->button() == Qt::LeftButton ? rowAt(e->position()) : -1;
}

void PosterGridView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const int pressed = m_pressRow;
    m_pressRow = -1;
    if (pressed >= 0 && e->button() == Qt::LeftButton && rowAt(e->position()) == pressed)
        Q_EMIT tileClicked(pressed);
}

void PosterGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

bool PosterGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Leave)
        setHoverRow(-1);
    return QListView::viewportEvent(e);
}

} // namespace vexo
