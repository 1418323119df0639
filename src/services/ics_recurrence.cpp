/*
 * Reads recurrence rules and dates from text and walks a rule forward from its start, handing each
 * instance to a sink. parseRecur fills a Recur; expandRecur gives it to an Expander, which folds
 * the rule's parts and the start's defaults into a DayFilter and sorted time lists. It then walks
 * period by period, or day by day for sub-daily frequencies. Days that pass the filter go through
 * emitSet, which applies BYSETPOS, and then through offer, which tests start, COUNT, UNTIL and
 * window. Because offer ends the walk at the first candidate past a limit, candidates must arrive
 * in ascending order. Dates are plain Julian day numbers throughout.
 */
#include "services/ics_recurrence.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

namespace vexo::ics {

namespace {

// Rule intervals beyond this step past any window from any start a feed can write (years have
// four characters), so a larger one is clamped rather than allowed to overflow.
constexpr qint64 kMaxInterval = 100'000'000;

// C++ division truncates toward zero, so the quotient is lowered by one when there is a remainder
// and the signs differ: floorDiv(-1, 12) is -1 rather than 0. Month, week and step arithmetic
// relies on this when it goes below zero.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}
// With a positive b the result lies in 0 … b - 1 even for a negative a: floorMod(-1, 12) is 11.
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// An integer written with an optional sign and at least one digit that fits 64 bits.
std::optional<qint64> integer(QStringView s)
{
    qsizetype i = 0;
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        i = 1;
    }
    if (i == s.size())
        return std::nullopt;
    quint64 v = 0;
    // The negative limit is one larger because the lowest 64-bit value has no positive
    // counterpart.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Tested before the multiplication, so v * 10 + digit can never exceed the limit or wrap.
        if (v > (limit - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    return negative ? qint64(0 - v) : qint64(v);
}

constexpr std::array<char16_t[3], 7> kDayNames = {u"MO", u"TU", u"WE", u"TH", u"FR", u"SA", u"SU"};

int weekdayOf(QStringView name)
{
    for (int k = 0; k < 7; ++k)
        if (name.compare(QStringView(kDayNames[k]), Qt::CaseInsensitive) == 0)
            return k + 1;
    return 0;
}

// A comma list of integers, each within [lo, hi] and not 0 when `signedRange` (then -hi … -lo
// too). False when an item is not such a number.
bool readInts(QStringView text, int lo, int hi, bool signedRange, QList<int> &out)
{
    // Cleared first, so when a part is repeated in a rule the later list replaces the earlier one.
    // An empty item, as in "1,,2", is no number and fails the whole list.
    out.clear();
    for (QStringView item : text.tokenize(u',')) {
        const auto v = integer(item.trimmed());
        if (!v)
            return false;
        const qint64 a = signedRange ? std::abs(*v) : *v;
        if (a < lo || a > hi || (signedRange && *v == 0))
            return false;
        out << int(*v);
    }
    return true;
}

// Splits each item from the right: the last two characters are the weekday and what stands before
// them is the ordinal, so "-1FR" gives ordinal -1 and weekday 5. An item without an ordinal keeps
// 0; a written 0 or one beyond 53 either way fails the list.
bool readDays(QStringView text, QList<WeekdayNum> &out)
{
    out.clear();
    for (QStringView item : text.tokenize(u',')) {
        item = item.trimmed();
        if (item.size() < 2)
            return false;
        const int wd = weekdayOf(item.right(2));
        if (!wd)
            return false;
        WeekdayNum n{0, wd};
        // Outlook writes "2 TH" for "2TH".
        const QStringView ord = item.left(item.size() - 2).trimmed();
        if (!ord.isEmpty()) {
            const auto v = integer(ord);
            if (!v || *v == 0 || std::abs(*v) > 53)
                return false;
            n.ordinal = int(*v);
        }
        out << n;
    }
    return true;
}

// Prepares a BYHOUR, BYMINUTE or BYSECOND list for building times of day. The order matters to
// offer and BYSETPOS, and a duplicate would otherwise be counted twice against COUNT.
QVarLengthArray<qint64, 8> sortedUnique(const QList<int> &values, qint64 fallback, int below)
{
    QVarLengthArray<qint64, 8> out;
    for (int v : values)
        if (v < below) // a leap second (60) has no place in a day of 86,400 seconds
            out.append(v);
    // The test is on the given values, not on what is left of them: BYSECOND=60 alone gives an
    // empty list instead of the start's second, and so no times at all.
    if (values.isEmpty())
        out.append(fallback);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The day-level parts of a rule as bit masks, defaults from the start filled in.
struct DayFilter {
    // A mask of 0 means the rule sets no such limit. Bits are numbered by the value itself, so bit
    // 0 stays unused and the year-day sets need 367 places to reach day 366.
    quint16 months = 0;               // bit m, 1 … 12
    quint64 mdayPos = 0, mdayNeg = 0; // bit d, 1 … 31
    std::bitset<367> ydayPos, ydayNeg;
    quint64 wnoPos = 0, wnoNeg = 0; // bit n, 1 … 53
    quint8 plainDays = 0;           // bit wd - 1
    QVarLengthArray<WeekdayNum, 8> ordinals;
    bool ordinalsInMonth = false; // YEARLY: ordinals count within the month (BYMONTH given)
    int weekStart = 1;
    Freq freq = Freq::daily;

    bool hasMdays() const { return mdayPos || mdayNeg; }
    bool hasDays() const { return plainDays || !ordinals.isEmpty(); }

    // Decides whether a day belongs to the rule. The kinds of part limit each other (all given
    // ones must match), while the values within one part are alternatives.
    bool passes(qint64 jd) const
    {
        const CivilDate c = civil(jd);
        if (months && !(months & (1u << c.m)))
            return false;
        // BYMONTHDAY has no effect on a weekly rule. For the others the day is also numbered from
        // the month's end: 31 March gives 31 - 31 + 1 = 1, which is the bit set by BYMONTHDAY=-1.
        if (hasMdays() && freq != Freq::weekly) {
            const int neg = daysInMonth(c.y, c.m) - c.d + 1;
            if (!(mdayPos & (quint64(1) << c.d)) && !(mdayNeg & (quint64(1) << neg)))
                return false;
        }
        const bool yearly = freq == Freq::yearly;
        const bool subDaily = freq < Freq::daily;
        // BYYEARDAY counts only for yearly and sub-daily rules and is passed over for daily,
        // weekly and monthly ones. The comparison with daily depends on the order of the values in
        // Freq.
        if ((yearly || subDaily) && (ydayPos.any() || ydayNeg.any())) {
            const qint64 yd = jd - julianDay(c.y, 1, 1) + 1;
            // The last day of the year is 1 here whatever the year's length: 365 - 365 + 1 or 366
            // - 366 + 1.
            const qint64 neg = (isLeapYear(c.y) ? 366 : 365) - yd + 1;
            if (!ydayPos.test(size_t(yd)) && !ydayNeg.test(size_t(neg)))
                return false;
        }
        if (yearly && (wnoPos || wnoNeg) && !weekNumberMatches(jd, c.y))
            return false;
        if (hasDays() && !dayMatches(jd, c))
            return false;
        return true;
    }

private:
    // The Julian day on which week 1 of year y begins, which may lie in December. With Monday
    // weeks, 1 January 2026 is a Thursday, so r is 3 and week 1 begins on 29 December 2025; 1
    // January 2027 is a Friday, so r is 4 and week 1 begins on 4 January.
    qint64 week1(qint64 y) const
    {
        const qint64 jan1 = julianDay(y, 1, 1);
        const int r = (weekday(jan1) - weekStart + 7) % 7;
        return r <= 3 ? jan1 - r : jan1 + 7 - r; // week 1 holds at least four days of the year
    }
    // Numbers the week that holds the day, even when that week belongs to a neighbouring year.
    // With Monday weeks, 1 January 2027 falls before week 1 of 2027, so it is counted from 29
    // December 2025: 368 / 7 + 1 = 53. That year has 371 / 7 = 53 weeks, so the day matches both
    // 53 and -1.
    bool weekNumberMatches(qint64 jd, qint64 y) const
    {
        qint64 w1 = week1(y);
        qint64 next = week1(y + 1);
        if (jd < w1) { // the last week of the year before
            next = w1;
            w1 = week1(y - 1);
        } else if (jd >= next) { // the first week of the year after
            w1 = next;
            next = week1(y + 2);
        }
        const qint64 n = (jd - w1) / 7 + 1;
        const qint64 total = (next - w1) / 7;
        return (wnoPos & (quint64(1) << n)) || (wnoNeg & (quint64(1) << (total - n + 1)));
    }
    bool dayMatches(qint64 jd, const CivilDate &c) const
    {
        const int wd = weekday(jd);
        // Plain days and ordinals form a union: one match among them is enough.
        if (plainDays & (1u << (wd - 1)))
            return true;
        for (const WeekdayNum &o : ordinals) {
            if (o.weekday != wd)
                continue;
            qint64 first, last; // the range the ordinal counts in
            if (freq == Freq::monthly || ordinalsInMonth) {
                first = julianDay(c.y, c.m, 1);
                last = first + daysInMonth(c.y, c.m) - 1;
            } else {
                first = julianDay(c.y, 1, 1);
                last = julianDay(c.y, 12, 31);
            }
            // Counts same weekdays from the front or from the back of the range. Tuesday 10 March
            // 2026 gives 9 / 7 + 1 = 2, the second Tuesday; Tuesday 31 March gives -(0 / 7 + 1) =
            // -1, the last one.
            const qint64 nth = o.ordinal > 0 ? (jd - first) / 7 + 1 : -((last - jd) / 7 + 1);
            if (nth == o.ordinal)
                return true;
        }
        return false;
    }
};

// One expansion of one rule. The counters and the step budget are not reset by run, so an object
// serves a single run, and it keeps references to the rule and the sink, which must outlive it.
class Expander {
public:
    Expander(const Recur &r, const Wall &start, bool allDay, const std::optional<Wall> &until, const ExpandWindow &w,
             InstanceSink &sink)
        : m_r(r), m_start(start), m_allDay(allDay), m_until(until), m_win(w), m_sink(sink),
          m_interval(std::clamp<qint64>(r.interval, 1, kMaxInterval))
    {
        buildFilter();
    }

    void run()
    {
        if (m_r.freq < Freq::daily) {
            if (!m_allDay)
                runSubDaily();
        } else {
            runByPeriods();
        }
    }

private:
    // Translates the rule into m_filter, m_setPos and m_times. It runs once, from the constructor,
    // so the walks can assume that defaults are already in place and times are sorted.
    void buildFilter()
    {
        DayFilter &f = m_filter;
        f.freq = m_r.freq;
        f.weekStart = m_r.weekStart;
        for (int m : m_r.byMonth)
            f.months |= quint16(1u << m);
        for (int d : m_r.byMonthDay)
            (d > 0 ? f.mdayPos : f.mdayNeg) |= quint64(1) << std::abs(d);
        for (int d : m_r.byYearDay)
            (d > 0 ? f.ydayPos : f.ydayNeg).set(size_t(std::abs(d)));
        for (int n : m_r.byWeekNo)
            (n > 0 ? f.wnoPos : f.wnoNeg) |= quint64(1) << std::abs(n);
        const bool yearly = m_r.freq == Freq::yearly;
        // Ordinals belong to MONTHLY and YEARLY (not beside BYWEEKNO); elsewhere a day counts plain.
        const bool ordinalsApply = m_r.freq == Freq::monthly || (yearly && m_r.byWeekNo.isEmpty());
        for (const WeekdayNum &d : m_r.byDay) {
            if (d.ordinal && ordinalsApply)
                f.ordinals.append(d);
            else
                f.plainDays |= quint8(1u << (d.weekday - 1));
        }
        f.ordinalsInMonth = yearly && !m_r.byMonth.isEmpty();

        // What the rule leaves open comes from the start.
        const CivilDate s = civil(m_start.jd);
        const bool dayParts = !m_r.byMonthDay.isEmpty() || !m_r.byDay.isEmpty() || (yearly && !m_r.byYearDay.isEmpty());
        switch (m_r.freq) {
        case Freq::yearly:
            // A yearly rule that names no day recurs on the start's day, in the start's month or
            // in those of BYMONTH: a start on 15 March with BYMONTH=1,7 gives 15 January and 15
            // July. A start on 29 February matches only in leap years.
            if (!dayParts && m_r.byWeekNo.isEmpty()) {
                f.mdayPos = quint64(1) << s.d;
                if (!f.months)
                    f.months = quint16(1u << s.m);
            } else if (!dayParts) {
                f.plainDays = quint8(1u << (weekday(m_start.jd) - 1)); // BYWEEKNO alone
            } else if (!m_r.byMonthDay.isEmpty() && !f.months && m_r.byWeekNo.isEmpty() && m_r.byYearDay.isEmpty()) {
                f.months = quint16(1u << s.m); // days of a month, and the month is the start's
            }
            break;
        case Freq::monthly:
            if (m_r.byMonthDay.isEmpty() && m_r.byDay.isEmpty())
                f.mdayPos = quint64(1) << s.d;
            break;
        case Freq::weekly:
            if (m_r.byDay.isEmpty())
                f.plainDays = quint8(1u << (weekday(m_start.jd) - 1));
            break;
        default:
            break;
        }

        // BYSETPOS picks from a set other parts made; alone it is not a rule and is passed over.
        m_setPos =
            !m_r.bySetPos.isEmpty() &&
            !(m_r.bySecond.isEmpty() && m_r.byMinute.isEmpty() && m_r.byHour.isEmpty() && m_r.byDay.isEmpty() &&
              m_r.byMonthDay.isEmpty() && m_r.byYearDay.isEmpty() && m_r.byWeekNo.isEmpty() && m_r.byMonth.isEmpty());

        // The start's own hour, minute and second stand in for parts not given. A start at 09:30
        // (34,200 seconds) with BYHOUR=9,17 gives 34,200 and 63,000, that is 09:30 and 17:30.
        const qint64 h = m_start.sec / 3600, mi = m_start.sec / 60 % 60, sec = m_start.sec % 60;
        m_hours = sortedUnique(m_r.byHour, h, 24);
        m_minutes = sortedUnique(m_r.byMinute, mi, 60);
        m_seconds = sortedUnique(m_r.bySecond, sec, 60);
        if (m_allDay) {
            m_times = {0};
        } else {
            for (qint64 hh : m_hours)
                for (qint64 mm : m_minutes)
                    for (qint64 ss : m_seconds)
                        m_times.append(hh * 3600 + mm * 60 + ss);
        }
    }

    // One candidate in order; false to stop.
    bool offer(const Wall &c)
    {
        // Skipped without counting, and only after BYSETPOS has chosen: the first period is built
        // whole, including days before the start, so that positions in it mean the same as in
        // later periods.
        if (c < m_start)
            return true;
        if (m_r.count && m_n >= *m_r.count)
            return false;
        if (m_until && c > *m_until)
            return false;
        // Counted before the window is looked at, since instances earlier than the window use up
        // COUNT too.
        ++m_n;
        // The window's end is inclusive at this point: a candidate exactly at it is still given.
        if (c > m_win.to)
            return false;
        if (c < m_win.from)
            return true;
        if (++m_inWindow > kMaxInWindow)
            return false;
        return m_sink.take(c);
    }

    // A step before the window; false once the budget is spent.
    bool stepBefore(qint64 jd) { return jd >= m_win.from.jd || --m_budget > 0; }

    // The set of one period: `days` × `times` in order, BYSETPOS applied.
    bool emitSet(const QVarLengthArray<qint64, 32> &days, const QVarLengthArray<qint64, 8> &times)
    {
        const qint64 perDay = times.size();
        const qint64 n = qint64(days.size()) * perDay;
        if (n == 0)
            return true;
        // Reads the days and times as one ascending list without building it: with two times a
        // day, index 3 is the second time of the second day.
        const auto at = [&](qint64 i) { return Wall{days[i / perDay], times[i % perDay]}; };
        if (!m_setPos) {
            for (qint64 i = 0; i < n; ++i)
                if (!offer(at(i)))
                    return false;
            return true;
        }
        QVarLengthArray<qint64, 8> picked;
        for (int p : m_r.bySetPos) {
            // Positive positions count from 1 and negative ones from the end. For the weekdays of
            // March 2026, n is 22, so BYSETPOS=-1 gives index 21, Tuesday the 31st. Positions
            // outside the set are dropped.
            const qint64 i = p > 0 ? p - 1 : n + p;
            if (i >= 0 && i < n)
                picked.append(i);
        }
        // BYSETPOS may be written in any order, and two positions may name the same entry (1 and
        // -22 in a set of 22), which must be offered once.
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        for (qint64 i : picked)
            if (!offer(at(i)))
                return false;
        return true;
    }

    // YEARLY, MONTHLY, WEEKLY and DAILY: period by period, each period's days filtered.
    void runByPeriods()
    {
        const CivilDate s = civil(m_start.jd);
        const CivilDate from = civil(m_win.from.jd);
        const bool jump = !m_r.count; // without COUNT nothing before the window needs counting
        // The first day of the week holding the start, by WKST. It decides which weeks an INTERVAL
        // above 1 hits: for a Sunday start, WKST=MO goes back six days, while WKST=SU stays on
        // that Sunday.
        const qint64 weekStart0 = m_start.jd - (weekday(m_start.jd) - m_r.weekStart + 7) % 7;
        qint64 k = 0;
        if (jump) {
            switch (m_r.freq) {
            case Freq::yearly:
                k = floorDiv(from.y - s.y, m_interval);
                break;
            case Freq::monthly:
                k = floorDiv((from.y * 12 + from.m) - (s.y * 12 + s.m), m_interval);
                break;
            case Freq::weekly:
                k = floorDiv(m_win.from.jd - weekStart0, 7 * m_interval);
                break;
            default:
                k = floorDiv(m_win.from.jd - m_start.jd, m_interval);
                break;
            }
            // One period of slack before the window, whose early instances offer drops, and never
            // a period before the start. For a start in 2020, INTERVAL=2 and a window from 2027, 7
            // / 2 gives 3 and the walk begins at k = 2, in 2024.
            k = std::max<qint64>(0, k - 1);
        }
        // A bound by whole days that ends the loop; the time of day within the last day is still
        // compared in offer.
        const qint64 lastJd = m_until ? std::min(m_win.to.jd, m_until->jd) : m_win.to.jd;
        QVarLengthArray<qint64, 32> days;
        for (;; ++k) {
            days.clear();
            qint64 first = 0, last = 0;
            switch (m_r.freq) {
            case Freq::yearly: {
                const qint64 y = s.y + k * m_interval;
                first = julianDay(y, 1, 1);
                last = julianDay(y, 12, 31);
                break;
            }
            case Freq::monthly: {
                // Months are numbered continuously from 0 so that steps cross years: November 2026
                // plus 3 is 24,325, which divides into year 2027 and remainder 1, February.
                const qint64 month = (s.y * 12 + s.m - 1) + k * m_interval;
                const qint64 y = floorDiv(month, 12);
                const int m = int(floorMod(month, 12)) + 1;
                first = julianDay(y, m, 1);
                last = first + daysInMonth(y, m) - 1;
                break;
            }
            case Freq::weekly:
                first = weekStart0 + 7 * k * m_interval;
                last = first + 6;
                break;
            default:
                first = last = m_start.jd + k * m_interval;
                break;
            }
            if (first > lastJd)
                return;
            if (last >= m_start.jd) {
                for (qint64 jd = first; jd <= last; ++jd)
                    if (m_filter.passes(jd))
                        days.append(jd);
                if (!emitSet(days, m_times))
                    return;
            }
            if (!stepBefore(last))
                return;
        }
    }

    // HOURLY, MINUTELY and SECONDLY: day by day, each day's periods in the rule's step.
    void runSubDaily()
    {
        const qint64 unit = m_r.freq == Freq::hourly ? 3600 : m_r.freq == Freq::minutely ? 60 : 1;
        // Periods are numbered from Julian day 0 in units of the frequency, so the step stays
        // anchored to the start across midnight and wherever the walk begins.
        const qint64 p0 = floorDiv(m_start.seconds(), unit);
        // The first of the rule's periods at or after period p.
        const auto onStep = [&](qint64 p) { return p + floorMod(p0 - p, m_interval); };
        const qint64 lastJd = m_until ? std::min(m_win.to.jd, m_until->jd) : m_win.to.jd;
        // COUNT needs every instance from the start; without it the walk can begin a day before
        // the window.
        qint64 jd = m_r.count ? m_start.jd : std::max(m_start.jd, m_win.from.jd - 1);
        QVarLengthArray<qint64, 32> one{0};
        QVarLengthArray<qint64, 8> times;
        for (; jd <= lastJd; ++jd) {
            if (!stepBefore(jd))
                return;
            if (!m_filter.passes(jd))
                continue;
            one[0] = jd;
            for (qint64 h : hoursOfDay()) {
                const qint64 hourStart = jd * kDaySeconds + h * 3600;
                if (m_r.freq == Freq::hourly) {
                    const qint64 p = hourStart / 3600;
                    if (onStep(p) != p)
                        continue;
                    times.clear();
                    for (qint64 mm : m_minutes)
                        for (qint64 ss : m_seconds)
                            times.append(h * 3600 + mm * 60 + ss);
                    if (!emitSet(one, times))
                        return;
                    continue;
                }
                for (qint64 mm : minutesOfHour(hourStart, unit, onStep)) {
                    const qint64 minuteStart = hourStart + mm * 60;
                    times.clear();
                    if (m_r.freq == Freq::minutely) {
                        for (qint64 ss : m_seconds)
                            times.append(h * 3600 + mm * 60 + ss);
                    } else {
                        // The step runs on across minutes: every 45 seconds from 09:00:00 gives
                        // seconds 0 and 45 in the first minute and 30 in the next.
                        for (qint64 ss = onStep(minuteStart) - minuteStart; ss < 60; ss += m_interval)
                            if (m_r.bySecond.isEmpty() || m_r.bySecond.contains(int(ss)))
                                times.append(h * 3600 + mm * 60 + ss);
                    }
                    if (!emitSet(one, times))
                        return;
                    // Minutes before the window are charged as well as days, because a day may
                    // hold 1,440 of them. An every-minute rule with COUNT spends 1,441 steps a day
                    // and uses up its budget in its 278th day.
                    if (jd < m_win.from.jd && --m_budget <= 0)
                        return;
                }
            }
        }
    }

    QVarLengthArray<qint64, 24> hoursOfDay() const
    {
        QVarLengthArray<qint64, 24> out;
        for (qint64 h = 0; h < 24; ++h)
            if (m_r.byHour.isEmpty() || m_r.byHour.contains(int(h)))
                out.append(h);
        return out;
    }

    // MINUTELY: the minutes of the hour on the rule's step (and in BYMINUTE); SECONDLY: the
    // minutes in BYMINUTE, or all of them.
    template <typename OnStep>
    QVarLengthArray<qint64, 60> minutesOfHour(qint64 hourStart, qint64 unit, const OnStep &onStep) const
    {
        QVarLengthArray<qint64, 60> out;
        if (unit == 60) {
            const qint64 p = hourStart / 60;
            // Every 25 minutes from 09:00, the hour from 10:00 begins at minute 15 and then has
            // 40. When the interval skips the whole hour, the first value is already 60 or more
            // and the list is empty.
            for (qint64 mm = onStep(p) - p; mm < 60; mm += m_interval)
                if (m_r.byMinute.isEmpty() || m_r.byMinute.contains(int(mm)))
                    out.append(mm);
        } else {
            for (qint64 mm = 0; mm < 60; ++mm)
                if (m_r.byMinute.isEmpty() || m_r.byMinute.contains(int(mm)))
                    out.append(mm);
        }
        return out;
    }

    const Recur &m_r;
    Wall m_start;
    bool m_allDay;
    std::optional<Wall> m_until;
    ExpandWindow m_win;
    InstanceSink &m_sink;
    qint64 m_interval;
    DayFilter m_filter;
    QVarLengthArray<qint64, 8> m_hours, m_minutes, m_seconds, m_times;
    bool m_setPos = false;
    // Instances from the start on, compared with COUNT; without COUNT the walk may skip early
    // ones, so the number is then no true total.
    qint64 m_n = 0;
    qint64 m_inWindow = 0;
    qint64 m_budget = kMaxStepsBeforeWindow;
};

} // namespace

Wall Wall::fromSeconds(qint64 s) { return {floorDiv(s, kDaySeconds), floorMod(s, kDaySeconds)}; }

// Counts years from March, which puts the leap day at the end of the year, in blocks of 400 years
// that each have 146,097 days. For 1 January 1970, the era is 4, yoe 369 and doy 306, so doe is
// 135,080 and the sum comes to exactly kUnixEpochJd.
qint64 julianDay(qint64 y, qint64 m, qint64 d)
{
    // Months are brought into 1 … 12 first, carrying into the year: month 13 becomes January of
    // the next year and month 0 December of the one before.
    y += floorDiv(m - 1, 12);
    m = floorMod(m - 1, 12) + 1;
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The day is simply added to the first of the month, which is what makes it roll over: 31
    // February 2026 is 1 February plus 30 days, 3 March.
    return era * 146097 + doe - 719468 + kUnixEpochJd + (d - 1);
}

// The inverse of julianDay, using the same March-based years; the last line moves January and
// February back into the following calendar year.
CivilDate civil(qint64 jd)
{
    const qint64 z = jd - kUnixEpochJd + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

int weekday(qint64 jd) { return int(floorMod(jd, 7)) + 1; } // Julian day 0 was a Monday

bool isLeapYear(qint64 y) { return (floorMod(y, 4) == 0 && floorMod(y, 100) != 0) || floorMod(y, 400) == 0; }

// The month must be 1 … 12, as it indexes the table unchecked.
int daysInMonth(qint64 y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads fields by fixed position: the date in characters 0 to 7, hours at 9, minutes at 11 and
// seconds at 13. A value too short for its kind or with a field that is not a number gives
// nothing.
std::optional<DateValue> parseDateValue(QStringView value, bool forceDate)
{
    value = value.trimmed();
    if (value.size() < 8)
        return std::nullopt;
    const auto field = [&](qsizetype at, qsizetype len) { return integer(value.mid(at, len)); };
    const auto y = field(0, 4), mo = field(4, 2), d = field(6, 2);
    if (!y || !mo || !d)
        return std::nullopt;
    DateValue out;
    out.isDate = forceDate || !value.contains(u'T');
    qint64 seconds = julianDay(*y, *mo, *d) * kDaySeconds;
    if (!out.isDate) {
        if (value.size() < 13)
            return std::nullopt;
        const auto h = field(9, 2), mi = field(11, 2);
        const auto s = value.size() >= 15 ? field(13, 2) : std::optional<qint64>(0);
        if (!h || !mi || !s)
            return std::nullopt;
        seconds += (*h * 60 + *mi) * 60 + *s;
        out.utc = value.endsWith(u'Z');
    }
    // Going through total seconds carries times past the day's end into the next:
    // "20260310T240000" becomes 11 March at 00:00.
    out.wall = Wall::fromSeconds(seconds);
    return out;
}

// Parts may come in any order and a repeated one replaces the earlier. Pieces without "=", such as
// the empty one after a final semicolon, are skipped, while one bad value in a checked part
// rejects the whole rule.
std::optional<Recur> parseRecur(QStringView text)
{
    Recur r;
    bool haveFreq = false;
    for (QStringView piece : text.tokenize(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = piece.left(eq).trimmed();
        const QStringView value = piece.mid(eq + 1).trimmed();
        const auto is = [&](const char16_t *name) { return key.compare(QStringView(name), Qt::CaseInsensitive) == 0; };
        bool ok = true;
        if (is(u"FREQ")) {
            static constexpr std::array<std::pair<const char16_t *, Freq>, 7> kFreqs = {{
                {u"SECONDLY", Freq::secondly},
                {u"MINUTELY", Freq::minutely},
                {u"HOURLY", Freq::hourly},
                {u"DAILY", Freq::daily},
                {u"WEEKLY", Freq::weekly},
                {u"MONTHLY", Freq::monthly},
                {u"YEARLY", Freq::yearly},
            }};
            // Reset so that the last FREQ decides: an unknown name after a good one leaves the
            // rule unusable.
            haveFreq = false;
            for (const auto &[name, f] : kFreqs)
                if (value.compare(QStringView(name), Qt::CaseInsensitive) == 0) {
                    r.freq = f;
                    haveFreq = true;
                }
        } else if (is(u"INTERVAL")) {
            const auto v = integer(value);
            r.interval = v && *v >= 1 ? std::min(*v, kMaxInterval) : 1;
        } else if (is(u"COUNT")) {
            const auto v = integer(value);
            ok = v && *v >= 1;
            r.count = v;
        } else if (is(u"UNTIL")) {
            r.until = parseDateValue(value); // unreadable: no limit
        } else if (is(u"WKST")) {
            r.weekStart = weekdayOf(value);
            ok = r.weekStart != 0;
        } else if (is(u"BYSECOND")) {
            ok = readInts(value, 0, 60, false, r.bySecond);
        } else if (is(u"BYMINUTE")) {
            ok = readInts(value, 0, 59, false, r.byMinute);
        } else if (is(u"BYHOUR")) {
            ok = readInts(value, 0, 23, false, r.byHour);
        } else if (is(u"BYDAY")) {
            ok = readDays(value, r.byDay);
        } else if (is(u"BYMONTHDAY")) {
            ok = readInts(value, 1, 31, true, r.byMonthDay);
        } else if (is(u"BYYEARDAY")) {
            ok = readInts(value, 1, 366, true, r.byYearDay);
        } else if (is(u"BYWEEKNO")) {
            ok = readInts(value, 1, 53, true, r.byWeekNo);
        } else if (is(u"BYMONTH")) {
            ok = readInts(value, 1, 12, false, r.byMonth);
        } else if (is(u"BYSETPOS")) {
            ok = readInts(value, 1, 366, true, r.bySetPos);
        }
        if (!ok)
            return std::nullopt;
    }
    if (!haveFreq)
        return std::nullopt;
    return r;
}

// The walk is finished when this returns; the sink is called from within it, in the caller's
// thread.
void expandRecur(const Recur &rule, const Wall &start, bool allDay, const std::optional<Wall> &until,
                 const ExpandWindow &window, InstanceSink &sink)
{
    Expander(rule, start, allDay, until, window, sink).run();
}

} // namespace vexo::ics
