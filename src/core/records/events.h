// Calendar entries of the portal's own and recorded meetings.
#pragma once

#include "core/clock.h"
#include "core/records/swatch.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace vexo {

enum class EventTag { flight, hotel, investment, general };
QString eventTagName(EventTag t);
EventTag parseEventTag(const QString &text); // exact name, else general
Swatch eventTagColor(EventTag t);

struct EventItem {
    std::optional<qint64> id;
    QString title;
    EventTag tag = EventTag::general;
    QDateTime startAt;
    std::optional<QDateTime> endAt;
    bool allDay = false;
    bool booked = false;
    QString location;
    QString notes;
    QStringList tickets; // files in the data folder's "tickets" directory
    QDateTime createdAt = Clock::current();
    QString linkedUid; // the feed event this row adds local details to
    // Filled by the calendar view for feed items; never stored.
    bool external = false;
    QString externalId;
    QString externalSource;
    qint64 externalColorValue = 0;

    bool multiDay() const;
    bool coversDay(const QDateTime &day) const;

    QVariantMap toRow() const;
    // Throws RowError when `title` is not text or `startAt` does not parse.
    static EventItem fromRow(const Row &row);
    // A JSON array of texts; anything else (or a damaged value) gives an empty list.
    static QStringList _decodeList(const QVariant &value);
};

struct Meeting {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> projectId;
    QDateTime startedAt = Clock::current();
    qint64 durationSec = 0;
    QString audioPath;
    QString transcript;
    QString notes;
    QString attendees;
    QDateTime createdAt = Clock::current();

    bool hasAudio() const { return !audioPath.trimmed().isEmpty(); }
    bool hasTranscript() const { return !transcript.trimmed().isEmpty(); }
    QString lengthLabel() const;  // "1m 15s", "45s", or empty below one second
    QString displayTitle() const; // the title, or "Meeting on 5/3"

    QVariantMap toRow() const;
    static Meeting fromRow(const Row &row);
};

} // namespace vexo
