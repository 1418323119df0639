#include "services/ics_parser.h"

#include "core/clock.h"
#include "services/ics_recurrence.h"
#include "services/ics_zone.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <deque>

namespace vexo {

namespace {

using namespace ics;

// ---- content lines ----

// A property's parameters (the text between its name and the colon, from the first ";" on) and
// its value, as views into the feed's text.
struct Prop {
    QStringView params;
    QStringView value;
};

struct ContentLine {
    QStringView name;
    Prop prop;
};

// Name, parameters and value of a line. The value starts after the first colon outside double
// quotes: a quoted parameter may hold one (TZID="(UTC+01:00) Amsterdam, Berlin").
std::optional<ContentLine> splitLine(QStringView line)
{
    qsizetype semi = -1, firstColon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c == u'"' && semi >= 0) {
            quoted = !quoted;
        } else if (c == u';' && semi < 0) {
            semi = i;
        } else if (c == u':') {
            if (firstColon < 0)
                firstColon = i;
            if (!quoted) {
                firstColon = i;
                break;
            }
        }
    }
    // A quote left open: the first colon, as a reader that knows no quotes would take it.
    if (firstColon <= 0)
        return std::nullopt;
    const qsizetype nameEnd = semi >= 0 && semi < firstColon ? semi : firstColon;
    return ContentLine{line.left(nameEnd), {line.mid(nameEnd, firstColon - nameEnd), line.mid(firstColon + 1)}};
}

bool named(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The value of parameter `name` (surrounding quotes removed); none when absent.
std::optional<QStringView> paramValue(QStringView params, QStringView name)
{
    qsizetype i = 0;
    while (i < params.size()) {
        if (params[i] == u';') {
            ++i;
            continue;
        }
        qsizetype j = i;
        bool quoted = false;
        while (j < params.size() && (quoted || params[j] != u';')) {
            if (params[j] == u'"')
                quoted = !quoted;
            ++j;
        }
        const QStringView piece = params.mid(i, j - i);
        const qsizetype eq = piece.indexOf(u'=');
        if (eq > 0 && named(piece.left(eq).trimmed(), name)) {
            QStringView v = piece.mid(eq + 1).trimmed();
            if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
        i = j;
    }
    return std::nullopt;
}

// Calls f with each logical line of the text: breaks of any kind, empty lines dropped, a line
// beginning with a blank or a tab joined (without that character) to the line before. A joined
// line is kept in `store`, so that views of it stay valid while the store lives.
template <typename F>
void forEachLine(QStringView text, std::deque<QString> &store, F &&f)
{
    QStringView current;
    bool have = false, folded = false;
    const auto flush = [&] {
        if (have)
            f(folded ? QStringView(store.back()) : current);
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
                store.emplace_back(current.toString());
                folded = true;
            }
            store.back() += line.mid(1);
        } else {
            flush();
            current = line;
            have = true;
        }
    }
    flush();
}

// ---- what a feed holds ----

enum Slot { DtStart, DtEnd, Summary, Location, Uid, Description, RecurrenceId, Status, SingleSlots };
constexpr std::array<const char16_t *, SingleSlots> kSlotNames = {
    u"DTSTART", u"DTEND", u"SUMMARY", u"LOCATION", u"UID", u"DESCRIPTION", u"RECURRENCE-ID", u"STATUS"};

// Kept small: a large feed holds tens of thousands of events, all read before any is expanded
// (an instance an event replaces can come after the event).
struct RawEvent {
    std::array<Prop, SingleSlots> p; // a later line of the same name replaces an earlier one
    quint16 present = 0;             // bit s: slot s was given
    QList<Prop> exdates, rdates;
    QVarLengthArray<Prop, 1> rrules; // each one's instances are occurrences

    bool has(Slot s) const { return present & (1u << s); }
    QStringView text(Slot s) const { return has(s) ? p[s].value : QStringView(); }
    void set(int s, const Prop &prop)
    {
        p[s] = prop;
        present |= quint16(1u << s);
    }
};

struct RawObservance {
    std::optional<Prop> start, rule;
    QStringView offsetFrom, offsetTo;
    QVarLengthArray<Prop, 1> rdates;
};

struct RawZone {
    QStringView tzid;
    QList<RawObservance> observances;
};

// Reads the components of a feed: its events and its time-zone definitions. Components nested in
// an event (alarms) or in a zone's observance are skipped whole.
class Reader {
public:
    void line(QStringView text)
    {
        const auto l = splitLine(text);
        if (!l)
            return;
        if (named(l->name, u"BEGIN"))
            begin(l->prop.value.trimmed());
        else if (named(l->name, u"END"))
            end(l->prop.value.trimmed());
        else if (m_nested == 0)
            property(l->name, l->prop);
    }

    std::deque<QString> store;
    std::deque<RawEvent> events;
    std::vector<RawZone> zones;

private:
    enum State { Outside, InEvent, InZone, InObservance };

    void begin(QStringView component)
    {
        if (named(component, u"VEVENT")) {
            m_event = {}; // an event left open is dropped
            m_state = InEvent;
            m_nested = 0;
        } else if (m_state == Outside && named(component, u"VTIMEZONE")) {
            m_zone = {};
            m_state = InZone;
            m_nested = 0;
        } else if (m_state == InZone && m_nested == 0 &&
                   (named(component, u"STANDARD") || named(component, u"DAYLIGHT"))) {
            m_observance = {};
            m_state = InObservance;
        } else if (m_state != Outside) {
            ++m_nested;
        }
    }

    void end(QStringView component)
    {
        if (named(component, u"VEVENT")) {
            if (m_state == InEvent)
                events.push_back(std::move(m_event));
            if (m_state == InEvent || m_state == Outside) {
                m_state = Outside;
                m_nested = 0;
            }
        } else if (m_nested > 0) {
            --m_nested;
        } else if (m_state == InObservance) {
            m_zone.observances.append(std::move(m_observance));
            m_state = InZone;
        } else if (m_state == InZone) {
            zones.push_back(std::move(m_zone));
            m_state = Outside;
        }
    }

    void property(QStringView name, const Prop &prop)
    {
        switch (m_state) {
        case InEvent:
            if (named(name, u"EXDATE")) {
                m_event.exdates.append(prop);
            } else if (named(name, u"RRULE")) {
                m_event.rrules.append(prop);
            } else if (named(name, u"RDATE")) {
                m_event.rdates.append(prop);
            } else {
                for (int s = 0; s < SingleSlots; ++s)
                    if (named(name, kSlotNames[s])) {
                        m_event.set(s, prop);
                        break;
                    }
            }
            break;
        case InZone:
            if (named(name, u"TZID"))
                m_zone.tzid = prop.value.trimmed();
            break;
        case InObservance:
            if (named(name, u"DTSTART"))
                m_observance.start = prop;
            else if (named(name, u"RRULE"))
                m_observance.rule = prop;
            else if (named(name, u"RDATE"))
                m_observance.rdates.append(prop);
            else if (named(name, u"TZOFFSETFROM"))
                m_observance.offsetFrom = prop.value;
            else if (named(name, u"TZOFFSETTO"))
                m_observance.offsetTo = prop.value;
            break;
        case Outside:
            break;
        }
    }

    State m_state = Outside;
    int m_nested = 0;
    RawEvent m_event;
    RawZone m_zone;
    RawObservance m_observance;
};

// ---- from what a feed holds to occurrences ----

// A DATE or DATE-TIME property value read as a moment.
struct When {
    qint64 epoch = 0; // seconds since the epoch
    Wall wall;        // as written; a date at midnight
    bool isDate = false;
    ZoneClock *clock = nullptr; // the zone it was written in
};

class InstantSink : public InstanceSink {
public:
    InstantSink(ZoneClock &clock, std::vector<qint64> &out) : m_clock(clock), m_out(out) {}
    bool take(const Wall &w) override
    {
        m_out.push_back(m_clock.toEpoch(w));
        return true;
    }

private:
    ZoneClock &m_clock;
    std::vector<qint64> &m_out;
};

// What one parse shares between its events. Occurrences are gathered compactly first and made
// into EventItems at the end, in one allocation of the right size: a large feed has hundreds of
// thousands, and growing a list of full records step by step copies all of them several times.
class Builder {
public:
    Builder(const QDateTime &from, const QDateTime &to)
        : m_from(from.toSecsSinceEpoch()), m_to(to.toSecsSinceEpoch()), m_local(localZone()), m_utc(utcZone())
    {
        m_blank.external = true;
    }

    void setZones(const std::vector<RawZone> &zones)
    {
        for (const RawZone &z : zones)
            if (!z.tzid.isEmpty())
                m_rawZones.insert(z.tzid, &z);
    }

    // All events of a feed, an event with a RECURRENCE-ID replacing the instance it names.
    void addAll(const std::deque<RawEvent> &events)
    {
        QHash<QStringView, QVarLengthArray<const RawEvent *, 2>> replacements;
        for (const RawEvent &e : events)
            if (e.has(RecurrenceId) && !e.text(Uid).isEmpty())
                replacements[e.text(Uid)].append(&e);
        for (const RawEvent &e : events) {
            const auto it = e.has(RecurrenceId) || replacements.isEmpty() ? replacements.constEnd()
                                                                          : replacements.constFind(e.text(Uid));
            add(e, it == replacements.constEnd() ? nullptr : &*it);
        }
    }

    void add(const RawEvent &e, const QVarLengthArray<const RawEvent *, 2> *replacements)
    {
        if (!e.has(DtStart) || named(e.text(Status).trimmed(), u"CANCELLED"))
            return;
        const auto start = read(e.p[DtStart], e.p[DtStart].value);
        if (!start)
            return;
        const auto end = e.has(DtEnd) ? read(e.p[DtEnd], e.p[DtEnd].value) : std::nullopt;

        // The occurrences: the start, the rule's instances, the extra dates.
        std::vector<qint64> &at = m_instants;
        at.clear();
        at.push_back(start->epoch);
        // Several rules give the union of their instances (RFC 5545, 3.8.5.3).
        for (const Prop &r : e.rrules)
            if (const auto rule = parseRecur(r.value))
                expand(*rule, *start, at);
        for (const Prop &p : e.rdates)
            for (QStringView v : p.value.tokenize(u',')) {
                const qsizetype slash = v.indexOf(u'/'); // a period: its start
                if (const auto w = read(p, slash < 0 ? v : v.left(slash)))
                    at.push_back(w->epoch);
            }
        if (at.size() > 1) {
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
        }

        // Less the excluded dates and the instances other events replace.
        QVarLengthArray<qint64, 8> excluded;
        QVarLengthArray<qint64, 4> excludedDays; // a date excluding a timed event's instances on it
        const auto exclude = [&](const Prop &p, QStringView v) {
            if (const auto w = read(p, v)) {
                if (w->isDate && !start->isDate)
                    excludedDays.append(w->wall.jd);
                else
                    excluded.append(w->epoch);
            }
        };
        for (const Prop &p : e.exdates)
            for (QStringView v : p.value.tokenize(u','))
                exclude(p, v);
        if (replacements)
            for (const RawEvent *r : *replacements)
                exclude(r->p[RecurrenceId], r->p[RecurrenceId].value);
        const auto isExcluded = [&](qint64 t) {
            return excluded.contains(t) ||
                   (!excludedDays.isEmpty() && excludedDays.contains(start->clock->toWall(t).jd));
        };

        const qint64 length = end ? end->epoch - start->epoch : 0;
        // A date-to-date event spans whole calendar days; counted in days, its end stays at midnight
        // across a daylight-saving change, where a length in hours would land at 23:00 or 01:00.
        const bool wholeDays = start->isDate && end && end->isDate;
        const qint64 days = wholeDays ? end->wall.jd - start->wall.jd : 0;

        std::optional<qsizetype> index;
        for (qint64 t : at) {
            if (t < m_from || t >= m_to || isExcluded(t))
                continue;
            if (!index)
                index = proto(e, start->isDate);
            m_occurrences.push_back({*index, t, endOf(t, wholeDays, days, length, start->isDate)});
        }
    }

    void finish(QList<EventItem> &out)
    {
        out.reserve(out.size() + qsizetype(m_occurrences.size()));
        for (const Occurrence &o : m_occurrences) {
            EventItem &item = out.emplaceBack(m_events[o.event]);
            item.startAt = localTime(o.start);
            if (o.end)
                item.endAt = localTime(*o.end);
        }
        m_occurrences.clear();
        m_events.clear();
    }

    // A DATE or DATE-TIME value of a property, in the zone its TZID names.
    std::optional<When> read(const Prop &p, QStringView value)
    {
        const auto kind = paramValue(p.params, u"VALUE");
        const auto v = parseDateValue(value, kind && named(*kind, u"DATE"));
        if (!v)
            return std::nullopt;
        When w;
        w.isDate = v->isDate;
        if (v->isDate) {
            w.wall = Wall{v->wall.jd, 0};
            w.clock = &m_local;
        } else {
            w.wall = v->wall;
            const auto tzid = v->utc ? std::nullopt : paramValue(p.params, u"TZID");
            w.clock = v->utc ? &m_utc : tzid ? clockFor(*tzid) : &m_local;
        }
        w.epoch = w.clock->toEpoch(w.wall);
        return w;
    }

    // The instances of a rule from `start` that fall in the window, as moments, appended to `at`.
    void expand(const Recur &rule, const When &start, std::vector<qint64> &at)
    {
        ZoneClock &clock = *start.clock;
        std::optional<Wall> until;
        if (rule.until) {
            // Against whole days the date is compared, and a UTC moment's date is the one it has
            // in UTC, as libical reads it: Google ends an all-day series with the UTC moment of the
            // local midnight after its last day, which east of UTC falls on the day before.
            if (rule.until->isDate || (start.isDate && rule.until->utc))
                until = Wall{rule.until->wall.jd, kDaySeconds - 1};
            else if (rule.until->utc)
                until = clock.toWall(rule.until->wall.epoch(0));
            else
                until = rule.until->wall;
        }
        // The window in the zone's wall-clock time, a day wider on either side; moments are
        // checked exactly afterwards.
        Wall from = clock.toWall(m_from), to = clock.toWall(m_to);
        from.jd -= 1;
        to.jd += 1;
        InstantSink sink(clock, at);
        expandRecur(rule, start.wall, start.isDate, until, ExpandWindow{from, to}, sink);
    }

    QDateTime localTime(qint64 epoch)
    {
        const Wall w = m_local.toWall(epoch);
        if (m_local.uniformOffset(w.jd))
            return QDateTime(QDate::fromJulianDay(w.jd), QTime::fromMSecsSinceStartOfDay(int(w.sec * 1000)));
        return QDateTime::fromSecsSinceEpoch(epoch);
    }

    ZoneClock &local() { return m_local; }

private:
    struct Occurrence {
        qsizetype event; // index into m_events
        qint64 start;
        std::optional<qint64> end;
    };

    ZoneClock *clockFor(QStringView tzid)
    {
        if (const auto it = m_clocks.constFind(tzid); it != m_clocks.constEnd())
            return *it;
        std::shared_ptr<const Zone> zone;
        if (const auto qt = namedZone(tzid))
            zone = qtZone(*qt);
        else if (const RawZone *raw = m_rawZones.value(tzid))
            zone = ownZone(*raw);
        ZoneClock *clock = zone ? &m_zoneClocks.emplace_back(zone) : &m_local; // unknown: local time
        m_clocks.insert(tzid, clock);
        return clock;
    }

    static std::shared_ptr<const Zone> ownZone(const RawZone &raw)
    {
        QList<Observance> observances;
        for (const RawObservance &r : raw.observances) {
            const auto start = r.start ? parseDateValue(r.start->value) : std::nullopt;
            const auto from = parseUtcOffset(r.offsetFrom), to = parseUtcOffset(r.offsetTo);
            if (!start || start->isDate || !from || !to)
                continue;
            Observance o{start->wall, *from, *to, std::nullopt, std::nullopt, {}};
            if (r.rule)
                o.rule = parseRecur(r.rule->value);
            if (o.rule && o.rule->until) {
                const DateValue &u = *o.rule->until;
                o.until = u.isDate ? Wall{u.wall.jd, kDaySeconds - 1}
                          : u.utc  ? Wall::fromEpoch(u.wall.epoch(0), *from)
                                   : u.wall;
            }
            for (const Prop &p : r.rdates)
                for (QStringView v : p.value.tokenize(u','))
                    if (const auto d = parseDateValue(v))
                        o.dates.append(d->wall);
            observances.append(std::move(o));
        }
        return vtimezoneZone(std::move(observances));
    }

    qsizetype proto(const RawEvent &e, bool allDay)
    {
        EventItem &item = m_events.emplace_back(m_blank);
        item.title =
            e.has(Summary) ? IcsParser::_unescape(e.p[Summary].value.toString()) : QStringLiteral("(no title)");
        item.location = IcsParser::_unescape(e.text(Location).toString());
        item.externalId = e.text(Uid).toString();
        item.tag = IcsParser::_inferTag(item.title + QLatin1Char(' ') + e.text(Description).toString());
        item.allDay = allDay;
        return qsizetype(m_events.size()) - 1;
    }

    std::optional<qint64> endOf(qint64 t, bool wholeDays, qint64 days, qint64 length, bool allDay)
    {
        std::optional<qint64> e;
        const Wall tw = m_local.toWall(t);
        if (wholeDays) {
            if (days > 0)
                e = m_local.toEpoch(Wall{tw.jd + days - 1, tw.sec}); // the exclusive end's day back to the last day
        } else if (length > 0) {
            e = t + length - (allDay && length >= kDaySeconds ? kDaySeconds : 0);
        }
        if (e) {
            // An end on the start's day of the month (in the start's month) is not shown.
            const CivilDate a = civil(tw.jd), b = civil(m_local.toWall(*e).jd);
            if (*e - t < 60 || (a.m == b.m && a.d == b.d))
                e.reset();
        }
        return e;
    }

    qint64 m_from, m_to;
    ZoneClock m_local, m_utc;
    std::deque<ZoneClock> m_zoneClocks;
    QHash<QStringView, ZoneClock *> m_clocks;
    QHash<QStringView, const RawZone *> m_rawZones;
    EventItem m_blank; // copied for each event, so the clock is read once per parse
    std::vector<EventItem> m_events;
    std::vector<Occurrence> m_occurrences;
    std::vector<qint64> m_instants;
};

} // namespace

QStringList IcsParser::_unfold(const QString &text)
{
    QStringList lines;
    std::deque<QString> store;
    forEachLine(text, store, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QList<EventItem> IcsParser::parseIcs(const QString &text, const QDateTime &from, const QDateTime &to)
{
    Reader reader;
    QStringView all(text);
    if (all.startsWith(QChar(0xFEFF)))
        all = all.mid(1); // a UTF-8 byte-order mark
    forEachLine(all, reader.store, [&](QStringView line) { reader.line(line); });
    Builder builder(from, to);
    builder.setZones(reader.zones);
    builder.addAll(reader.events);
    QList<EventItem> out;
    builder.finish(out);
    return out;
}

namespace {

// A Properties entry of DTSTART or DTEND ("name;params", separator, value) or ":" and a value.
Prop storedProp(const QString &text)
{
    const qsizetype sep = text.indexOf(IcsParser::kParamSeparator);
    if (sep < 0)
        return {QStringView(), QStringView(text).mid(text.startsWith(u':') ? 1 : 0)};
    const QStringView namePart = QStringView(text).left(sep);
    const qsizetype semi = namePart.indexOf(u';');
    return {semi < 0 ? QStringView() : namePart.mid(semi), QStringView(text).mid(sep + 1)};
}

} // namespace

void IcsParser::_emit(const Properties &properties, const QDateTime &from, const QDateTime &to, QList<EventItem> &out)
{
    RawEvent e;
    for (int s = 0; s < SingleSlots; ++s) {
        const auto it = properties.constFind(QString::fromUtf16(kSlotNames[s]));
        if (it == properties.constEnd())
            continue;
        e.set(s, s == DtStart || s == DtEnd ? storedProp(*it) : Prop{QStringView(), QStringView(*it)});
    }
    if (const auto rule = properties.constFind(QStringLiteral("RRULE")); rule != properties.constEnd())
        e.rrules.append(Prop{QStringView(), QStringView(*rule)});
    Builder builder(from, to);
    builder.add(e, nullptr);
    builder.finish(out);
}

QList<QDateTime> IcsParser::_expand(const QDateTime &start, const QString &rule, const QDateTime &from,
                                    const QDateTime &to)
{
    QList<QDateTime> out;
    if (!start.isValid())
        return out;
    Builder builder(from, to);
    When w;
    w.epoch = start.toSecsSinceEpoch();
    w.clock = &builder.local();
    w.wall = w.clock->toWall(w.epoch);
    std::vector<qint64> at{w.epoch};
    if (const auto r = parseRecur(rule))
        builder.expand(*r, w, at);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    const qint64 lo = from.toSecsSinceEpoch(), hi = to.toSecsSinceEpoch();
    for (qint64 t : at)
        if (lo <= t && t < hi)
            out.append(builder.localTime(t));
    return out;
}

std::optional<IcsParser::_IcsDate> IcsParser::_parseDate(const QString &text)
{
    Builder builder(QDateTime::fromSecsSinceEpoch(0), QDateTime::fromSecsSinceEpoch(0));
    const Prop p = storedProp(text);
    const auto w = builder.read(p, p.value);
    if (!w)
        return std::nullopt;
    return _IcsDate{builder.localTime(w->epoch), w->isDate};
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
