// The library's grid of cover tiles: a list model over the launchers, a painted delegate and a
// list view that lays the 2:3 tiles out in as many columns as fit. Hovering grows a tile and
// shows its play and "⋯" buttons; a right-click or "⋯" asks for the menu, a long press for
// the edit dialog. Cover pictures are decoded once at 400 px wide and kept in QPixmapCache.
#pragma once

#include "ui/widgets/row_hover.h"

#include "core/records/launchers.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QTimer>

class QPainter;

namespace vexo {

class GameGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setLaunchers(QList<Launcher> launchers);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Launcher *launcherAt(int row) const;
    // The cover file to draw ("" when the launcher has none or its file is gone).
    QString coverAt(int row) const { return m_covers.value(row); }

private:
    QList<Launcher> m_launchers;
    QStringList m_covers; // tested once per load, as the tiles are built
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
// The cover decoded at 400 px wide, from QPixmapCache when it is there; null when unreadable.
QPixmap gameCoverPixmap(const QString &path);
// Forgets every decoded cover; the shown tiles repaint from the files.
void clearGameCoverCache();

class GameGridView : public QListView {
    Q_OBJECT
public:
    explicit GameGridView(QWidget *parent = nullptr);

    GameGridModel *gridModel() const { return m_model; }
    void setMaxTileWidth(int width);
    int maxTileWidth() const { return m_maxWidth; }
    int columns() const { return m_columns; }
    QSizeF tileSize() const;
    QRectF tileRect(int row) const; // before hover growth
    int hoveredRow() const { return m_hover->row(); }
    double hoverOf(int row) const { return m_hover->of(row); }
    // Hover by hand (tests and screenshots); -1 for none; `settle` skips the animation.
    void setHoverRow(int row, bool settle = false);

    static constexpr int kGap = 14;
    static constexpr int kLongPressMs = 500;

Q_SIGNALS:
    void launchClicked(qint64 id);
    void menuRequested(qint64 id, QPoint globalPos);
    void editRequested(qint64 id);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void relayoutGrid();
    std::optional<qint64> idAt(int row) const;

    GameGridModel *m_model;
    int m_maxWidth = 168;
    int m_columns = 1;
    RowHover *m_hover = nullptr; // row → 0..1 lift, moving towards 1 for the hovered row
    QTimer m_longPress;
    int m_pressRow = -1;
    bool m_pressUsed = false;
};

} // namespace vexo
