// A colour given as a palette entry or as a fixed colour.
#pragma once

#include "ui/kit/theme.h"

#include <QColor>
#include <optional>

namespace vexo::kit {

// A palette entry or a fixed colour, resolved when painting.
struct Tint {
    std::optional<VColor> role;
    QColor fixed;
    Tint(VColor r) : role(r) {}
    Tint(QColor c) : fixed(std::move(c)) {}
    QColor get() const { return role ? Vexo::color(*role) : fixed; }
};

} // namespace vexo::kit
