// The stored main-window rectangle, setting "window_bounds":
// {"l":10.0,"t":20.0,"w":1280.0,"h":800.0} in logical screen coordinates.
#pragma once

#include <QString>
#include <optional>

namespace vexo {

struct WindowBounds {
    double l = 0, t = 0, w = 0, h = 0;
    bool operator==(const WindowBounds &) const = default;
};

// None when the text is not a JSON object with four numbers, or the size is not positive.
std::optional<WindowBounds> parseWindowBounds(const QString &text);
QString formatWindowBounds(const WindowBounds &b);

} // namespace vexo
