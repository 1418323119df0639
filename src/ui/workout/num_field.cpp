/*
 * Makes a fixed-size line edit with the cursor behind its value; it sets no validator, so the text
 * must be parsed where read.
 */
#include "ui/workout/num_field.h"

#include "ui/kit/theme.h"

namespace vexo::workout_kit {

QLineEdit *numField(const QString &label, int width, const QString &value)
{
    auto *f = new QLineEdit(value);
    f->setPlaceholderText(label);
    f->setToolTip(label);
    f->setAccessibleName(label);
    f->setFixedSize(width, 40);
    f->setFont(vFont(13));
    f->setCursorPosition(int(value.size()));
    return f;
}

} // namespace vexo::workout_kit
