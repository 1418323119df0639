/*
 * Empties layouts recursively, detaching their widgets at once and deleting them later.
 */
#include "ui/kit/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace vexo::kit {

void discardWidget(QWidget *w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            discardWidget(w);
        else if (QLayout *sub = item->layout())
            clearLayout(sub);
        // For a nested layout the item is the layout itself, emptied by now.
        delete item;
    }
}

} // namespace vexo::kit
