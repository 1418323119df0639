// The recipe grid: a list model over the visible recipes, a painted delegate and a list view
// that lays the cards out in as many columns as fit (at most 250 px each). A click opens the
// recipe; a click on a card's cart or heart runs that instead.
#pragma once

#include "core/records/recipes.h"

#include <QAbstractListModel>
#include <QListView>

namespace vexo {

class RecipeGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRecipes(QList<Recipe> recipes);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Recipe *recipeAt(int row) const;

private:
    QList<Recipe> m_recipes;
};

class RecipeGridView : public QListView {
    Q_OBJECT
public:
    explicit RecipeGridView(QWidget *parent = nullptr);
    RecipeGridModel *gridModel() const { return m_model; }
    QRectF cardRect(int row) const;
    int hoveredRow() const { return m_hoverRow; }
    // What a click at `pos` does: -1 nothing, else the row (with the button in `button`).
    int hit(const QPointF &pos, int *button) const;

Q_SIGNALS:
    void recipeClicked(int row);
    void cartClicked(int row);
    void heartClicked(int row);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void relayoutGrid();
    RecipeGridModel *m_model;
    int m_hoverRow = -1;
    int m_pressRow = -1;
};

} // namespace vexo
