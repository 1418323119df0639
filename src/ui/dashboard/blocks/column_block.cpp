#include "ui/dashboard/blocks/column_block.h"

#include <QVBoxLayout>

namespace vexo {

ColumnBlock::ColumnBlock(QWidget *parent) : SnapshotBlock(parent)
{
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(4);
}

void ColumnBlock::resizeEvent(QResizeEvent *)
{
    // Every rebuild happens at the current size, so a column built since the last resize of
    // the same band already has its layout.
    const int band = sizeBand();
    if (band >= 0 && band != m_builtBand) {
        m_builtBand = band;
        rebuild();
    }
}

} // namespace vexo
