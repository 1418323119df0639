// A record's colour (ToneColor, named by the core) in the current palette.
#pragma once

#include "core/records/tone.h"

#include <QColor>

namespace vexo {

// A fixed colour is the record's own on the dark palette; on the light one it is darkened, keeping
// its hue, until it reads on the light surfaces (pale yellow figures on near-white did not).
QColor toneQColor(const ToneColor &tone);

// A colour that text or a figure is drawn in: as is on the dark palette; on the light one darkened,
// keeping its hue, to body-text contrast (4.5:1) on the darkest light surface and on a tile tinted
// with the colour itself. Status and record colours (green, amber, a pale blue or orange) are made
// for the dark surfaces and are too pale on near-white.
QColor legibleColor(QColor c);
// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace vexo
