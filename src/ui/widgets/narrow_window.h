// The narrow-window rule the sections lay out by.
#pragma once

class QWidget;

namespace vexo {

// Narrow-window rule: the window holding `w` is narrower than 640 logical pixels.
bool vMobile(const QWidget *w);
bool vMobileWidth(double width);

} // namespace vexo
