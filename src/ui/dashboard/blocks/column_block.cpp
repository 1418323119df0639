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
    if (layoutDependsOnSize() && size() != m_builtFor) {
        m_builtFor = size();
        rebuild();
    }
}

} // namespace vexo
