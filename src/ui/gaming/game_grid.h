// The library's grid of cover tiles: a list model over the launchers and the shared tile grid
// laying the 2:3 tiles out in as many columns as fit. Hovering grows a tile and
// shows its play and "⋯" buttons; a right-click or "⋯" asks for the menu, a long press for
// the edit dialog. Cover pictures are decoded once at 400 px wide and kept in QPixmapCache.
#pragma once

#include "ui/widgets/tile_grid.h"

#include "core/records/launchers.h"

#include <QTimer>

class QPainter;

namespace vexo {

class GameGridModel : public TileListModel {
    Q_OBJECT
public:
    using TileListModel::TileListModel;

    void setLaunchers(QList<Launcher> launchers);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Launcher *launcherAt(int row) const;
    // The cover file to draw ("" when the launcher has none or its file is gone).
    QString coverAt(int row) const;

private:
    QList<Launcher> m_launchers;
    LazyCovers m_covers;
};

// What a tile shows; painted by paintGameTile.
struct GameTileLook {
    QString name;
    QString source;
    QColor color;
    QString cover; // "" for the placeholder
};

// Paints one tile into `rect` (before hover growth); `hover` runs 0..1.
void paintGameTile(QPainter &p, const QRectF &rect, const GameTileLook &look, double hover);
// The two hover buttons of a tile at `rect`.
QRectF gameTilePlayRect(const QRectF &rect);
QRectF gameTileMoreRect(const QRectF &rect);

class GameGridView : public TileGridView {
    Q_OBJECT
public:
    explicit GameGridView(QWidget *parent = nullptr);

    GameGridModel *gridModel() const { return m_model; }
    void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const override;

    static constexpr int kGap = 14;
    static constexpr int kLongPressMs = 500;

Q_SIGNALS:
    void launchClicked(qint64 id);
    void menuRequested(qint64 id, QPoint globalPos);
    void editRequested(qint64 id);

protected:
    QColor tileBackdrop() const override;
    QString tileKey(int row) const override;

    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool ownTips() const override { return true; }
    std::optional<Tip> tipAt(const QPoint &pos) const override;
    Qt::CursorShape cursorAt(int row, const QPointF &pos) const override;

private:
    std::optional<qint64> idAt(int row) const;

    GameGridModel *m_model;
    QTimer m_longPress;
    int m_pressRow = -1;
    bool m_pressUsed = false;
};

} // namespace vexo
