/*
 * Builds the muted label a block shows instead of content, its text centred and wrapped to the
 * width.
 */
#include "ui/dashboard/blocks/centred_note.h"

#include "ui/kit/tinted_label.h"

#include <QLabel>

namespace vexo::dashblocks {

using namespace kit;

QLabel *centred(const QString &s, QWidget *parent)
{
    auto *l = text(s, 12.5, VColor::muted, QFont::Normal, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace vexo::dashblocks
