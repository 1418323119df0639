#include "ui/projects/project_grid.h"

#include "ui/projects/project_paint.h"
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

// ---- model ----

void ProjectGridModel::setProjects(QList<Project> shown, QHash<qint64, int> counts, QList<Tag> categories)
{
    beginResetModel();
    m_projects = std::move(shown);
    m_counts = std::move(counts);
    m_categories = std::move(categories);
    endResetModel();
}

int ProjectGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectGridModel::data(const QModelIndex &index, int role) const
{
    const Project *p = projectAt(index.row());
    if (!p)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return p->name;
    if (role == ProjectIdRole)
        return p->id ? QVariant(*p->id) : QVariant();
    return {};
}

const Project *ProjectGridModel::projectAt(int row) const
{
    return row >= 0 && row < m_projects.size() ? &m_projects[row] : nullptr;
}

CardData ProjectGridModel::cardAt(int row) const
{
    CardData d;
    d.project = projectAt(row);
    if (!d.project)
        return d;
    d.openCount = d.project->id ? m_counts.value(*d.project->id) : 0;
    d.categoryLabel = categoryLabel(m_categories, d.project->category);
    d.categoryColor = argbColor(categoryColor(m_categories, d.project->category));
    return d;
}

// ---- delegate ----

namespace {
class CardDelegate : public QAbstractItemDelegate {
public:
    explicit CardDelegate(ProjectGridView *view) : QAbstractItemDelegate(view), m_view(view) {}
    void paint(QPainter *p, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        paintProjectCard(*p, m_view->cardStyle(), m_view->cardRect(row), m_view->gridModel()->cardAt(row),
                         m_view->hoverOf(row));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

private:
    ProjectGridView *m_view;
};
} // namespace

// ---- view ----

ProjectGridView::ProjectGridView(QWidget *parent) : QListView(parent), m_model(new ProjectGridModel(this))
{
    setObjectName(QStringLiteral("projectGrid"));
    setModel(m_model);
    setItemDelegate(new CardDelegate(this));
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
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_hover = new RowHover(viewport(), 150);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_hover->clear(); });
    relayoutGrid();
}

void ProjectGridView::setCardStyle(CardStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    relayoutGrid();
}

QSize ProjectGridView::tileSize() const
{
    const QSize g = gridSize();
    return {g.width() - kGap, g.height() - kGap};
}

QRectF ProjectGridView::cardRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, 0));
    // 6 pixels before and 8 after each tile: the gap, with room for the lift at the top edge.
    return QRectF(cell.left() + 6, cell.top() + 6, tileSize().width(), tileSize().height());
}

void ProjectGridView::relayoutGrid()
{
    const CardMetrics m = cardMetrics(m_style);
    // As many columns as fit with no tile wider than the style allows.
    const GridCells g = fitGridCells(this, m.maxWidth + kGap, kGap + 40);
    m_columns = g.columns;
    const QSize grid(g.cell, m.height + kGap);
    if (grid != gridSize())
        setGridSize(grid);
    viewport()->update();
}

void ProjectGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayoutGrid();
}

std::optional<CardButton> ProjectGridView::buttonAt(int row, const QPointF &pos) const
{
    if (!m_model->projectAt(row))
        return std::nullopt;
    for (const CardButton &b : cardButtons(m_style, cardRect(row), m_model->cardAt(row)))
        if (b.rect.contains(pos))
            return b;
    return std::nullopt;
}

void ProjectGridView::setHoverRow(int row) { m_hover->setRow(row); }

void ProjectGridView::mouseMoveEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = idx.isValid() && cardRect(idx.row()).contains(e->position()) ? idx.row() : -1;
    setHoverRow(row);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(e);
}

void ProjectGridView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    m_pressRow = e->button() == Qt::LeftButton && idx.isValid() ? idx.row() : -1;
    e->accept();
}

void ProjectGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void ProjectGridView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = idx.isValid() ? idx.row() : -1;
    const bool click =
        e->button() == Qt::LeftButton && row >= 0 && row == m_pressRow && cardRect(row).contains(e->position());
    m_pressRow = -1;
    e->accept();
    if (!click)
        return;
    const Project *p = m_model->projectAt(row);
    if (const auto b = buttonAt(row, e->position())) {
        if (b->run) {
            if (p->id)
                Q_EMIT runClicked(*p->id);
        } else {
            Q_EMIT linkClicked(b->target);
        }
        return;
    }
    if (p->id)
        Q_EMIT projectClicked(*p->id);
}

void ProjectGridView::leaveEvent(QEvent *e)
{
    setHoverRow(-1);
    QListView::leaveEvent(e);
}

bool ProjectGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QModelIndex idx = indexAt(he->pos());
        if (idx.isValid()) {
            if (const auto b = buttonAt(idx.row(), he->pos())) {
                QToolTip::showText(he->globalPos(), b->tooltip, viewport(), b->rect.toAlignedRect());
                return true;
            }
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
