#include "services/ics_parser.h"

#include "core/clock.h"

#include <QRegularExpression>
#include <array>

namespace vexo {

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kUnixEpochJd = 2'440'588; // QDate(1970, 1, 1).toJulianDay()
// Rule intervals beyond this step past any window from any start a feed can write (years have
// four characters), so a larger one is clamped rather than allowed to overflow.
constexpr qint64 kMaxInterval = 100'000'000;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// The Julian day of a proleptic Gregorian date (astronomical years); a month or day out of range
// rolls over, as a calendar's own date arithmetic does: month 13 is January of the next year and
// 31 February falls in March. QDate refuses such dates, so the rolling is done here.
qint64 julianDay(qint64 y, qint64 m, qint64 d)
{
    y += floorDiv(m - 1, 12);
    m = floorMod(m - 1, 12) + 1;
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kUnixEpochJd + (d - 1);
}

struct Civil {
    qint64 y;
    int m;
    int d;
};

Civil civil(qint64 jd)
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

// A moment known both as local wall-clock time (Julian day and milliseconds into it) and as
// milliseconds since the epoch: rules step in the first and compare in the second.
struct Moment {
    qint64 jd = 0;
    qint64 ms = 0;
    qint64 epoch = 0;
};

// Local time to and from epoch milliseconds. Nearly every day keeps one UTC offset from midnight
// to midnight, and for those days the conversion is arithmetic on a cached offset; a day on which
// the offset changes goes through QDateTime, which knows the zone's rules. Converting every
// occurrence through QDateTime would cost a time-zone lookup each, and a feed can have hundreds of
// thousands of occurrences. One instance per parse, so a change of zone is seen at the next one.
class WallClock {
public:
    qint64 toEpoch(qint64 jd, qint64 ms)
    {
        if (const auto off = uniformOffset(jd))
            return (jd - kUnixEpochJd) * kDayMs + ms - *off;
        return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(int(ms))).toMSecsSinceEpoch();
    }

    Moment atWall(qint64 jd, qint64 ms) { return {jd, ms, toEpoch(jd, ms)}; }

    Moment atEpoch(qint64 epoch)
    {
        // Guess the offset of the moment before, then the offset of the day that guess lands on.
        qint64 guess = m_lastOffset;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const qint64 local = epoch + guess;
            const qint64 jd = kUnixEpochJd + floorDiv(local, kDayMs);
            const auto off = uniformOffset(jd);
            if (!off)
                break;
            if (*off == guess)
                return {jd, floorMod(local, kDayMs), epoch};
            guess = *off;
        }
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(epoch);
        return {t.date().toJulianDay(), t.time().msecsSinceStartOfDay(), epoch};
    }

    QDateTime dateTime(const Moment &m)
    {
        if (uniformOffset(m.jd))
            return QDateTime(QDate::fromJulianDay(m.jd), QTime::fromMSecsSinceStartOfDay(int(m.ms)));
        return QDateTime::fromMSecsSinceEpoch(m.epoch);
    }

    Moment fromDateTime(const QDateTime &t)
    {
        const QDateTime local = t.toLocalTime();
        return {local.date().toJulianDay(), local.time().msecsSinceStartOfDay(), t.toMSecsSinceEpoch()};
    }

private:
    // The day's offset in milliseconds when it holds from one midnight to the next; none when the
    // offset changes during the day.
    std::optional<qint64> uniformOffset(qint64 jd)
    {
        auto it = m_offsets.constFind(jd);
        if (it == m_offsets.constEnd()) {
            const qint64 a = offsetAtMidnight(jd);
            const qint64 b = offsetAtMidnight(jd + 1);
            it = m_offsets.insert(jd, a == b ? a : kMixed);
        }
        if (*it == kMixed)
            return std::nullopt;
        m_lastOffset = *it;
        return *it;
    }
    static qint64 offsetAtMidnight(qint64 jd)
    {
        return qint64(QDateTime(QDate::fromJulianDay(jd), QTime(0, 0)).offsetFromUtc()) * 1000;
    }

    static constexpr qint64 kMixed = std::numeric_limits<qint64>::min();
    QHash<qint64, qint64> m_offsets;
    qint64 m_lastOffset = 0;
};

// An integer written with an optional sign and at least one digit that fits 64 bits; none for
// anything else.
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
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        if (v > (limit - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    return negative ? qint64(0 - v) : qint64(v);
}

// A DTSTART/DTEND/UNTIL value as read: local wall time (or UTC when `utc`), fields rolled over.
struct DateParts {
    qint64 jd = 0;
    qint64 ms = 0;
    bool utc = false;
    bool allDay = false;
};

std::optional<DateParts> parseParts(QStringView text)
{
    QStringView params;
    QStringView value;
    const qsizetype sep = text.indexOf(IcsParser::kParamSeparator);
    if (sep >= 0) {
        params = text.left(sep);
        value = text.mid(sep + 1);
    } else {
        value = text.startsWith(u':') ? text.mid(1) : text;
    }
    value = value.trimmed();

    bool isDate = !value.contains(u'T');
    if (!isDate && !params.isEmpty()) {
        bool first = true;
        for (QStringView p : params.tokenize(u';')) {
            if (std::exchange(first, false))
                continue; // the property's name
            const qsizetype eq = p.indexOf(u'=');
            if (eq >= 0 && p.left(eq).compare(u"VALUE", Qt::CaseInsensitive) == 0 &&
                p.mid(eq + 1).compare(u"DATE", Qt::CaseInsensitive) == 0)
                isDate = true;
        }
    }

    const auto field = [&](qsizetype at, qsizetype len) { return integer(value.mid(at, len)); };
    if (value.size() < 8)
        return std::nullopt;
    const auto y = field(0, 4), mo = field(4, 2), d = field(6, 2);
    if (!y || !mo || !d)
        return std::nullopt;
    DateParts out;
    out.allDay = isDate;
    qint64 jd = julianDay(*y, *mo, *d);
    if (!isDate) {
        if (value.size() < 13)
            return std::nullopt;
        const auto h = field(9, 2), mi = field(11, 2);
        const auto s = value.size() >= 15 ? field(13, 2) : std::optional<qint64>(0);
        if (!h || !mi || !s)
            return std::nullopt;
        const qint64 ms = ((*h * 60 + *mi) * 60 + *s) * 1000;
        jd += floorDiv(ms, kDayMs);
        out.ms = floorMod(ms, kDayMs);
        out.utc = value.endsWith(u'Z');
    }
    out.jd = jd;
    return out;
}

Moment momentOf(const DateParts &p, WallClock &zone)
{
    if (p.utc)
        return zone.atEpoch((p.jd - kUnixEpochJd) * kDayMs + p.ms);
    return zone.atWall(p.jd, p.ms);
}

// A recurrence rule as far as it is read.
struct Rule {
    enum Freq { None, Daily, Weekly, Monthly, Yearly } freq = None;
    qint64 interval = 1;
    std::optional<qint64> count;
    std::optional<qint64> until; // epoch ms
    unsigned days = 0;           // bit k-1 for weekday k, Monday = 1
};

Rule parseRule(QStringView text, WallClock &zone)
{
    QHash<QString, QStringView> parts;
    for (QStringView piece : text.tokenize(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0 || piece.indexOf(u'=', eq + 1) >= 0)
            continue;
        parts.insert(piece.left(eq).toString().toUpper(), piece.mid(eq + 1));
    }
    Rule r;
    const QString freq = parts.value(QStringLiteral("FREQ")).toString().toUpper();
    if (freq == u"DAILY")
        r.freq = Rule::Daily;
    else if (freq == u"WEEKLY")
        r.freq = Rule::Weekly;
    else if (freq == u"MONTHLY")
        r.freq = Rule::Monthly;
    else if (freq == u"YEARLY")
        r.freq = Rule::Yearly;
    // An interval below 1 would never advance; it counts as 1.
    if (const auto i = integer(parts.value(QStringLiteral("INTERVAL"))))
        r.interval = std::clamp<qint64>(*i, 1, kMaxInterval);
    if (parts.contains(QStringLiteral("COUNT")))
        r.count = integer(parts.value(QStringLiteral("COUNT")));
    if (parts.contains(QStringLiteral("UNTIL"))) {
        if (const auto u = parseParts(QString(QLatin1Char(':') + parts.value(QStringLiteral("UNTIL")).toString())))
            r.until = momentOf(*u, zone).epoch;
    }
    if (parts.contains(QStringLiteral("BYDAY"))) {
        static constexpr std::array<char16_t[3], 7> names = {u"MO", u"TU", u"WE", u"TH", u"FR", u"SA", u"SU"};
        for (QStringView item : parts.value(QStringLiteral("BYDAY")).tokenize(u',')) {
            const QString word = item.trimmed().toString().toUpper();
            for (int k = 0; k < 7; ++k)
                if (word == QStringView(names[k]))
                    r.days |= 1u << k;
        }
    }
    return r;
}

// The occurrences of a rule from `start`, handing those in [fromMs, toMs) to `out` in order.
template <typename Out>
void expandRule(const Moment &start, const Rule &r, qint64 fromMs, qint64 toMs, WallClock &zone, Out &&out)
{
    qint64 n = 0;
    const auto full = [&] { return r.count && n >= *r.count; };
    const auto add = [&](const Moment &t) {
        if (full())
            return;
        ++n;
        if (fromMs <= t.epoch && t.epoch < toMs)
            out(t);
    };
    // Two days past the window's last day, a moment is after the window whatever the offsets.
    const qint64 lastJd = zone.atEpoch(toMs).jd + 1;
    const bool byDay = r.freq == Rule::Weekly && r.days != 0;
    const qint64 weekTime = start.ms / 60'000 * 60'000; // the start's hour and minute
    Moment cur = start;
    for (int step = 0; step < IcsParser::kMaxRuleSteps; ++step) {
        // With BYDAY a week ends the rule only when all of it lies past UNTIL or the window: the
        // Monday of a Wednesday rule's last week still counts.
        const qint64 monday = cur.jd - floorMod(cur.jd, 7); // Julian day 0 was a Monday
        const qint64 probe = byDay ? std::min(cur.epoch, zone.toEpoch(monday, weekTime)) : cur.epoch;
        if (r.until && probe > *r.until)
            break;
        if (full() || probe > toMs)
            break;
        if (byDay) {
            for (int k = 0; k < 7; ++k) {
                if (!(r.days & (1u << k)))
                    continue;
                const Moment c = zone.atWall(monday + k, weekTime);
                if (c.epoch < start.epoch)
                    continue;
                if ((r.until && c.epoch > *r.until) || full())
                    break;
                add(c);
            }
        } else {
            add(cur);
        }

        qint64 jd = 0;
        qint64 ms = cur.ms;
        switch (r.freq) {
        case Rule::Daily:
            jd = cur.jd + r.interval;
            break;
        case Rule::Weekly:
            jd = cur.jd + 7 * r.interval;
            break;
        case Rule::Monthly:
        case Rule::Yearly: {
            const Civil c = civil(cur.jd);
            jd =
                r.freq == Rule::Monthly ? julianDay(c.y, c.m + r.interval, c.d) : julianDay(c.y + r.interval, c.m, c.d);
            ms = cur.ms / 60'000 * 60'000; // seconds dropped
            break;
        }
        case Rule::None:
            // The cursor moves to the window's end, where nothing more can fall inside it.
            return;
        }
        if ((byDay ? jd - floorMod(jd, 7) : jd) > lastJd)
            return; // the next step would stop: past the window (with BYDAY, from its Monday on)
        cur = zone.atWall(jd, ms);
        if (full())
            break;
    }
}

// The properties the reader uses, by slot.
enum Slot { DtStart, DtEnd, Summary, Location, Uid, Description, RRule, SlotCount };
constexpr std::array<char16_t[12], SlotCount> kSlotNames = {u"DTSTART", u"DTEND",       u"SUMMARY", u"LOCATION",
                                                            u"UID",     u"DESCRIPTION", u"RRULE"};
using Fields = std::array<std::optional<QString>, SlotCount>;

int slotOf(QStringView name)
{
    for (int i = 0; i < SlotCount; ++i)
        if (name.compare(QStringView(kSlotNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// What one parse shares between its events. Occurrences are gathered compactly first and made
// into EventItems at the end, in one allocation of the right size: a large feed has hundreds of
// thousands, and growing a list of full records step by step copies all of them several times.
struct Context {
    Context(const QDateTime &from, const QDateTime &to) : fromMs(from.toMSecsSinceEpoch()), toMs(to.toMSecsSinceEpoch())
    {
        blank.external = true;
    }
    struct Occurrence {
        qsizetype event; // index into `events`
        QDateTime start;
        std::optional<QDateTime> end;
    };

    void finish(QList<EventItem> &out)
    {
        out.reserve(out.size() + qsizetype(occurrences.size()));
        for (Occurrence &o : occurrences) {
            EventItem &item = out.emplaceBack(events[o.event]);
            item.startAt = std::move(o.start);
            item.endAt = std::move(o.end);
        }
        occurrences.clear();
        events.clear();
    }

    WallClock zone;
    qint64 fromMs;
    qint64 toMs;
    EventItem blank; // copied for each event, so the clock is read once per parse
    std::vector<EventItem> events;
    std::vector<Occurrence> occurrences;
};

void emitEvent(const Fields &f, Context &cx)
{
    if (!f[DtStart])
        return;
    const auto startParts = parseParts(*f[DtStart]);
    if (!startParts)
        return;
    const Moment start = momentOf(*startParts, cx.zone);
    const auto endParts = f[DtEnd] ? parseParts(*f[DtEnd]) : std::nullopt;
    const std::optional<Moment> end = endParts ? std::optional(momentOf(*endParts, cx.zone)) : std::nullopt;

    const qsizetype index = qsizetype(cx.events.size());
    EventItem &proto = cx.events.emplace_back(cx.blank);
    proto.title = f[Summary] ? IcsParser::_unescape(*f[Summary]) : QStringLiteral("(no title)");
    proto.location = f[Location] ? IcsParser::_unescape(*f[Location]) : QString();
    proto.externalId = f[Uid].value_or(QString());
    proto.tag = IcsParser::_inferTag(proto.title + QLatin1Char(' ') + f[Description].value_or(QString()));
    proto.allDay = startParts->allDay;

    const qint64 length = end ? end->epoch - start.epoch : 0;
    // A date-to-date event spans whole calendar days; counted in days, its end stays at midnight
    // across a daylight-saving change, where a length in hours would land at 23:00 or 01:00.
    const bool wholeDays = startParts->allDay && endParts && endParts->allDay;
    const qint64 days = wholeDays ? endParts->jd - startParts->jd : 0;

    const auto occurrence = [&](const Moment &t) {
        std::optional<Moment> e;
        if (wholeDays) {
            if (days > 0)
                e = cx.zone.atWall(t.jd + days - 1, t.ms); // the exclusive end's day back to the last day
        } else if (length > 0) {
            e = cx.zone.atEpoch(t.epoch + length - (proto.allDay && length >= kDayMs ? kDayMs : 0));
        }
        if (e) {
            const Civil a = civil(t.jd), b = civil(e->jd);
            if (e->epoch - t.epoch < 60'000 || (a.m == b.m && a.d == b.d))
                e.reset();
        }
        cx.occurrences.push_back({index, cx.zone.dateTime(t), e ? std::optional(cx.zone.dateTime(*e)) : std::nullopt});
    };

    const std::size_t before = cx.occurrences.size();
    if (!f[RRule]) {
        if (cx.fromMs <= start.epoch && start.epoch < cx.toMs)
            occurrence(start);
    } else {
        expandRule(start, parseRule(*f[RRule], cx.zone), cx.fromMs, cx.toMs, cx.zone, occurrence);
    }
    if (cx.occurrences.size() == before)
        cx.events.pop_back(); // nothing of it falls in the window
}

// Calls f with each logical line of the text: breaks of any kind, empty lines dropped, a line
// beginning with a blank or a tab joined (without that character) to the line before.
template <typename F>
void forEachLine(QStringView text, F &&f)
{
    QStringView current;
    QString joined;
    bool have = false, folded = false;
    const auto flush = [&] {
        if (have)
            f(folded ? QStringView(joined) : current);
        have = folded = false;
    };
    const char16_t *c = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && c[j] != u'\n' && c[j] != u'\r')
            ++j;
        const QStringView line = text.mid(i, j - i);
        i = j + 1;
        if (line.isEmpty())
            continue;
        if (have && (line[0] == u' ' || line[0] == u'\t')) {
            if (!folded) {
                joined = current.toString();
                folded = true;
            }
            joined += line.mid(1);
        } else {
            flush();
            current = line;
            have = true;
        }
    }
    flush();
}

} // namespace

QStringList IcsParser::_unfold(const QString &text)
{
    QStringList lines;
    forEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QList<EventItem> IcsParser::parseIcs(const QString &text, const QDateTime &from, const QDateTime &to)
{
    Context cx(from, to);
    QList<EventItem> out;
    Fields fields;
    bool open = false;
    forEachLine(text, [&](QStringView line) {
        if (line == u"BEGIN:VEVENT") {
            fields = {}; // an event left open is dropped
            open = true;
        } else if (line == u"END:VEVENT") {
            if (open)
                emitEvent(fields, cx);
            open = false;
        } else if (open) {
            const qsizetype colon = line.indexOf(u':');
            if (colon <= 0)
                return;
            const QStringView namePart = line.left(colon);
            const qsizetype semi = namePart.indexOf(u';');
            const int slot = slotOf(semi < 0 ? namePart : namePart.left(semi));
            if (slot < 0)
                return; // a property the reader does not use
            if (slot == DtStart || slot == DtEnd) {
                QString kept;
                kept.reserve(line.size());
                kept.append(namePart).append(kParamSeparator).append(line.mid(colon + 1));
                fields[slot] = std::move(kept);
            } else
                fields[slot] = line.mid(colon + 1).toString();
        }
    });
    cx.finish(out);
    return out;
}

void IcsParser::_emit(const Properties &properties, const QDateTime &from, const QDateTime &to, QList<EventItem> &out)
{
    Fields fields;
    for (int i = 0; i < SlotCount; ++i) {
        const auto it = properties.constFind(QString::fromUtf16(kSlotNames[i]));
        if (it != properties.constEnd())
            fields[i] = *it;
    }
    Context cx(from, to);
    emitEvent(fields, cx);
    cx.finish(out);
}

QList<QDateTime> IcsParser::_expand(const QDateTime &start, const QString &rule, const QDateTime &from,
                                    const QDateTime &to)
{
    QList<QDateTime> out;
    if (!start.isValid())
        return out;
    WallClock zone;
    const Rule r = parseRule(rule, zone);
    expandRule(zone.fromDateTime(start), r, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), zone,
               [&](const Moment &t) { out.append(zone.dateTime(t)); });
    return out;
}

std::optional<IcsParser::_IcsDate> IcsParser::_parseDate(const QString &text)
{
    const auto parts = parseParts(text);
    if (!parts)
        return std::nullopt;
    WallClock zone;
    return _IcsDate{zone.dateTime(momentOf(*parts, zone)), parts->allDay};
}

EventTag IcsParser::_inferTag(const QString &text)
{
    // Compiled once; optimize() compiles now, so threads that parse at the same time only read.
    static const auto rules = [] {
        const auto re = [](const char *pattern) {
            QRegularExpression r(QString::fromLatin1(pattern));
            r.optimize();
            return r;
        };
        return std::array<std::pair<QRegularExpression, EventTag>, 3>{{
            {re(R"(\b(flight|fly|airport|boarding|airline|klm|ryanair|departure)\b)"), EventTag::flight},
            {re(R"(\b(hotel|hostel|airbnb|check-?in|check-?out|booking|resort|stay)\b)"), EventTag::hotel},
            {re(R"(\b(invest|dividend|stock|shares|etf|crypto|portfolio|earnings)\b)"), EventTag::investment},
        }};
    }();
    const QString lower = text.toLower();
    for (const auto &[re, tag] : rules)
        if (re.match(lower).hasMatch())
            return tag;
    return EventTag::general;
}

QString IcsParser::_unescape(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;
    QString s = text;
    s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\\,"), QStringLiteral(","));
    s.replace(QStringLiteral("\\;"), QStringLiteral(";"));
    s.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return s;
}

bool IcsParser::looksLikeCalendar(QStringView text)
{
    const char16_t *c = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i;
        while (j < n && c[j] != u'\n' && c[j] != u'\r')
            ++j;
        QStringView line = text.mid(i, j - i).trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        if (line.compare(u"BEGIN:VCALENDAR", Qt::CaseInsensitive) == 0)
            return true;
        i = j + 1;
    }
    return false;
}

} // namespace vexo
