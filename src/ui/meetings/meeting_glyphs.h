// Glyphs by code point for the meetings views: the section uses a few the shared name table lacks.
#pragma once

#include "ui/kit/theme.h"

#include <QIcon>

namespace vexo::meetglyph {
inline constexpr char32_t kMic = 0xE029;
inline constexpr char32_t kMicNone = 0xE02A;
inline constexpr char32_t kPause = 0xE034;
inline constexpr char32_t kPlay = 0xE037;
inline constexpr char32_t kStop = 0xE047;
inline constexpr char32_t kDot = 0xE061;   // fiber_manual_record
inline constexpr char32_t kLines = 0xE8D2; // subject
inline constexpr char32_t kHourglass = 0xE88B;
inline constexpr char32_t kEdit = 0xE3C9;
inline constexpr char32_t kDelete = 0xE872;
inline constexpr char32_t kSparkle = 0xE65F; // auto_awesome

QString text(char32_t code);
// An icon drawn from the icon font in a palette colour at paint time.
QIcon icon(char32_t code, VColor color);
QIcon icon(char32_t code, const QColor &color);
} // namespace vexo::meetglyph
