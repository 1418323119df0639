/*
 * Maps an event's tag to an icon name and a tint, with a generic icon and a fixed theme purple for
 * general events.
 */
#include "ui/dashboard/blocks/event_mark.h"

namespace vexo::dashblocks {

using namespace kit;

QString eventIcon(EventTag t)
{
    switch (t) {
    case EventTag::flight:
        return QStringLiteral("flight_takeoff_rounded");
    case EventTag::hotel:
        return QStringLiteral("hotel_rounded");
    case EventTag::investment:
        return QStringLiteral("trending_up_rounded");
    // Leaves the switch for the fallback icon below, which also serves a value that matches no
    // case.
    case EventTag::general:
        break;
    }
    return QStringLiteral("event_rounded");
}

Tint eventTint(EventTag t)
{
    if (t == EventTag::general)
        return Tint(VColor::purpleHi);
    return Tint(QColor::fromRgba(eventTagColor(t).argb));
}

} // namespace vexo::dashblocks
