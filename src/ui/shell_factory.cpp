#include "ui/shell_factory.h"

#include "ui/theme.h"

#include <QLabel>

namespace vexo {

// Stand-in until the navigation shell lands.
QWidget *createHomeShell(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("VeXo Portal"), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("homeShell"));
    setTextRole(label, TextRole::headlineMedium);
    return label;
}

} // namespace vexo
