// Base of the dashboard's blocks that draw a column rebuilt from their part of the screen's pass
// (and of the few that read nothing): the column, and a rebuild when the size crosses what the
// block's layout depends on (and only then: every window resize resizes every block).
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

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
    // What the column takes from the block's size, as a number that changes exactly when the
    // height or width crosses one of the layout's thresholds; -1 when it takes nothing.
    virtual int sizeBand() const { return -1; }
    QVBoxLayout *m_col;

private:
    int m_builtBand = -1; // the band of the last resize; none before the first
};

} // namespace vexo
