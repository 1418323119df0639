// The reminders block: the open reminders without a project.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace vexo {

class RemindersBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit RemindersBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QLabel *m_count;
    QVBoxLayout *m_body;
};

} // namespace vexo
