#include "ui/kit/tone_color.h"

#include "ui/kit/theme.h"

namespace vexo {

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
        return QColor::fromRgba(tone.argb);
    }
    return Vexo::faint;
}

} // namespace vexo
