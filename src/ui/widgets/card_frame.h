// A frame the style sheet draws as a card.
#pragma once

#include <QFrame>

namespace vexo {

QFrame *vCard(QWidget *parent = nullptr);

} // namespace vexo
