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

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of body text (WCAG AA) against the darkest light surface a figure sits on.
QColor readableOnLight(QColor c)
{
    const QColor surface = Vexo::bg2;
    for (int i = 0; i < 40 && contrast(c, surface) < 4.5; ++i)
        c = c.darker(106);
    return c;
}

} // namespace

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
        return Vexo::light ? readableOnLight(QColor::fromRgba(tone.argb)) : QColor::fromRgba(tone.argb);
    }
    return Vexo::faint;
}

} // namespace vexo
