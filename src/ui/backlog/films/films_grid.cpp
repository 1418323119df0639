#include "ui/backlog/films/films_grid.h"

#include "core/app_db.h"
#include "ui/backlog/films/films_data.h"
#include "ui/backlog/films/films_tile.h"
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

namespace {
constexpr double kHoverMs = 150.0;
constexpr double kRatio = 1.6; // height over width: 5:8
} // namespace

// ---- model ----

void FilmsGridModel::setItems(QList<MediaItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    m_covers.clear();
    endResetModel();
}

int FilmsGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant FilmsGridModel::data(const QModelIndex &index, int role) const
{
    const MediaItem *m = itemAt(index.row());
    if (!m)
        return {};
    if (role == Qt::DisplayRole)
        return m->name;
    if (role == Qt::UserRole)
        return m->id ? QVariant(*m->id) : QVariant();
    return {};
}

const MediaItem *FilmsGridModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

QString FilmsGridModel::coverAt(int row) const
{
    const auto it = m_covers.constFind(row);
    if (it != m_covers.constEnd())
        return *it;
    QString cover;
    if (const MediaItem *m = itemAt(row); m && !m->imagePath.isEmpty()) {
        const QString resolved = AppDb::resolveAsset(m->imagePath);
        if (!resolved.isEmpty() && QFileInfo::exists(resolved))
            cover = resolved;
    }
    m_covers.insert(row, cover);
    return cover;
}

void FilmsGridModel::forgetCovers() { m_covers.clear(); }

// ---- delegate ----

namespace {
class FilmDelegate : public QAbstractItemDelegate {
public:
    explicit FilmDelegate(FilmsGridView *view) : QAbstractItemDelegate(view), m_view(view) {}
    void paint(QPainter *p, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        if (const MediaItem *m = m_view->gridModel()->itemAt(row))
            paintFilmTile(*p, m_view->tileRect(row), *m, m_view->gridModel()->coverAt(row), m_view->hoverOf(row));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

private:
    FilmsGridView *m_view;
};
} // namespace

// ---- view ----

FilmsGridView::FilmsGridView(QWidget *parent) : QListView(parent), m_model(new FilmsGridModel(this))
{
    setObjectName(QStringLiteral("filmsGrid"));
    setModel(m_model);
    setItemDelegate(new FilmDelegate(this));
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
    m_hover = new RowHover(viewport(), kHoverMs);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_hover->clear(); });
    relayoutGrid();
}

void FilmsGridView::setMaxTileWidth(int width)
{
    if (m_maxWidth == width)
        return;
    m_maxWidth = width;
    relayoutGrid();
}

QSizeF FilmsGridView::tileSize() const
{
    const double w = gridSize().width() - kGap;
    return {w, w * kRatio};
}

QRectF FilmsGridView::tileRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, 0));
    return QRectF(cell.left() + kGap / 2.0, cell.top() + kGap / 2.0, tileSize().width(), tileSize().height());
}

double FilmsGridView::hoverOf(int row) const { return m_hover->of(row); }

void FilmsGridView::setHoverRow(int row, bool settle)
{
    if (settle)
        m_hover->settle(row);
    else
        m_hover->setRow(row);
}

void FilmsGridView::redraw() { viewport()->update(); }

void FilmsGridView::relayoutGrid()
{
    const GridCells g = fitGridCells(this, m_maxWidth + kGap, kGap + 60);
    m_columns = g.columns;
    const int tileW = g.cell - kGap;
    const QSize grid(g.cell, int(std::lround(tileW * kRatio)) + kGap);
    if (grid != gridSize())
        setGridSize(grid);
    viewport()->update();
}

void FilmsGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayoutGrid();
}

int FilmsGridView::rowAt(const QPointF &pos) const
{
    const QModelIndex idx = indexAt(pos.toPoint());
    return idx.isValid() && tileRect(idx.row()).contains(pos) ? idx.row() : -1;
}

void FilmsGridView::mouseMoveEvent(QMouseEvent *e)
{
    const int row = rowAt(e->position());
    setHoverRow(row);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(e);
}

void FilmsGridView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const int row = rowAt(e->position());
    if (row >= 0)
        Q_EMIT itemClicked(row);
}

void FilmsGridView::leaveEvent(QEvent *e)
{
    setHoverRow(-1);
    QListView::leaveEvent(e);
}

bool FilmsGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const int row = rowAt(he->pos());
        if (const MediaItem *m = m_model->itemAt(row)) {
            const QRectF badge = filmNewBadgeRect(tileRect(row), *m);
            QToolTip::showText(he->globalPos(), badge.contains(he->pos()) ? newSeasonTooltip(*m) : m->name, viewport());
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
