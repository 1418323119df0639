/*
 * Makes a label that looks its colour up by palette role inside the theme hook, so the colour
 * isn't fixed at creation.
 */
#include "ui/workout/text_label.h"

namespace vexo::workout_kit {

QLabel *text(const QString &t, double px, VColor color, int weight)
{
    auto *l = new QLabel(t);
    l->setFont(vFont(px, weight));
    onTheme(l, [l, color] {
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(Vexo::color(color).name()));
    });
    return l;
}

} // namespace vexo::workout_kit
