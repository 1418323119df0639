/*
 * Gives a widget a margin-free vertical layout, which the widget owns and the caller fills.
 */
#include "ui/dashboard/blocks/block_column.h"

#include <QVBoxLayout>

namespace vexo::dashblocks {

QVBoxLayout *blockColumn(QWidget *w, int spacing)
{
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

} // namespace vexo::dashblocks
