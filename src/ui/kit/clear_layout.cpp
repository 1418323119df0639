#include "ui/kit/clear_layout.h"

#include <QBoxLayout>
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

void clearLayout(QBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            discardWidget(w);
        else if (auto *sub = qobject_cast<QBoxLayout *>(item->layout()))
            clearLayout(sub);
        delete item;
    }
}

} // namespace vexo::kit
