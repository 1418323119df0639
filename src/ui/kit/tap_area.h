// A widget that answers a click anywhere on it.
#pragma once

#include <functional>

class QWidget;

namespace vexo::kit {

// Calls `onTap` on a left click anywhere on `w` (children included unless they eat the click).
void onTap(QWidget *w, std::function<void()> onTap);

} // namespace vexo::kit
