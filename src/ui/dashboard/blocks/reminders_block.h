// The reminders block: every open reminder without a project, by time, as a painted list.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QAbstractListModel>
#include <QWidget>

class QLabel;
class QListView;
class QStackedLayout;

namespace vexo {

class RemindersModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Shared with the snapshot, not copied.
    void setReminders(QList<Reminder> reminders);
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    const Reminder &reminder(int row) const { return m_rows.at(row); }

private:
    QList<Reminder> m_rows;
};

class RemindersBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit RemindersBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    RemindersModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    // Where a row's quick action (dismiss or skip) sits, in the row's own coordinates.
    static QRect actionRect(const QSize &row);

private:
    QLabel *m_count;
    RemindersModel *m_model;
    QListView *m_list;
    QStackedLayout *m_stack;
};

} // namespace vexo
