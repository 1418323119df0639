/*
 * Converts calendar events and recorded meetings to and from table rows, and answers the questions
 * asked of them: which days an event covers, its tag's text and colour, and a meeting's title and
 * length. Moments pass through the helpers of moment_cols.h in both directions. An event needs a
 * title and a start to load, while a meeting loads without either; tags and ticket lists that
 * cannot be understood fall back to general and to an empty list.
 */
#include "core/records/events.h"

#include "core/records/moment_cols.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vexo {

QString eventTagName(EventTag t)
{
    switch (t) {
    case EventTag::flight:
        return QStringLiteral("flight");
    case EventTag::hotel:
        return QStringLiteral("hotel");
    case EventTag::investment:
        return QStringLiteral("investment");
    case EventTag::general:
        return QStringLiteral("general");
    }
    return QStringLiteral("general");
}

// Compares against eventTagName, so reading and writing cannot disagree on the spelling. A new tag
// must be added to this list as well as to both switches, otherwise its stored text reads back as
// general.
EventTag parseEventTag(const QString &text)
{
    for (auto t : {EventTag::flight, EventTag::hotel, EventTag::investment, EventTag::general})
        if (text == eventTagName(t))
            return t;
    return EventTag::general;
}

Swatch eventTagColor(EventTag t)
{
    switch (t) {
    case EventTag::flight:
        return Swatch::fixed(0xFF4EA7E7);
    case EventTag::hotel:
        return Swatch::fixed(0xFF4EE7A7);
    case EventTag::investment:
        return Swatch::fixed(0xFFE7C84E);
    case EventTag::general:
        return Swatch::palette("purpleHi");
    }
    return Swatch::palette("purpleHi");
}

bool EventItem::multiDay() const
{
    if (!endAt)
        return false;
    // An overnight event counts even when short: 22:00 to 01:00 is 3 hours but ends on another
    // date. Comparing only the day of the month is enough, because a span reaching the same day
    // number in another month already passes the 24-hour test.
    return std::abs(startAt.secsTo(*endAt)) >= 24 * 3600 || endAt->date().day() != startAt.date().day();
}

// Compares dates only and includes both ends: an event from the 10th at 22:00 to the 12th at 01:00
// covers the 10th, 11th and 12th. An end dated before the start covers no day.
bool EventItem::coversDay(const QDateTime &day) const
{
    const QDate d = day.date();
    const QDate last = (endAt ? *endAt : startAt).date();
    return !(d < startAt.date()) && !(d > last);
}

QStringList EventItem::_decodeList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &v : doc.array()) {
        // Elements that are not strings are kept as text instead of dropped. Booleans, nulls and
        // nested values are wrapped in a one-element array, because QJsonDocument holds only
        // arrays and objects at its top level, and the outer brackets are then cut off: true
        // becomes [true], then "true".
        if (v.isString())
            out << v.toString();
        else if (v.isDouble())
            out << QVariant(v.toDouble()).toString(); // 1 → "1"
        else
            out << QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
    return out;
}

QVariantMap EventItem::toRow() const
{
    // The id key is present even for a new event; saveRow removes it before writing and
    // changedColumns passes over it.
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("tag"), eventTagName(tag)},
        {QStringLiteral("startAt"), momentValue(startAt)},
        {QStringLiteral("endAt"), momentValue(endAt)},
        {QStringLiteral("allDay"), allDay ? 1 : 0},
        {QStringLiteral("booked"), booked ? 1 : 0},
        {QStringLiteral("location"), location},
        {QStringLiteral("notes"), notes}, // lint: not a table (column)
        {QStringLiteral("tickets"),
         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(tickets)).toJson(QJsonDocument::Compact))},
        {QStringLiteral("createdAt"), momentValue(createdAt)},
        {QStringLiteral("linkedUid"), linkedUid},
    };
}

EventItem EventItem::fromRow(const Row &r)
{
    EventItem e;
    e.id = r.optInteger(u"id");
    e.title = r.requireText(u"title");
    e.tag = parseEventTag(r.text(u"tag"));
    e.startAt = requireMoment(r, u"startAt");
    e.endAt = readOptMoment(r, u"endAt");
    e.allDay = r.flag(u"allDay");
    e.booked = r.flag(u"booked");
    e.location = r.text(u"location");
    e.notes = r.text(u"notes"); // lint: not a table (column)
    e.tickets = _decodeList(r.value(u"tickets"));
    // When no moment can be read, createdAt keeps the value the new record was constructed with.
    if (auto c = readOptMoment(r, u"createdAt"))
        e.createdAt = *c;
    e.linkedUid = r.text(u"linkedUid");
    return e;
}

QString Meeting::lengthLabel() const
{
    if (durationSec < 1)
        return {};
    if (durationSec < 60)
        return QString::number(durationSec) + QLatin1Char('s');
    // Minutes are not carried into hours: 3725 seconds gives "62m 5s", and exactly 60 gives "1m
    // 0s".
    return QStringLiteral("%1m %2s").arg(durationSec / 60).arg(durationSec % 60);
}

QString Meeting::displayTitle() const
{
    const QString t = title.trimmed();
    if (!t.isEmpty())
        return t;
    // A blank title is replaced for display only, as day/month without leading zeros: 5 March
    // gives "Meeting on 5/3". The stored title stays blank.
    return QStringLiteral("Meeting on %1/%2").arg(startedAt.date().day()).arg(startedAt.date().month());
}

QVariantMap Meeting::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("projectId"), optIdValue(projectId)},
        {QStringLiteral("startedAt"), momentValue(startedAt)},
        {QStringLiteral("durationSec"), durationSec},
        {QStringLiteral("audioPath"), audioPath},
        {QStringLiteral("transcript"), transcript},
        {QStringLiteral("notes"), notes}, // lint: not a table (column)
        {QStringLiteral("attendees"), attendees},
        {QStringLiteral("createdAt"), momentValue(createdAt)},
    };
}

Meeting Meeting::fromRow(const Row &r)
{
    Meeting m;
    m.id = r.optInteger(u"id");
    // Read with text, not requireText, since displayTitle has a substitute for a meeting without a
    // title.
    m.title = r.text(u"title");
    m.projectId = r.optInteger(u"projectId");
    if (auto s = readOptMoment(r, u"startedAt"))
        m.startedAt = *s;
    m.durationSec = r.integer(u"durationSec", 0);
    m.audioPath = r.text(u"audioPath");
    m.transcript = r.text(u"transcript");
    m.notes = r.text(u"notes"); // lint: not a table (column)
    m.attendees = r.text(u"attendees");
    if (auto c = readOptMoment(r, u"createdAt"))
        m.createdAt = *c;
    return m;
}

} // namespace vexo
