// The add button at the end of a filter bar.
#pragma once

#include <QPushButton>
#include <functional>

namespace vexo {

// The small filled add button at the end of a section's filter bar.
QPushButton *vMiniAdd(std::function<void()> onPressed, const QString &tooltip, QWidget *parent = nullptr);

} // namespace vexo
