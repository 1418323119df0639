/*
 * Builds an icon-only push button for the caller to place, with the tooltip doubling as its
 * accessible name because it has no label; an empty callback leaves it without a click handler.
 */
#include "ui/widgets/mini_add_button.h"

#include "ui/kit/icons.h"

namespace vexo {

QPushButton *vMiniAdd(std::function<void()> onPressed, const QString &tooltip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setIcon(glyphIcon(QStringLiteral("add_rounded"), QColor(Qt::white)));
    b->setIconSize(QSize(19, 19));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setMinimumSize(38, 34);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 8px; }"));
    b->setCursor(Qt::PointingHandCursor);
    if (onPressed)
        QObject::connect(b, &QPushButton::clicked, b, [onPressed = std::move(onPressed)] { onPressed(); });
    return b;
}

} // namespace vexo
