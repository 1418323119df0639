// The habit cards: a list model over the loaded summaries and a delegate that paints each card
// (tick, name and schedule, the strip of recent days, the streak, delete) and maps clicks on it.
#pragma once

#include "core/iso_time.h"
#include "ui/habits/habits_data.h"
#include "ui/kit/kept_pictures.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace vexo {

class HabitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setSnapshot(HabitsSnapshotPtr s);
    HabitsSnapshotPtr snapshot() const { return m_snap; }
    const HabitSummary *at(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    HabitsSnapshotPtr m_snap;
};

// Where the parts of one card sit.
struct HabitCardGeometry {
    QRect card, tick, title, streak, remove;
    QList<QRect> cells; // oldest first; the last is today
};

class HabitCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kCardHeight = 74;
    static constexpr int kGap = 8;

    void setCells(int cells) { m_cells = cells; }
    int cells() const { return m_cells; }
    HabitCardGeometry geometry(const QRect &itemRect) const;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void tickToday(qint64 habitId);
    void toggleDay(qint64 habitId, const QString &dayKey);
    void editHabit(qint64 habitId);
    void removeHabit(qint64 habitId);

private:
    void paintCard(QPainter *p, const QRect &rect, const HabitSummary &h) const;

    int m_cells = kHabitStripDays;
    mutable KeptPictures m_kept; // the cards, a screen or two
};

class HabitListView : public PaintedList {
    Q_OBJECT
public:
    explicit HabitListView(QWidget *parent = nullptr);
    HabitListModel *habitModel() const { return m_model; }
    HabitCardDelegate *cardDelegate() const { return m_delegate; }
    // The point at the centre of a part of a row's card (tests).
    QPoint centreOf(int row, const std::function<QRect(const HabitCardGeometry &)> &part) const;

private:
    HabitListModel *m_model;
    HabitCardDelegate *m_delegate;
};

} // namespace vexo
