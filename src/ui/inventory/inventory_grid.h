// The inventory grid: a list model over the visible items and a tile grid that lays them out in
// as many columns as fit (at most 210 px each). Only tiles on screen are painted; hovering lifts
// a tile; a click opens the item, a click on its cart the store.
#pragma once

#include "ui/widgets/tile_grid.h"

#include "core/records/collections.h"

namespace vexo {

class InventoryGridModel : public TileListModel {
    Q_OBJECT
public:
    using TileListModel::TileListModel;

    void setItems(QList<InventoryItem> items);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const InventoryItem *itemAt(int row) const;

private:
    QList<InventoryItem> m_items;
};

class InventoryGridView : public TileGridView {
    Q_OBJECT
public:
    explicit InventoryGridView(QWidget *parent = nullptr);

    InventoryGridModel *gridModel() const { return m_model; }
    void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const override;

Q_SIGNALS:
    void itemClicked(int row);
    void cartClicked(QString url);

protected:
    bool ownTips() const override { return true; }
    std::optional<Tip> tipAt(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    QColor tileBackdrop() const override;
    QString tileKey(int row) const override;

private:
    bool onCart(int row, const QPointF &pos) const;

    InventoryGridModel *m_model;
    int m_pressRow = -1;
};

} // namespace vexo
