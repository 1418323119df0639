/*
 * Hands the colour to onTheme as a callback instead of setting it once, because the style sheet
 * text holds a fixed copy of it.
 */
#include "ui/projects/panel_caption.h"

#include "ui/kit/shaped_label.h"
#include "ui/kit/theme.h"

namespace vexo {

QLabel *panelCaption(const QString &text)
{
    auto *l = new ShapedLabel(text);
    QFont f = vFont(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    l->setFont(f);
    onTheme(
        l, [l] { l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(Vexo::muted))); });
    return l;
}

} // namespace vexo
