// A record's colour as the views need it: one of the palette's named colours (which change with
// the theme) or a fixed ARGB value. Core knows no palette; the UI resolves the name.
#pragma once

#include <QtGlobal>

namespace vexo {

enum class Tone { ok, err, warn, purpleHi, faint, fixed };

struct ToneColor {
    Tone tone = Tone::faint;
    quint32 argb = 0; // only for Tone::fixed

    static constexpr ToneColor palette(Tone t) { return {t, 0}; }
    static constexpr ToneColor fixedColor(quint32 c) { return {Tone::fixed, c}; }
    bool operator==(const ToneColor &) const = default;
};

} // namespace vexo
