// Base of the dashboard's blocks that draw a column rebuilt from their part of the screen's pass
// (and of the few that read nothing): the column, and a rebuild when the size crosses what the
// block's layout depends on.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QSize>

class QVBoxLayout;

namespace vexo {

class ColumnBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit ColumnBlock(QWidget *parent);
    // Blocks that read nothing from the pass take nothing from it.
    void apply(const SnapshotPtr &) override {}

protected:
    virtual void rebuild() = 0;
    void resizeEvent(QResizeEvent *) override;
    // Rebuild when the block's height or width crosses one of these.
    virtual bool layoutDependsOnSize() const { return false; }
    QVBoxLayout *m_col;
    QSize m_builtFor;
};

} // namespace vexo
