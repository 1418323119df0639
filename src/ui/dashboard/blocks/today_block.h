// The today block: habits, workout, and what is due, on and reminded today.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace vexo {

class TodayBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit TodayBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    QVBoxLayout *m_body;
};

} // namespace vexo
