/*
 * Makes a styled push button whose icon colour follows its kind.
 */
#include "ui/workout/action_button.h"

#include "ui/kit/icons.h"

namespace vexo::workout_kit {

QPushButton *button(const QString &label, ButtonKind kind, const QString &glyph)
{
    auto *b = new QPushButton(label);
    setButtonKind(b, kind);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press this
    // one.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    if (!glyph.isEmpty())
        b->setIcon(glyphIcon(glyph, kind == ButtonKind::filled ? VColor::text : VColor::lilac));
    return b;
}

} // namespace vexo::workout_kit
