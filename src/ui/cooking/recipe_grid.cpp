#include "ui/cooking/recipe_grid.h"

#include "ui/cooking/recipe_card.h"
#include "ui/widgets/grid_cells.h"

#include <QAbstractItemDelegate>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <cmath>

namespace vexo {

void RecipeGridModel::setRecipes(QList<Recipe> recipes)
{
    beginResetModel();
    m_recipes = std::move(recipes);
    endResetModel();
}

int RecipeGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_recipes.size()); }

QVariant RecipeGridModel::data(const QModelIndex &index, int role) const
{
    const Recipe *r = recipeAt(index.row());
    if (r && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return r->title;
    return {};
}

const Recipe *RecipeGridModel::recipeAt(int row) const
{
    return row >= 0 && row < m_recipes.size() ? &m_recipes[row] : nullptr;
}

namespace {
class CardDelegate : public QAbstractItemDelegate {
public:
    explicit CardDelegate(RecipeGridView *view) : QAbstractItemDelegate(view), m_view(view) {}
    void paint(QPainter *p, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (const Recipe *r = m_view->gridModel()->recipeAt(index.row()))
            paintRecipeCard(*p, m_view->cardRect(index.row()), *r, m_view->hoveredRow() == index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->gridSize(); }

private:
    RecipeGridView *m_view;
};
} // namespace

RecipeGridView::RecipeGridView(QWidget *parent) : QListView(parent), m_model(new RecipeGridModel(this))
{
    setObjectName(QStringLiteral("recipeGrid"));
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
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_hoverRow = -1; });
    relayoutGrid();
}

QRectF RecipeGridView::cardRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, 0));
    const double w = gridSize().width() - kRecipeCardGap;
    return QRectF(cell.left(), cell.top(), w, w / kRecipeCardRatio);
}

void RecipeGridView::relayoutGrid()
{
    const int cell = fitGridCells(this, kRecipeCardMaxWidth + kRecipeCardGap, kRecipeCardGap + 80).cell;
    const QSize grid(cell, int(std::ceil((cell - kRecipeCardGap) / kRecipeCardRatio)) + kRecipeCardGap);
    if (grid != gridSize())
        setGridSize(grid);
    viewport()->update();
}

void RecipeGridView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    relayoutGrid();
}

int RecipeGridView::hit(const QPointF &pos, int *button) const
{
    const QModelIndex idx = indexAt(pos.toPoint());
    if (!idx.isValid() || !cardRect(idx.row()).contains(pos))
        return -1;
    if (button)
        *button = int(recipeButtonAt(cardRect(idx.row()), pos));
    return idx.row();
}

void RecipeGridView::mouseMoveEvent(QMouseEvent *e)
{
    const int row = hit(e->position(), nullptr);
    if (row != m_hoverRow) {
        m_hoverRow = row;
        viewport()->update();
    }
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(e);
}

void RecipeGridView::mousePressEvent(QMouseEvent *e)
{
    m_pressRow = e->button() == Qt::LeftButton ? hit(e->position(), nullptr) : -1;
    e->accept();
}

void RecipeGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void RecipeGridView::mouseReleaseEvent(QMouseEvent *e)
{
    int button = 0;
    const int row = hit(e->position(), &button);
    const bool click = e->button() == Qt::LeftButton && row >= 0 && row == m_pressRow;
    m_pressRow = -1;
    e->accept();
    if (!click)
        return;
    switch (RecipeCardButton(button)) {
    case RecipeCardButton::cart:
        Q_EMIT cartClicked(row);
        return;
    case RecipeCardButton::heart:
        Q_EMIT heartClicked(row);
        return;
    case RecipeCardButton::none:
        Q_EMIT recipeClicked(row);
        return;
    }
}

bool RecipeGridView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        int button = 0;
        if (hit(he->pos(), &button) >= 0 && RecipeCardButton(button) == RecipeCardButton::cart) {
            QToolTip::showText(he->globalPos(), QStringLiteral("Add ingredients to shopping list"), viewport());
            return true;
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    if (e->type() == QEvent::Leave && m_hoverRow >= 0) {
        m_hoverRow = -1;
        viewport()->update();
    }
    return QListView::viewportEvent(e);
}

} // namespace vexo
