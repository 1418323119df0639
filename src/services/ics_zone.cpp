#include "services/ics_zone.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <map>

namespace vexo::ics {

namespace {

constexpr qint64 kMixed = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxOffset = 14 * 3600; // no zone is further from UTC than 14 hours

class LocalZone : public Zone {
public:
    qint64 offsetAt(qint64 epoch) const override { return QDateTime::fromSecsSinceEpoch(epoch).offsetFromUtc(); }
};

class UtcZone : public Zone {
public:
    qint64 offsetAt(qint64) const override { return 0; }
};

class QtZone : public Zone {
public:
    explicit QtZone(QTimeZone zone) : m_zone(std::move(zone)) {}
    qint64 offsetAt(qint64 epoch) const override
    {
        return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC));
    }

private:
    QTimeZone m_zone;
};

// A feed's own VTIMEZONE: the changes of each observance worked out a few years at a time. Made
// for one parse and used by its thread alone.
class VZone : public Zone {
public:
    explicit VZone(QList<Observance> observances) : m_obs(std::move(observances)) {}

    qint64 offsetAt(qint64 epoch) const override
    {
        const qint64 year = civil(Wall::fromEpoch(epoch, 0).jd).y;
        const std::vector<Change> &changes = changesAround(year);
        // The newest change at or before the moment, else what was in force before the first.
        const auto it =
            std::upper_bound(changes.begin(), changes.end(), epoch, [](qint64 t, const Change &c) { return t < c.at; });
        if (it != changes.begin())
            return std::prev(it)->offsetTo;
        std::optional<Change> before; // an observance that started earlier and has no rule
        for (const Observance &o : m_obs) {
            const qint64 at = o.start.epoch(o.offsetFrom);
            if (at <= epoch && (!before || at > before->at))
                before = Change{at, o.offsetTo, o.offsetFrom};
        }
        if (before)
            return before->offsetTo;
        return changes.empty() ? m_obs.first().offsetFrom : changes.front().offsetFrom;
    }

private:
    struct Change {
        qint64 at; // the moment of the change
        qint64 offsetTo;
        qint64 offsetFrom;
    };

    class Collect : public InstanceSink {
    public:
        Collect(std::vector<Change> &out, const Observance &o) : m_out(out), m_o(o) {}
        bool take(const Wall &w) override
        {
            m_out.push_back({w.epoch(m_o.offsetFrom), m_o.offsetTo, m_o.offsetFrom});
            return true;
        }

    private:
        std::vector<Change> &m_out;
        const Observance &m_o;
    };

    // The changes of the years year - 1 to year + 1, in time order.
    const std::vector<Change> &changesAround(qint64 year) const
    {
        auto it = m_years.find(year);
        if (it != m_years.end())
            return it->second;
        std::vector<Change> out;
        const ExpandWindow window{Wall{julianDay(year - 1, 1, 1), 0}, Wall{julianDay(year + 1, 12, 31), 86399}};
        for (const Observance &o : m_obs) {
            const auto inWindow = [&](const Wall &w) { return window.from <= w && w <= window.to; };
            if (inWindow(o.start))
                out.push_back({o.start.epoch(o.offsetFrom), o.offsetTo, o.offsetFrom});
            for (const Wall &d : o.dates)
                if (inWindow(d))
                    out.push_back({d.epoch(o.offsetFrom), o.offsetTo, o.offsetFrom});
            if (o.rule) {
                Collect sink(out, o);
                expandRecur(*o.rule, o.start, false, o.until, window, sink);
            }
        }
        std::sort(out.begin(), out.end(), [](const Change &a, const Change &b) { return a.at < b.at; });
        return m_years.emplace(year, std::move(out)).first->second;
    }

    QList<Observance> m_obs;
    mutable std::map<qint64, std::vector<Change>> m_years;
};

} // namespace

std::shared_ptr<const Zone> localZone()
{
    static const auto zone = std::make_shared<const LocalZone>();
    return zone;
}

std::shared_ptr<const Zone> utcZone()
{
    static const auto zone = std::make_shared<const UtcZone>();
    return zone;
}

std::shared_ptr<const Zone> qtZone(const QTimeZone &zone) { return std::make_shared<const QtZone>(zone); }

std::shared_ptr<const Zone> vtimezoneZone(QList<Observance> observances)
{
    if (observances.isEmpty())
        return nullptr;
    return std::make_shared<const VZone>(std::move(observances));
}

std::optional<qint64> parseUtcOffset(QStringView text)
{
    text = text.trimmed();
    if ((text.size() != 5 && text.size() != 7) || (text[0] != u'+' && text[0] != u'-'))
        return std::nullopt;
    qint64 parts[3] = {0, 0, 0};
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        qint64 &p = parts[(i - 1) / 2];
        p = p * 10 + (c - u'0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    const qint64 s = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return text[0] == u'-' ? -s : s;
}

std::optional<QTimeZone> namedZone(QStringView tzid)
{
    tzid = tzid.trimmed();
    if (tzid.isEmpty() || tzid.size() > 64)
        return std::nullopt;
    const QByteArray id = tzid.toUtf8();
    // Only a name that looks like an IANA one reaches QTimeZone, which reads it as a file name
    // below the zone folder.
    const bool ianaShaped = !id.startsWith('/') && !id.contains("..") && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '+' || c == '/';
    });
    if (ianaShaped) {
        QTimeZone zone(id);
        if (zone.isValid())
            return zone;
    }
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!iana.isEmpty()) {
        QTimeZone zone(iana);
        if (zone.isValid())
            return zone;
    }
    return std::nullopt;
}

ZoneClock::ZoneClock(std::shared_ptr<const Zone> zone) : m_zone(std::move(zone)) {}

std::optional<qint64> ZoneClock::uniformOffset(qint64 jd)
{
    auto it = m_days.constFind(jd);
    if (it == m_days.constEnd()) {
        // The moments that can read as this day lie within 14 hours of its midnights.
        const qint64 midnight = (jd - kUnixEpochJd) * kDaySeconds;
        const qint64 a = m_zone->offsetAt(midnight - kMaxOffset);
        const qint64 b = m_zone->offsetAt(midnight + kDaySeconds + kMaxOffset);
        it = m_days.insert(jd, a == b ? a : kMixed);
    }
    if (*it == kMixed)
        return std::nullopt;
    m_lastOffset = *it;
    return *it;
}

qint64 ZoneClock::toEpoch(const Wall &w)
{
    const qint64 asUtc = w.epoch(0);
    if (const auto off = uniformOffset(w.jd))
        return asUtc - *off;
    // A day with a change: the offsets a day before and after stand on either side of it.
    const qint64 before = m_zone->offsetAt(asUtc - kDaySeconds);
    const qint64 after = m_zone->offsetAt(asUtc + kDaySeconds);
    const qint64 a = asUtc - before, b = asUtc - after;
    const bool aHolds = m_zone->offsetAt(a) == before, bHolds = m_zone->offsetAt(b) == after;
    if (aHolds && bHolds)
        return std::min(a, b); // a repeated time: its first occurrence
    if (bHolds)
        return b;
    return a; // the time as such, or a skipped one read with the offset before the gap
}

Wall ZoneClock::toWall(qint64 epoch)
{
    // Guess the offset of the moment before, then check the day that guess lands on.
    qint64 guess = m_lastOffset;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Wall w = Wall::fromEpoch(epoch, guess);
        const auto off = uniformOffset(w.jd);
        if (!off)
            break;
        if (*off == guess)
            return w;
        guess = *off;
    }
    return Wall::fromEpoch(epoch, m_zone->offsetAt(epoch));
}

} // namespace vexo::ics
