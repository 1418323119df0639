// Time zones of iCalendar feeds: a TZID read through QTimeZone (IANA names, and the Windows names
// Outlook and Exchange write, mapped to IANA), a VTIMEZONE of the feed itself when the name is
// neither, and the conversion between a zone's wall-clock time and moments.
//
// A wall-clock time a zone skips (the hour clocks jump over in spring) is read with the offset
// before the gap, and one it repeats (autumn) as its first occurrence, as RFC 5545 says.
#pragma once

#include "services/ics_recurrence.h"

#include <QHash>
#include <QList>
#include <QTimeZone>
#include <memory>

namespace vexo::ics {

class Zone {
public:
    virtual ~Zone() = default;
    // Seconds east of UTC at a moment (seconds since the epoch).
    virtual qint64 offsetAt(qint64 epoch) const = 0;
};

// The process's local time, as QDateTime reads it.
std::shared_ptr<const Zone> localZone();
std::shared_ptr<const Zone> utcZone();
std::shared_ptr<const Zone> qtZone(const QTimeZone &zone);

// One STANDARD or DAYLIGHT part of a VTIMEZONE.
struct Observance {
    Wall start; // DTSTART, in the wall-clock time before the change
    qint64 offsetFrom = 0;
    qint64 offsetTo = 0;
    std::optional<Recur> rule;
    std::optional<Wall> until; // the rule's UNTIL as wall-clock time
    QList<Wall> dates;         // RDATE
};
// A VTIMEZONE's observances; none when it has no usable one.
std::shared_ptr<const Zone> vtimezoneZone(QList<Observance> observances);
// "+0100", "-0500", "+053000": seconds east of UTC.
std::optional<qint64> parseUtcOffset(QStringView text);

// A zone named by a TZID, through QTimeZone: an IANA name, or a Windows name mapped to one. None
// for any other name (and for text that could not be a zone's name).
std::optional<QTimeZone> namedZone(QStringView tzid);

// Wall-clock time to moments and back in one zone. Nearly every day keeps one offset from
// midnight to midnight; for those the conversion is arithmetic on a cached offset, and only a day
// with a change asks the zone. One per parse: a feed can have hundreds of thousands of moments.
class ZoneClock {
public:
    explicit ZoneClock(std::shared_ptr<const Zone> zone);
    qint64 toEpoch(const Wall &w);
    Wall toWall(qint64 epoch);
    // The offset when it holds all through the wall-clock day; none on a day with a change.
    std::optional<qint64> uniformOffset(qint64 jd);

private:
    std::shared_ptr<const Zone> m_zone;
    QHash<qint64, qint64> m_days;
    qint64 m_lastOffset = 0;
};

} // namespace vexo::ics
