// The this-month block: the month's income, expenses, subscriptions and net.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace vexo {

class MoneyBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit MoneyBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

} // namespace vexo
