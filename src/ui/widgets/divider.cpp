/*
 * Makes a frame of fixed height whose vdivider property style rules can match.
 */
#include "ui/widgets/divider.h"

namespace vexo {

QFrame *vDivider(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setProperty("vdivider", true);
    f->setFixedHeight(1);
    return f;
}

} // namespace vexo
