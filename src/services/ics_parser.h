// The reader of subscribed iCalendar feeds: the event components (VEVENT) of a feed's text and the
// occurrences of each that start inside a window, recurring ones expanded. A small line reader,
// not a full iCalendar implementation: it reads DTSTART, DTEND, SUMMARY, LOCATION, UID,
// DESCRIPTION and RRULE (FREQ, INTERVAL, COUNT, UNTIL, and BYDAY with WEEKLY) and ignores the
// rest (time-zone definitions, EXDATE, RDATE, RECURRENCE-ID, DURATION, other rule parts).
//
// Pure and synchronous; safe to call from any thread. GCalService inherits these as its own
// statics (GCalService::parseIcs, GCalService::_expand, …); they sit apart from the network code
// so that the fuzz harness builds them alone.
//
// Local time throughout: a date is local midnight, a date-time ending in "Z" is converted from UTC
// and any other date-time is read as local time whatever its TZID. DAILY and WEEKLY rules step by
// calendar days, so an event at 09:00 stays at 09:00 across a daylight-saving change.
#pragma once

#include "core/records/events.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vexo {

class IcsParser {
public:
    // A parsed DTSTART, DTEND or UNTIL.
    struct _IcsDate {
        QDateTime at;        // local; a date is its local midnight
        bool allDay = false; // the value was a date without a time
    };

    // One event's properties: upper-case name without parameters → value. DTSTART and DTEND keep
    // their name part too (name and parameters, then kParamSeparator, then the value), so that
    // _parseDate sees a VALUE=DATE parameter.
    using Properties = QHash<QString, QString>;
    static constexpr QChar kParamSeparator = QChar(u'\0');

    // The occurrences of every event of the text that start in [from, to), in feed order; the
    // occurrences of one recurring event are consecutive and ascending. Each is an external
    // EventItem without source or colour (those come from the feed when the cache is read).
    static QList<EventItem> parseIcs(const QString &text, const QDateTime &from, const QDateTime &to);

    // The logical lines: line breaks of any kind, empty lines dropped, folded lines (a line that
    // begins with a blank or a tab) joined to the line before.
    static QStringList _unfold(const QString &text);
    // Appends the occurrences of one event in [from, to) to `out`.
    static void _emit(const Properties &properties, const QDateTime &from, const QDateTime &to, QList<EventItem> &out);
    // The occurrences of a recurrence rule from `start` that fall in [from, to), ascending. At most
    // 800 steps of the rule are taken, counted from the start.
    static QList<QDateTime> _expand(const QDateTime &start, const QString &rule, const QDateTime &from,
                                    const QDateTime &to);
    // A DTSTART/DTEND text as stored in Properties, or ":" and a bare value. Out-of-range fields
    // roll over (month 13 is January of the next year, 31 February is early March).
    static std::optional<_IcsDate> _parseDate(const QString &text);
    // flight, hotel or investment by whole words of the text; general otherwise.
    static EventTag _inferTag(const QString &text);
    // The escapes of a text value: \n and \N become line breaks, \, \; and \\ their characters.
    static QString _unescape(const QString &text);

    // True when the text has a "BEGIN:VCALENDAR" line. An answer without one is a login or error
    // page rather than a calendar, and must not replace a feed's cached events.
    static bool looksLikeCalendar(QStringView text);

    // At most this many steps of one rule are taken.
    static constexpr int kMaxRuleSteps = 800;
};

} // namespace vexo
