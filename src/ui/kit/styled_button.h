// A push button in the app's style.
#pragma once

#include "ui/kit/theme.h"

#include <functional>

class QPushButton;
class QWidget;

namespace vexo::kit {

// A button in the app's style with an optional glyph.
QPushButton *button(const QString &label, const QString &glyph, ButtonKind kind, std::function<void()> onClick,
                    QWidget *parent = nullptr, bool compact = true);

} // namespace vexo::kit
