// The grid of project cards: a list model over the filtered projects and the shared tile grid
// laying the cards out in as many columns as fit. Hovering lifts a tile; a click
// on a card selects its project, a click on one of its buttons runs it or opens the link.
#pragma once

#include "ui/widgets/tile_grid.h"

#include "ui/projects/project_cards.h"

#include <QAbstractListModel>
#include <QHash>

namespace vexo {

class ProjectGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProjectIdRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    // `rowKeys`: project id → its stored row as a picture key, where the load made them.
    void setProjects(QList<Project> shown, QHash<qint64, int> counts, QList<Tag> categories,
                     QHash<qint64, QString> rowKeys = {});
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Project *projectAt(int row) const;
    CardData cardAt(int row) const;
    // The stored row of `row`'s project as a picture key.
    QString rowKey(int row) const;

private:
    QList<Project> m_projects;
    QHash<qint64, int> m_counts;
    QList<Tag> m_categories;
    QHash<qint64, QString> m_rowKeys;
};

class ProjectGridView : public TileGridView {
    Q_OBJECT
public:
    explicit ProjectGridView(QWidget *parent = nullptr);

    void setCardStyle(CardStyle style);
    CardStyle cardStyle() const { return m_style; }
    ProjectGridModel *gridModel() const { return m_model; }
    QRectF cardRect(int row) const { return tileRect(row); }
    void paintTile(QPainter &p, int row, const QRectF &rect, double hover) const override;

    static constexpr int kGap = 14;

Q_SIGNALS:
    void projectClicked(qint64 id);
    void runClicked(qint64 id);
    void linkClicked(QString target);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool ownTips() const override { return true; }
    std::optional<Tip> tipAt(const QPoint &pos) const override;
    QColor tileBackdrop() const override;
    QString tileKey(int row) const override;

private:
    void applyStyle();
    std::optional<CardButton> buttonAt(int row, const QPointF &pos) const;

    ProjectGridModel *m_model;
    CardStyle m_style = CardStyle::card;
    int m_pressRow = -1;
};

} // namespace vexo
