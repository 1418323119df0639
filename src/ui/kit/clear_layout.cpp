#include "ui/kit/clear_layout.h"

#include <QBoxLayout>
#include <QWidget>

namespace vexo::kit {

void clearLayout(QBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (auto *sub = qobject_cast<QBoxLayout *>(item->layout()))
            clearLayout(sub);
        delete item;
    }
}

} // namespace vexo::kit
