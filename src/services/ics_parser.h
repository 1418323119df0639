// The reader of subscribed iCalendar feeds: the events (VEVENT) of a feed's text and the
// occurrences of each that start inside a window, recurring ones expanded as RFC 5545 defines it.
// A line reader, not a full iCalendar implementation: of an event it reads DTSTART, DTEND,
// SUMMARY, LOCATION, UID, DESCRIPTION, RRULE, RDATE, EXDATE, RECURRENCE-ID and STATUS, and of
// the feed its VTIMEZONE definitions; everything else is ignored. Names of components and
// properties are read without regard to case; the lines of a component inside an event (an
// alarm's SUMMARY or DESCRIPTION) never become the event's.
//
// The set of an event's occurrences is its start, the instances of its rules (services/
// ics_recurrence; several RRULEs give the union of theirs) and its RDATEs, less its EXDATEs and
// the instances that an event of the same UID with a RECURRENCE-ID replaces; that event is shown
// instead, at its own time, unless its STATUS is CANCELLED. A cancelled event shows nothing.
//
// Times: a date is local midnight; a date-time ending in "Z" is UTC (as the UNTIL of a rule of
// whole days, its date in UTC is the last day, as libical reads it); one with a TZID is read in
// that zone (services/ics_zone) and recurs in its wall-clock time, so a weekly 09:00 in New York
// stays 09:00 there across both countries' daylight-saving changes; any other is local time.
// Occurrences come out in local time.
//
// Pure and synchronous; safe to call from any thread. GCalService inherits these as its own
// statics (GCalService::parseIcs, GCalService::_expand, …); they sit apart from the network code
// so that the fuzz harness builds them alone.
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
    // _parseDate sees their VALUE and TZID parameters.
    using Properties = QHash<QString, QString>;
    static constexpr QChar kParamSeparator = QChar(u'\0');

    // The occurrences of every event of the text that start in [from, to), in feed order; the
    // occurrences of one event are consecutive and ascending. Each is an external EventItem
    // without source or colour (those come from the feed when the cache is read).
    static QList<EventItem> parseIcs(const QString &text, const QDateTime &from, const QDateTime &to);

    // The logical lines: line breaks of any kind, empty lines dropped, folded lines (a line that
    // begins with a blank or a tab) joined to the line before.
    static QStringList _unfold(const QString &text);
    // Appends the occurrences of one event in [from, to) to `out`.
    static void _emit(const Properties &properties, const QDateTime &from, const QDateTime &to, QList<EventItem> &out);
    // The occurrences in [from, to), ascending, of an event starting at the local time `start`
    // that recurs by `rule`: the start itself and the rule's instances.
    static QList<QDateTime> _expand(const QDateTime &start, const QString &rule, const QDateTime &from,
                                    const QDateTime &to);
    // A DTSTART/DTEND text as stored in Properties, or ":" and a bare value. Out-of-range fields
    // roll over (month 13 is January of the next year, 31 February is early March). A TZID names
    // an IANA or Windows zone here; a feed's own VTIMEZONE is known only to parseIcs.
    static std::optional<_IcsDate> _parseDate(const QString &text);
    // flight, hotel or investment by whole words of the text; general otherwise.
    static EventTag _inferTag(const QString &text);
    // The escapes of a text value: \n and \N become line breaks, \, \; and \\ their characters.
    static QString _unescape(const QString &text);

    // True when the text has a "BEGIN:VCALENDAR" line. An answer without one is a login or error
    // page rather than a calendar, and must not replace a feed's cached events.
    static bool looksLikeCalendar(QStringView text);
};

} // namespace vexo
