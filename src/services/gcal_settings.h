// The settings of the subscribed calendar feeds: their keys, the feed record, and the codecs of the
// feed list and of the event cache. Pure (no store, no network), so the fuzz harness reaches the
// decoders. GCalService reads and writes these settings; everything else goes through it.
#pragma once

#include "core/records/events.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace vexo {

inline constexpr quint32 kGCalDefaultColor = 0xFF4EA7E7;
inline const QString kGCalDefaultName = QStringLiteral("Calendar");
inline const QString kGCalLegacyName = QStringLiteral("Google Calendar");

// One subscribed feed.
struct GCalCalendar {
    QString id; // base 36 of the epoch microseconds at creation; never changes
    QString name = kGCalDefaultName;
    QString url; // as typed (trimmed when added)
    bool enabled = true;
    quint32 color = kGCalDefaultColor; // ARGB

    // {"id", "name", "url", "enabled", "color"} in that order.
    QString toJson() const;
    // Missing or null optional fields take their defaults; an "id" that is not text, or a field of
    // the wrong type, gives none.
    static std::optional<GCalCalendar> fromJson(const QJsonValue &value);
    bool operator==(const GCalCalendar &) const = default;
};

// The sentence that reports a refresh ("Synced 12 events from 1 calendar.").
struct GCalSyncResult {
    QString message;
};

// Feed id → the JSON value cached for it (an array of event objects when written by a refresh).
using GCalCache = QMap<QString, QJsonValue>;

// The stored feed list; empty when the text is not a JSON array or holds an entry that can't be read.
QList<GCalCalendar> decodeGCalCalendars(const QString &text);
QString encodeGCalCalendars(const QList<GCalCalendar> &list);

// The stored cache; empty when the text is not a JSON object.
GCalCache decodeGCalCache(const QString &text);
// The older form of the cache, one array of events: that array when the text, after leading white
// space, begins with "[" and reads as an array.
std::optional<QJsonValue> decodeLegacyGCalCache(const QString &text);
// The JSON text of one cache entry: the occurrences as cached event objects ("title", "tag",
// "start", "end", "allDay", "location", "uid" in that order) ...
QString gcalEntryText(const QList<EventItem> &events);
// ... or an entry kept from before, written back with its objects' members in that same order.
QString gcalEntryText(const QJsonValue &kept);
// The cache object from (feed id, entry text) pairs, in that order.
QString encodeGCalCache(const QList<std::pair<QString, QString>> &entries);

// The cached events of the enabled feeds, in feed order and then cache order, as external
// EventItems carrying their feed's name and colour. An object without a readable "start" is
// skipped. `now` becomes each item's createdAt.
QList<EventItem> gcalEventsFromCache(const QList<GCalCalendar> &feeds, const GCalCache &cache, const QDateTime &now);

} // namespace vexo
