#include "ui/widgets/role_label.h"

namespace vexo {

QLabel *vLabel(const QString &text, TextRole role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    setTextRole(l, role);
    return l;
}

} // namespace vexo
