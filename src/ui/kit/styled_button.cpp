/*
 * Makes push buttons in two layers: one overload sets the look, the other calls it and adds a
 * parent, compact sizes and a click handler. Without a parent, the caller has to place or delete
 * the button.
 */
#include "ui/kit/styled_button.h"

#include "ui/kit/icons.h"

#include <QPushButton>

namespace vexo::kit {

QPushButton *button(const QString &label, ButtonKind kind, const QString &glyph)
{
    auto *b = new QPushButton(label);
    setButtonKind(b, kind);
    b->setAutoDefault(false);
    b->setDefault(false);
    if (!glyph.isEmpty()) {
        const VColor c = kind == ButtonKind::filled ? VColor::text : VColor::purpleHi;
        b->setIcon(glyphIcon(glyph, kind == ButtonKind::filled ? QColor(Qt::white) : Vexo::color(c)));
        b->setIconSize(QSize(15, 15));
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton *button(const QString &label, const QString &glyph, ButtonKind kind, std::function<void()> onClick,
                    QWidget *parent, bool compact)
{
    QPushButton *b = button(label, kind, glyph);
    if (parent)
        b->setParent(parent);
    if (compact)
        b->setStyleSheet(QStringLiteral("padding: 6px 12px; font-size: 12px;"));
    // The handler is copied into a connection that ends with the button, so what it captures must
    // last as long. An empty one is allowed.
    QObject::connect(b, &QPushButton::clicked, b, [onClick] {
        if (onClick)
            onClick();
    });
    return b;
}

} // namespace vexo::kit
