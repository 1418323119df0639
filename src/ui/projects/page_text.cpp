/*
 * Makes labels whose colour is worked out by a function rather than stored.
 */
#include "ui/projects/page_text.h"

#include "ui/kit/shaped_label.h"
#include "ui/kit/theme.h"

namespace vexo {

QLabel *pageText(const QString &text, double px, int weight, std::function<QColor()> color)
{
    auto *l = new ShapedLabel(text);
    l->setFont(vFont(px, weight));
    setTextColor(l, std::move(color));
    return l;
}

void setTextColor(QLabel *l, std::function<QColor()> color)
{
    onTheme(l, [l, color = std::move(color)] {
        // color() is called inside the callback, so each run reads the current palette.
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color())));
    });
}

} // namespace vexo
