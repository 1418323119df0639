// A label in one of the theme's text roles.
#pragma once

#include "ui/kit/theme.h"

#include <QLabel>

namespace vexo {

QLabel *vLabel(const QString &text, TextRole role = TextRole::body, QWidget *parent = nullptr);

} // namespace vexo
