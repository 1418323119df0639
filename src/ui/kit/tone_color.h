// A record's colour (ToneColor, named by the core) in the current palette.
#pragma once

#include "core/records/tone.h"

#include <QColor>

namespace vexo {

// A fixed colour is the record's own on the dark palette; on the light one it is darkened, keeping
// its hue, until it reads on the light surfaces (pale yellow figures on near-white did not).
QColor toneQColor(const ToneColor &tone);

} // namespace vexo
