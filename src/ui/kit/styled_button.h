// A push button in the app's style.
#pragma once

#include "ui/kit/theme.h"

#include <functional>

class QPushButton;
class QWidget;

namespace vexo::kit {

// A button in the app's style with an optional glyph. It is never a dialog's default, so Enter in
// a field presses nothing.
QPushButton *button(const QString &label, ButtonKind kind, const QString &glyph = {});
// The same, compact (small padding and text) unless told otherwise, running `onClick` on a click.
QPushButton *button(const QString &label, const QString &glyph, ButtonKind kind, std::function<void()> onClick,
                    QWidget *parent = nullptr, bool compact = true);

} // namespace vexo::kit
