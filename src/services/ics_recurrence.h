// Recurrence rules of iCalendar (RFC 5545, RECUR values): the rule text read into its parts, and
// the instances of a rule from its start, worked out in wall-clock time without any zone. The
// feed reader turns the instances into moments in the event's zone.
//
// Every BY part is read (BYSECOND, BYMINUTE, BYHOUR, BYDAY with ordinals, BYMONTHDAY, BYYEARDAY,
// BYWEEKNO, BYMONTH, BYSETPOS) with WKST, COUNT and UNTIL, expanding or limiting as the RFC's
// table says for each frequency. A day a rule names but a month lacks (the 31st, 29 February) is
// skipped, never rolled into the next month.
//
// The work is bounded by the window asked for, not by how long ago the rule started: a rule
// without COUNT starts at the window, and one with COUNT walks from its start with a fixed budget
// of steps before the window. Inside the window at most kMaxInWindow instances are given.
#pragma once

#include <QList>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace vexo::ics {

constexpr qint64 kUnixEpochJd = 2'440'588; // QDate(1970, 1, 1).toJulianDay()
constexpr int kDaySeconds = 86'400;

// A wall-clock moment without a zone: a Julian day and the seconds into it (0 to 86,399).
struct Wall {
    qint64 jd = 0;
    qint64 sec = 0;
    friend auto operator<=>(const Wall &, const Wall &) = default;
    qint64 seconds() const { return jd * kDaySeconds + sec; }
    static Wall fromSeconds(qint64 s);
    // The moment (seconds since the epoch) this reads as at `offset` seconds east of UTC.
    qint64 epoch(qint64 offset) const { return (jd - kUnixEpochJd) * kDaySeconds + sec - offset; }
    static Wall fromEpoch(qint64 epoch, qint64 offset)
    {
        return fromSeconds(epoch + offset + kUnixEpochJd * kDaySeconds);
    }
};

struct CivilDate {
    qint64 y;
    int m;
    int d;
};

// Julian day of a proleptic Gregorian date; a month or day out of range rolls over (month 13 is
// January of the next year, 31 February is early March).
qint64 julianDay(qint64 y, qint64 m, qint64 d);
CivilDate civil(qint64 jd);
// 1 = Monday … 7 = Sunday.
int weekday(qint64 jd);
int daysInMonth(qint64 y, int m);
bool isLeapYear(qint64 y);

// A DATE or DATE-TIME value as written: its wall-clock reading, whether it ended in "Z" (UTC),
// and whether it was a date alone.
struct DateValue {
    Wall wall;
    bool utc = false;
    bool isDate = false;
};
// "20260310", "20260310T090000", "20260310T0900" (seconds 0) or with a final "Z"; out-of-range
// fields roll over. `forceDate` reads only the date (a VALUE=DATE parameter).
std::optional<DateValue> parseDateValue(QStringView value, bool forceDate = false);

enum class Freq { secondly, minutely, hourly, daily, weekly, monthly, yearly };

struct WeekdayNum {
    int ordinal = 0; // 0: every such weekday; 2: the second; -1: the last
    int weekday = 1; // 1 = Monday … 7 = Sunday
};

struct Recur {
    Freq freq = Freq::daily;
    qint64 interval = 1;
    std::optional<qint64> count;
    std::optional<DateValue> until;
    int weekStart = 1; // WKST, Monday unless given
    QList<int> bySecond, byMinute, byHour, byMonthDay, byYearDay, byWeekNo, byMonth, bySetPos;
    QList<WeekdayNum> byDay;
};

// The rule's parts; none when it has no usable FREQ or a part holds a value out of its range (a
// rule the RFC does not define, so only the start is an occurrence). An INTERVAL below 1 or not
// a number counts as 1; parts this reader does not know (RSCALE, X- names) are ignored.
std::optional<Recur> parseRecur(QStringView text);

// Gets each instance and answers whether to go on.
class InstanceSink {
public:
    virtual ~InstanceSink() = default;
    virtual bool take(const Wall &instance) = 0;
};

struct ExpandWindow {
    Wall from; // instances before it are counted (COUNT) but not given
    Wall to;   // the walk stops past it
};

// The instances of `rule` from `start` (whose own time of day fills the parts the rule leaves
// out), in ascending order, each at or after `start`; `until` is the rule's UNTIL already read in
// the start's zone. A whole-day start gives whole days (times of day ignored). Sub-daily rules
// on a whole-day start have no instances.
void expandRecur(const Recur &rule, const Wall &start, bool allDay, const std::optional<Wall> &until,
                 const ExpandWindow &window, InstanceSink &sink);

// At most this many instances of one rule inside the window.
constexpr qint64 kMaxInWindow = 5000;
// Steps a rule with COUNT may take before it reaches the window (a day or a period each).
constexpr qint64 kMaxStepsBeforeWindow = 400'000;

} // namespace vexo::ics
