// The glyph and colour that mark an event by its tag.
#pragma once

#include "core/records/events.h"
#include "ui/kit/tint.h"

#include <QString>

namespace vexo::dashblocks {

QString eventIcon(EventTag t);
kit::Tint eventTint(EventTag t);

} // namespace vexo::dashblocks
