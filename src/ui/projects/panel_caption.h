// The caption at the head of a project page panel.
#pragma once

#include <QLabel>

namespace vexo {

// "NOTES", "TO-DO", …: 11 px, bold, letter spacing 1.4, muted.
QLabel *panelCaption(const QString &text);

} // namespace vexo
