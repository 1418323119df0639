/*
 * Makes a bold label with 1.2 px added between its letters; it has no parent until the caller
 * places it.
 */
#include "ui/workout/heading_label.h"

#include "ui/kit/theme.h"

namespace vexo::workout_kit {

QLabel *heading(const QString &t)
{
    auto *l = new QLabel(t);
    QFont f = vFont(9.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    onTheme(l, [l] { l->setStyleSheet(QStringLiteral("color:%1;").arg(Vexo::faint.name())); });
    return l;
}

} // namespace vexo::workout_kit
