// A record's colour (ToneColor, named by the core) in the current palette.
#pragma once

#include "core/records/tone.h"

#include <QColor>

namespace vexo {

QColor toneQColor(const ToneColor &tone);

} // namespace vexo
