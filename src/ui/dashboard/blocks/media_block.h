// The movies & series block: adds a film or a series to the watch list.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

class MediaBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit MediaBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &) override {}
    // The title prompt of a new movie or series; ends when it closed.
    QCoro::Task<> quickAdd(QString type);
};

} // namespace vexo
