// The grid of project cards: a list model over the filtered projects, a painted delegate and a
// list view that lays the tiles out in as many columns as fit. Hovering lifts a tile; a click
// on a card selects its project, a click on one of its buttons runs it or opens the link.
#pragma once

#include "ui/widgets/row_hover.h"

#include "ui/projects/project_cards.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>

namespace vexo {

class ProjectGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProjectIdRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    void setProjects(QList<Project> shown, QHash<qint64, int> counts, QList<Tag> categories);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Project *projectAt(int row) const;
    CardData cardAt(int row) const;

private:
    QList<Project> m_projects;
    QHash<qint64, int> m_counts;
    QList<Tag> m_categories;
};

class ProjectGridView : public QListView {
    Q_OBJECT
public:
    explicit ProjectGridView(QWidget *parent = nullptr);

    void setCardStyle(CardStyle style);
    CardStyle cardStyle() const { return m_style; }
    ProjectGridModel *gridModel() const { return m_model; }
    int columns() const { return m_columns; }
    QSize tileSize() const; // the card itself, without the gap
    QRectF cardRect(int row) const;
    int hoveredRow() const { return m_hover->row(); }
    double hoverOf(int row) const { return m_hover->of(row); }

    static constexpr int kGap = 14;

Q_SIGNALS:
    void projectClicked(qint64 id);
    void runClicked(qint64 id);
    void linkClicked(QString target);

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
    void setHoverRow(int row);
    std::optional<CardButton> buttonAt(int row, const QPointF &pos) const;

    ProjectGridModel *m_model;
    CardStyle m_style = CardStyle::card;
    int m_columns = 1;
    RowHover *m_hover = nullptr; // row → 0..1 lift, moving towards 1 for the hovered row
    int m_pressRow = -1;
};

} // namespace vexo
