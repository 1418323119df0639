// The shelf's grid of poster tiles: a list model over the visible titles, a painted delegate and
// a list view that lays the 5:8 tiles out in as many columns as fit the tile width. Only the
// tiles on screen are painted; each tests its poster file the first time it is painted.
#pragma once

#include "core/records/collections.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>

namespace vexo {

class RowHover;

class FilmsGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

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
    mutable QHash<int, QString> m_covers;
};

class FilmsGridView : public QListView {
    Q_OBJECT
public:
    explicit FilmsGridView(QWidget *parent = nullptr);

    FilmsGridModel *gridModel() const { return m_model; }
    void setMaxTileWidth(int width);
    int maxTileWidth() const { return m_maxWidth; }
    int columns() const { return m_columns; }
    QSizeF tileSize() const;
    QRectF tileRect(int row) const; // before hover growth
    double hoverOf(int row) const;
    void setHoverRow(int row, bool settle = false);
    void redraw();

    static constexpr int kGap = 12;

Q_SIGNALS:
    void itemClicked(int row);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void relayoutGrid();
    int rowAt(const QPointF &pos) const;

    FilmsGridModel *m_model;
    int m_maxWidth = 150;
    int m_columns = 1;
    RowHover *m_hover = nullptr;
};

} // namespace vexo
