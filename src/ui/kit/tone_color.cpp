/*
 * Resolves a record's tone to a colour of the current palette. Named tones are read straight from
 * the palette, while a fixed ARGB passes through the darkening for the light one. That darkening
 * steps the colour down until its contrast, computed from relative luminance, suffices on both
 * grounds.
 */
#include "ui/kit/tone_color.h"

#include "ui/kit/theme.h"

#include <algorithm>
#include <cmath>

namespace vexo {

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor over(const QColor &ground, const QColor &tint, double alpha)
{
    return QColor::fromRgbF(float(ground.redF() * (1 - alpha) + tint.redF() * alpha),
                            float(ground.greenF() * (1 - alpha) + tint.greenF() * alpha),
                            float(ground.blueF() * (1 - alpha) + tint.blueF() * alpha));
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    // Sorting the two makes the argument order irrelevant; black and white give 1.05 / 0.05 = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor legibleColor(QColor c)
{
    if (!Vexo::light || !c.isValid())
        return c;
    // Contrast is measured on the opaque colour, and the caller's alpha goes back on at the end.
    const int alpha = c.alpha();
    c.setAlpha(255);
    // A tile is the colour at a tenth over the surface; a little more leaves room for hover washes.
    const QColor plain = Vexo::bg2, tinted = over(Vexo::bg2, c, 0.14);
    // Each step divides the HSV value by 1.05 and leaves the hue; 60 steps cut it to about a
    // nineteenth, which bounds the loop.
    for (int i = 0; i < 60 && (contrastRatio(c, plain) < 4.5 || contrastRatio(c, tinted) < 4.5); ++i)
        c = c.darker(105);
    c.setAlpha(alpha);
    return c;
}

QColor toneQColor(const ToneColor &tone)
{
    switch (tone.tone) {
    case Tone::ok:
        return Vexo::ok;
    case Tone::err:
        return Vexo::err;
    case Tone::warn:
        return Vexo::warn;
    case Tone::purpleHi:
        return Vexo::purpleHi;
    case Tone::faint:
        return Vexo::faint;
    case Tone::fixed:
        return legibleColor(QColor::fromRgba(tone.argb));
    }
    return Vexo::faint;
}

} // namespace vexo
