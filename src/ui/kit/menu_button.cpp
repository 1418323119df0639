#include "ui/kit/menu_button.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QMenu>
#include <memory>

namespace vexo {

void openMenuOnClick(QAbstractButton *button, QMenu *menu)
{
    // The press that closes an open menu reaches the button too; its click must not reopen it.
    auto justClosed = std::make_shared<QDeadlineTimer>();
    QObject::connect(menu, &QMenu::aboutToHide, menu, [justClosed] { *justClosed = QDeadlineTimer(300); });
    QObject::connect(button, &QAbstractButton::clicked, menu, [button, menu, justClosed] {
        if (!justClosed->hasExpired() && button->underMouse())
            return;
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

} // namespace vexo
