/*
 * Makes labels that carry their own colour, which therefore has to be set again after each palette
 * switch.
 */
#include "ui/kit/tinted_label.h"

#include "ui/kit/theme.h"

namespace vexo::kit {

void recolor(QLabel *label, Tint color)
{
    // The label is also the owner, so the callback runs only while the captured pointer is valid;
    // the copied Tint is resolved anew each run.
    onTheme(label, [label, color] {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color.get());
        pal.setColor(QPalette::Text, color.get());
        label->setPalette(pal);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color.get())));
    });
}

QLabel *text(const QString &s, double px, Tint color, int weight, QWidget *parent)
{
    auto *l = new QLabel(s, parent);
    l->setFont(vFont(px, weight));
    recolor(l, color);
    return l;
}

} // namespace vexo::kit
