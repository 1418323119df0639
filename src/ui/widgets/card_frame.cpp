/*
 * Makes a bare frame whose vcard property style rules can match.
 */
#include "ui/widgets/card_frame.h"

namespace vexo {

QFrame *vCard(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setProperty("vcard", true);
    return f;
}

} // namespace vexo
