// A tool button that shows one glyph.
#pragma once

#include "ui/kit/theme.h"

#include <QToolButton>

namespace vexo {

// A button showing only a glyph; disabled (drawn in `line`) while it has no action.
QToolButton *vIconButton(const QString &glyph, int size, const QString &tooltip, VColor color = VColor::muted,
                         QWidget *parent = nullptr);

} // namespace vexo
