// The inventory grid: a list model over the visible items, a painted delegate and a list view
// that lays the tiles out in as many columns as fit (at most 210 px each). Only tiles on screen
// are painted; hovering lifts a tile; a click opens the item, a click on its cart the store.
#pragma once

#include "ui/widgets/row_hover.h"

#include "core/records/collections.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>

namespace vexo {

class InventoryGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<InventoryItem> items);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const InventoryItem *itemAt(int row) const;

private:
    QList<InventoryItem> m_items;
};

class InventoryGridView : public QListView {
    Q_OBJECT
public:
    explicit InventoryGridView(QWidget *parent = nullptr);

    InventoryGridModel *gridModel() const { return m_model; }
    int columns() const { return m_columns; }
    QSizeF tileSize() const;
    QRectF tileRect(int row) const;
    double hoverOf(int row) const { return m_hover->of(row); }
    // Paints the visible tiles again (amounts after a currency switch or hiding).
    void redraw() { viewport()->update(); }

Q_SIGNALS:
    void itemClicked(int row);
    void cartClicked(QString url);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void relayoutGrid();
    void setHoverRow(int row);
    bool onCart(int row, const QPointF &pos) const;

    InventoryGridModel *m_model;
    int m_columns = 1;
    RowHover *m_hover = nullptr; // row → 0..1 lift, moving towards 1 for the hovered row
    int m_pressRow = -1;
};

} // namespace vexo
