/*
 * Feeds the visible recipes to a painted tile grid and turns mouse events into signals that carry
 * a row number. The model owns the list; painting, hit testing and the tile key ask recipeAt()
 * afresh on each use, because setRecipes() swaps the list and ends the life of the pointers it
 * lent out. hit() alone turns a position into a row and a button, so clicks and tips agree on
 * where a button lies. A click needs its press and release on the same card.
 */
#include "ui/cooking/recipe_grid.h"

#include "ui/cooking/cooking_data.h"
#include "ui/cooking/recipe_card.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>

namespace vexo {

void RecipeGridModel::setRecipes(QList<Recipe> recipes)
{
    // Both sizes are read before replaceRows() starts, so the new count is right although the
    // lambda then moves `recipes` away.
    replaceRows(m_recipes.size(), recipes.size(),
                [&] { releaseOffUiThread(std::exchange(m_recipes, std::move(recipes))); });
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
    // An invalid index has row -1, so data() can pass its row on unchecked and gets null here.
    return row >= 0 && row < m_recipes.size() ? &m_recipes[row] : nullptr;
}

// Cards sit at the top left of their cell and light up at once under the mouse.
RecipeGridView::RecipeGridView(QWidget *parent)
    : TileGridView(new RecipeGridModel, kRecipeCardGap, 80, 1, parent), m_model(static_cast<RecipeGridModel *>(model()))
{
    // The model is made in the base class's argument list, before the view exists, so it can only
    // get its parent here.
    m_model->setParent(this);
    setObjectName(QStringLiteral("recipeGrid"));
    setTileInset(0);
    setMaxTileWidth(kRecipeCardMaxWidth);
    setTileAspect(kRecipeCardRatio);
}

void RecipeGridView::paintTile(QPainter &p, int row, const QRectF &rect, double) const
{
    if (const Recipe *r = m_model->recipeAt(row))
        paintRecipeCard(p, rect, *r, hoveredRow() == row);
}

QColor RecipeGridView::tileBackdrop() const { return Vexo::bg; }

QString RecipeGridView::tileKey(int row) const
{
    const Recipe *r = m_model->recipeAt(row);
    if (!r)
        return {};
    // All that paintRecipeCard shows, written out plainly: the stored row would write each card's
    // ingredient list out as JSON on every repaint. The card lights up as soon as the mouse is
    // over it, before the hover value rises.
    const QChar sep(0x1f);
    // The separator keeps neighbouring fields apart: without it 1 minute with 12 servings and 11
    // minutes with 2 servings would both read "112".
    return QString::number(int(hoveredRow() == row)) + sep + r->title + sep + r->category + sep +
           QString::number(r->minutes) + sep + QString::number(r->servings) + sep + r->imagePath + sep +
           QString::number(int(r->favorite)) + sep + QString::number(r->ingredients.size()) + sep + cardKcalText(*r);
}

int RecipeGridView::hit(const QPointF &pos, int *button) const
{
    const QModelIndex idx = indexAt(pos.toPoint());
    // A cell can be larger than its card, so a valid index is not enough. On -1 `button` is left
    // unwritten.
    if (!idx.isValid() || !cardRect(idx.row()).contains(pos))
        return -1;
    if (button)
        *button = int(recipeButtonAt(cardRect(idx.row()), pos));
    return idx.row();
}

std::optional<TileGridView::Tip> RecipeGridView::tipAt(const QPoint &pos) const
{
    int button = 0;
    if (hit(pos, &button) >= 0 && RecipeCardButton(button) == RecipeCardButton::cart)
        return Tip{QStringLiteral("Add ingredients to shopping list"), {}};
    return std::nullopt;
}

void RecipeGridView::mousePressEvent(QMouseEvent *e)
{
    m_pressRow = e->button() == Qt::LeftButton ? hit(e->position(), nullptr) : -1;
    e->accept();
}

// Qt sends press, release, double click, release. Swallowing the third event leaves m_pressRow at
// -1, so the last release does not open the recipe again.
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

} // namespace vexo
