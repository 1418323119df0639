// The calendar's list view: the month's events grouped by day, one painted row each (a model and
// a delegate, so a month of thousands of feed occurrences stays light).
#pragma once

#include "ui/events/events_state.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace vexo {

class EventsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        bool header = false;
        bool first = false; // the first heading has a smaller gap above it
        QDate day;
        EventItem event;
    };
    using QAbstractListModel::QAbstractListModel;
    void setGroups(const QList<cal::ListGroup> &groups);
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    const Entry &entry(int row) const { return m_rows[row]; }

private:
    QList<Entry> m_rows;
};

class EventsListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    // The booked toggle's area inside an event row.
    static QRect toggleRect(const QRect &row);
    void setToday(const QDate &d) { m_today = d; }

private:
    QDate m_today;
};

class EventsListView : public PaintedList {
    Q_OBJECT
public:
    explicit EventsListView(QWidget *parent = nullptr);
    EventsListModel *listModel() const { return m_model; }
    void setGroups(const QList<cal::ListGroup> &groups, const QDate &today);
    // Puts the heading of `day`, or of the first later day with events, at the top; when every
    // day is earlier, the end of a list of the same month and the top of an earlier month's.
    void scrollToDay(const QDate &day);
    // The model row at the top of the view (tests).
    int topRow() const;
    // The row's rectangle and its booked toggle (tests click them).
    QRect rowRect(int row) const { return visualRect(m_model->index(row, 0)); }

Q_SIGNALS:
    void openEvent(const vexo::EventItem &event);
    void toggleBooked(const vexo::EventItem &event);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    EventsListModel *m_model;
    EventsListDelegate *m_delegate;
};

} // namespace vexo
