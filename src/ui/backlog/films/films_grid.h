// The shelf's grid of poster tiles: a list model over the visible titles and the shared tile grid
// laying the 5:8 tiles out in as many columns as fit the tile width. Only the
// tiles on screen are painted; each tests its poster file the first time it is painted.
#pragma once

#include "core/records/collections.h"
#include "ui/widgets/tile_grid.h"

namespace vexo {

class FilmsGridModel : public TileListModel {
    Q_OBJECT
public:
    using TileListModel::TileListModel;

    void setItems(QList<MediaItem> items);
    const QList<MediaItem> &items() const { return m_items; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const MediaItem *itemAt(int row) const;
    // The poster file to draw: the stored path, or its file in the current data folder; "" for none.
    QString coverAt(int row) const;
    // Forgets which files were found (after a poster changed under the same name).
    void forgetCovers();

private:
    QList<MediaItem> m_items;
    LazyCovers m_covers;
};

class FilmsGridView : public TileGridView {
    Q_OBJECT
public:
    explicit FilmsGridView(QWidget *parent = nullptr);

    FilmsGridModel *gridModel() const { return m_model; }
    void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const override;

    static constexpr int kGap = 12;

Q_SIGNALS:
    void itemClicked(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool ownTips() const override { return true; }
    std::optional<Tip> tipAt(const QPoint &pos) const override;
    QColor tileBackdrop() const override;
    QString tileKey(int row) const override;

private:
    FilmsGridModel *m_model;
};

} // namespace vexo
