// The reading block: up to three books being read.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace vexo {

class ReadingBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit ReadingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

} // namespace vexo
