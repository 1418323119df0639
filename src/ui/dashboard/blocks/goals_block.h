// The goals block: up to four active goals with their progress.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace vexo {

class GoalsBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit GoalsBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

} // namespace vexo
