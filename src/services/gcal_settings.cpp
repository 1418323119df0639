/*
 * Turns the feed list and the cached events into the JSON text kept in the settings, and back. A
 * refresh makes one text per feed from its parsed events, and these texts are joined under the
 * feed ids into one cache object. Reading goes the other way in two steps: the cache is split by
 * id into JSON values, and those of enabled feeds then become events. Damaged text reads as empty
 * or none rather than raising an error. The functions share no mutable state and take all they
 * need as arguments, so GCalService can run them on a pool thread.
 */
#include "services/gcal_settings.h"

#include "core/iso_time.h"
#include "core/records/field_codec.h"
#include "core/settings/setting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>

namespace vexo {

namespace {

// The members of a cached event object, in the order they are written.
constexpr std::array<const char *, 7> kEventKeys = {"title", "tag", "start", "end", "allDay", "location", "uid"};

// A parse error gives a null document, which is neither an array nor an object, so callers need
// only their isArray() or isObject() check to catch both damaged text and the wrong shape.
QJsonDocument parseJson(const QString &text)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    return err.error == QJsonParseError::NoError ? doc : QJsonDocument();
}

// A moment as "2026-03-10T09:00:00.000" in local time; the cache of a large feed holds hundreds of
// thousands, so the common years are written by hand.
void appendIso(QString &out, const QDateTime &t)
{
    // The text built below carries no zone offset, so the moment has to be in local time before it
    // is split into date and time.
    const QDateTime local = t.timeSpec() == Qt::LocalTime ? t : t.toLocalTime();
    const QDate d = local.date();
    const QTime tm = local.time();
    // The digit writer has exactly four places for a year: 10000 would come out as "0000" and a
    // negative year as characters that are not digits. Such dates go through localIso instead.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
        out += localIso(t);
        return;
    }
    // Fills the digits from the right and pads with zeros: 7 at width 2 stores '7', then '0',
    // giving "07". The buffer holds four characters, so width must not exceed 4, and a value with
    // more digits than width loses its leading ones.
    const auto put = [&out](int v, int width) {
        char16_t digits[4];
        for (int i = width - 1; i >= 0; --i, v /= 10)
            digits[i] = char16_t(u'0' + v % 10);
        out.append(QStringView(digits, width));
    };
    put(d.year(), 4);
    out += QLatin1Char('-');
    put(d.month(), 2);
    out += QLatin1Char('-');
    put(d.day(), 2);
    out += QLatin1Char('T');
    put(tm.hour(), 2);
    out += QLatin1Char(':');
    put(tm.minute(), 2);
    out += QLatin1Char(':');
    put(tm.second(), 2);
    out += QLatin1Char('.');
    put(tm.msec(), 3);
}

// A JSON value written back as text, with an object's members in the cached event order first and
// any others after them (QJsonDocument would sort them all by name).
void appendJson(QString &out, const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += QStringLiteral("null");
        break;
    case QJsonValue::Bool:
        out += v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers are written without a fraction or exponent, so 3.0 becomes "3", while 2.5
        // goes to jsonDouble. The bound is 2^53, below which a double holds every integer exactly;
        // it also keeps the cast to qint64 in range.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9007199254740992.0)
            out += QString::number(qint64(d));
        else
            out += jsonDouble(d);
        break;
    }
    case QJsonValue::String:
        out += jsonString(v.toString());
        break;
    case QJsonValue::Array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const QJsonValue &e : v.toArray()) {
            // exchange returns the old value and clears the flag, so the first element gets no
            // comma and each later one does.
            if (!std::exchange(first, false))
                out += QLatin1Char(',');
            appendJson(out, e);
        }
        out += QLatin1Char(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        out += QLatin1Char('{');
        bool first = true;
        // Both loops below write through this lambda and so share `first`; the comma stays right
        // even when none of the known keys is present.
        const auto member = [&](const QString &key, const QJsonValue &value) {
            if (!std::exchange(first, false))
                out += QLatin1Char(',');
            out += jsonString(key);
            out += QLatin1Char(':');
            appendJson(out, value);
        };
        for (const char *k : kEventKeys) {
            const QString key = QString::fromLatin1(k);
            // A missing member is left out, not written as null, so rewriting an entry adds
            // nothing to it.
            if (o.contains(key))
                member(key, o.value(key));
        }
        // Second pass for members outside the known list. Skipping the known ones here keeps them
        // from being written twice.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::find_if(kEventKeys.begin(), kEventKeys.end(),
                             [&](const char *k) { return it.key() == QLatin1String(k); }) == kEventKeys.end())
                member(it.key(), it.value());
        out += QLatin1Char('}');
        break;
    }
    }
}

// A text member of a cached event: the fallback when missing, null or of another type.
QString textOr(const QJsonObject &o, QLatin1String key, const QString &fallback = {})
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

} // namespace

QString GCalCalendar::toJson() const
{
    // The strings are passed in a single arg() call, which fills all places in one pass. With
    // chained calls, a feed name containing "%3" would itself be replaced by the address.
    return QStringLiteral("{\"id\":%1,\"name\":%2,\"url\":%3,\"enabled\":%4,\"color\":%5}")
        .arg(jsonString(id), jsonString(name), jsonString(url),
             enabled ? QStringLiteral("true") : QStringLiteral("false"), QString::number(color));
}

// Only the id is required. Another member that is absent keeps the default of GCalCalendar, but
// one of the wrong type rejects the whole feed, and through decodeGCalCalendars the whole list.
std::optional<GCalCalendar> GCalCalendar::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    GCalCalendar c;
    const QJsonValue id = o.value(QLatin1String("id"));
    if (!id.isString())
        return std::nullopt;
    c.id = id.toString();
    // Missing and null read alike: both mean the field was never set.
    const auto absent = [](const QJsonValue &v) { return v.isUndefined() || v.isNull(); };
    const QJsonValue name = o.value(QLatin1String("name")), url = o.value(QLatin1String("url")),
                     enabled = o.value(QLatin1String("enabled")), color = o.value(QLatin1String("color"));
    if (!absent(name)) {
        if (!name.isString())
            return std::nullopt;
        c.name = name.toString();
    }
    if (!absent(url)) {
        if (!url.isString())
            return std::nullopt;
        c.url = url.toString();
    }
    if (!absent(enabled)) {
        if (!enabled.isBool())
            return std::nullopt;
        c.enabled = enabled.toBool();
    }
    if (!absent(color)) {
        const double d = color.toDouble(std::nan(""));
        // Refuses fractions and values too large to be exact integers. The finite check has to
        // come before the cast below, since converting NaN or infinity to an integer is undefined.
        if (!color.isDouble() || !std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9007199254740992.0)
            return std::nullopt;
        // Going through qint64 lets negative numbers wrap: -1 becomes 4294967295 (0xFFFFFFFF). A
        // negative double cast straight to an unsigned type would be undefined.
        c.color = quint32(quint64(qint64(d))); // an ARGB value keeps its low 32 bits
    }
    return c;
}

// All or nothing: one unreadable feed makes the result empty, so a caller never gets a partly read
// list. Feeds keep their stored order.
QList<GCalCalendar> decodeGCalCalendars(const QString &text)
{
    const QJsonDocument doc = parseJson(text);
    if (!doc.isArray())
        return {};
    QList<GCalCalendar> out;
    for (const QJsonValue &v : doc.array()) {
        auto c = GCalCalendar::fromJson(v);
        if (!c)
            return {};
        out.append(std::move(*c));
    }
    return out;
}

// An empty list gives "[]", not empty text. GCalService::calendars() relies on the difference:
// "[]" counts as a stored list, so the older single feed is not taken over again after the last
// feed is removed.
QString encodeGCalCalendars(const QList<GCalCalendar> &list)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += list[i].toJson();
    }
    out += QLatin1Char(']');
    return out;
}

// Entries stay plain JSON values here; their shape is checked only in gcalEventsFromCache, so one
// malformed entry does not cost the other feeds theirs.
GCalCache decodeGCalCache(const QString &text)
{
    const QJsonDocument doc = parseJson(text);
    if (!doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    GCalCache out;
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

std::optional<QJsonValue> decodeLegacyGCalCache(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // The older cache is a bare array, while the current one is an object keyed by feed id.
    // Looking at the first character turns the object away without parsing it; the size test comes
    // first because the text may be empty or all spaces.
    if (i == text.size() || text[i] != QLatin1Char('['))
        return std::nullopt;
    const QJsonDocument doc = parseJson(text);
    if (!doc.isArray())
        return std::nullopt;
    return QJsonValue(doc.array());
}

// Members are written in the order of kEventKeys, so an entry later rewritten through appendJson
// keeps the same order; change both together. The feed's name and colour are not stored, as they
// are filled in on reading.
QString gcalEntryText(const QList<EventItem> &events)
{
    QString out;
    // A rough size per event that saves repeated growth; longer events still fit, as the string
    // grows when needed.
    out.reserve(events.size() * 160);
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < events.size(); ++i) {
        const EventItem &e = events[i];
        if (i)
            out += QLatin1Char(',');
        out += QStringLiteral("{\"title\":");
        out += jsonString(e.title);
        out += QStringLiteral(",\"tag\":\"");
        out += eventTagName(e.tag);
        out += QStringLiteral("\",\"start\":\"");
        appendIso(out, e.startAt);
        out += QStringLiteral("\",\"end\":");
        if (e.endAt) {
            out += QLatin1Char('"');
            appendIso(out, *e.endAt);
            out += QLatin1Char('"');
        } else {
            out += QStringLiteral("null");
        }
        out += e.allDay ? QStringLiteral(",\"allDay\":true") : QStringLiteral(",\"allDay\":false");
        out += QStringLiteral(",\"location\":");
        out += jsonString(e.location);
        out += QStringLiteral(",\"uid\":");
        out += jsonString(e.externalId);
        out += QLatin1Char('}');
    }
    out += QLatin1Char(']');
    return out;
}

// Rewrites an entry already in the cache, for feeds whose events are carried over instead of
// fetched anew. Nothing in it is checked or dropped.
QString gcalEntryText(const QJsonValue &kept)
{
    QString out;
    appendJson(out, kept);
    return out;
}

QString encodeGCalCache(const QList<std::pair<QString, QString>> &entries)
{
    // Two braces, then four characters per entry for the quotes, colon and comma. Id "a" with text
    // "[]" counts 2 + 1 + 2 + 4 = 9, one more than {"a":[]} needs, since the first entry has no
    // comma.
    qsizetype size = 2;
    for (const auto &[id, text] : entries)
        size += id.size() + text.size() + 4;
    QString out;
    out.reserve(size);
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += jsonString(entries[i].first);
        out += QLatin1Char(':');
        // The entry text goes in as it is, so it must already be complete JSON, as gcalEntryText
        // returns. Ids are not checked for duplicates either; cacheText lists each once.
        out += entries[i].second;
    }
    out += QLatin1Char('}');
    return out;
}

QList<EventItem> gcalEventsFromCache(const QList<GCalCalendar> &feeds, const GCalCache &cache, const QDateTime &now)
{
    QList<EventItem> out;
    EventItem blank; // copied for each item, so the clock is not read per item
    blank.external = true;
    blank.createdAt = now;
    for (const GCalCalendar &feed : feeds) {
        if (!feed.enabled)
            continue;
        const QJsonValue entry = cache.value(feed.id);
        // Also covers a feed that has no cache entry yet, such as one added since the last
        // refresh.
        if (!entry.isArray())
            continue;
        const QJsonArray events = entry.toArray();
        out.reserve(out.size() + events.size());
        for (const QJsonValue &v : events) {
            const QJsonObject o = v.toObject(); // anything but an object reads as {} and has no start
            const std::optional<QDateTime> start = parseLocalIso(textOr(o, QLatin1String("start")));
            if (!start)
                continue; // only a damaged cache lacks a start; such an entry can't be placed
            EventItem e = blank;
            e.title = textOr(o, QLatin1String("title"), QStringLiteral("(no title)"));
            e.tag = parseEventTag(textOr(o, QLatin1String("tag")));
            e.startAt = *start;
            // A missing or null end leaves the event without one; unlike a missing start, this
            // does not drop it.
            if (const QJsonValue end = o.value(QLatin1String("end")); end.isString())
                e.endAt = parseLocalIso(end.toString());
            e.allDay = o.value(QLatin1String("allDay")).toBool(false);
            e.location = textOr(o, QLatin1String("location"));
            e.externalId = textOr(o, QLatin1String("uid"));
            // Name and colour come from the feed list, not the cache, so a renamed or recoloured
            // feed shows correctly without being fetched again.
            e.externalSource = feed.name;
            e.externalColorValue = feed.color;
            out.append(std::move(e));
        }
    }
    return out;
}

} // namespace vexo
