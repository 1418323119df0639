// The yes/no question of vexo_modal.h with its own word for the button that declines.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

// As askConfirm(parent, title, text, confirmLabel), with `cancelLabel` ("Keep") instead of "Cancel".
QCoro::Task<bool> askConfirm(QWidget *parent, QString title, QString text, QString confirmLabel, QString cancelLabel);

} // namespace vexo
