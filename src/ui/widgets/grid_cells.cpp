/*
 * Picks the column count and cell width with which an icon list's rows fill its width.
 */
#include "ui/widgets/grid_cells.h"

#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace vexo {

GridCells fitGridCells(const QListView *view, int maxCell, int minCell)
{
    int bar = 0;
    if (view->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    else if (view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        bar = view->verticalScrollBar()->sizeHint().width();
    const int room = qMax(1, view->contentsRect().width() - bar - 1 - 2 * view->spacing());
    GridCells g;
    // Rounding up keeps cells within maxCell: a room of 1000 with maxCell 300 gives 4 columns of
    // 250.
    g.columns = qMax(1, int(std::ceil(double(room) / qMax(1, maxCell))));
    g.cell = qMax(minCell, room / g.columns);
    return g;
}

} // namespace vexo
