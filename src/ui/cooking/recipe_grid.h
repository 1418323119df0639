// The recipe grid: a list model over the visible recipes and a tile grid that lays the cards out
// in as many columns as fit (at most 250 px each). A click opens the recipe; a click on a card's
// cart or heart runs that instead.
#pragma once

#include "ui/widgets/tile_grid.h"

#include "core/records/recipes.h"

namespace vexo {

class RecipeGridModel : public TileListModel {
    Q_OBJECT
public:
    using TileListModel::TileListModel;
    void setRecipes(QList<Recipe> recipes);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Recipe *recipeAt(int row) const;

private:
    QList<Recipe> m_recipes;
};

class RecipeGridView : public TileGridView {
    Q_OBJECT
public:
    explicit RecipeGridView(QWidget *parent = nullptr);
    RecipeGridModel *gridModel() const { return m_model; }
    QRectF cardRect(int row) const { return tileRect(row); }
    // What a click at `pos` does: -1 nothing, else the row (with the button in `button`).
    int hit(const QPointF &pos, int *button) const;
    void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const override;

Q_SIGNALS:
    void recipeClicked(int row);
    void cartClicked(int row);
    void heartClicked(int row);

protected:
    bool ownTips() const override { return true; }
    std::optional<Tip> tipAt(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    QColor tileBackdrop() const override;
    QString tileKey(int row) const override;

private:
    RecipeGridModel *m_model;
    int m_pressRow = -1;
};

} // namespace vexo
