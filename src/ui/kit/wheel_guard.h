// Drop-downs, spin boxes and sliders take the wheel only while they have the focus: a wheel turn
// over one that has not goes on to what holds it, so the page scrolls and no value changes that
// the user did not aim at. One application-wide filter, installed with the theme, so every
// screen and dialog follows the rule.
#pragma once

class QWidget;

namespace vexo::kit {

// Installs the filter on the application once; later calls do nothing.
void installWheelGuard();

// Whether the rule holds `w` back: a drop-down, a spin box or a slider (scroll bars excepted).
bool wheelGuarded(const QWidget *w);

} // namespace vexo::kit
