// The game shelf's tiles: a list model over the shown games with their cover files, and the
// painting of one 5:8 tile (cover or gradient placeholder, status badge, name, stars, year).
#pragma once

#include "core/records/collections.h"
#include "ui/widgets/tile_grid.h"

#include <QAbstractListModel>

class QPainter;

namespace vexo {

class PosterGridView;

class BacklogGridModel : public TileListModel {
    Q_OBJECT
public:
    using TileListModel::TileListModel;

    void setGames(QList<BacklogGame> games);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const BacklogGame *gameAt(int row) const;
    QString coverAt(int row) const; // "" for the placeholder

private:
    QList<BacklogGame> m_games;
    LazyCovers m_covers;
};

void paintBacklogTile(QPainter &p, const QRectF &rect, const BacklogGame &game, const QString &cover, double hover);

// The grid of game tiles, 12 px apart, 5:8.
PosterGridView *makeBacklogGrid(BacklogGridModel *model, QWidget *parent = nullptr);

} // namespace vexo
