// The coming-up block: the events of the next two weeks.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace vexo {

class UpcomingBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit UpcomingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

} // namespace vexo
