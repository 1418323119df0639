// The look the Settings cards share: the caption and heading, help texts, icon buttons, and the
// rounded box that shows a path.
#pragma once

#include "ui/kit/theme.h"

#include <QLabel>

class QPushButton;

namespace vexo {

// "DATA TOOLS": 10.5 bold, letter spacing 1.4, faint.
QLabel *cardCaption(const QString &text);
// The caption after an icon of size 17 in purpleHi.
QWidget *cardHeading(const QString &icon, const QString &text);
// A help text at 12 in the muted colour, wrapping.
QLabel *cardHelp(const QString &text);
// A button with an icon of size 16 in the given look.
QPushButton *cardButton(const QString &label, const QString &icon, ButtonKind kind);
// A label in a box on bg2 with radius 8 and 10 inside; long paths wrap anywhere.
QLabel *pathBox();
void setPathBoxText(QLabel *box, const QString &path, const QString &empty);

} // namespace vexo
