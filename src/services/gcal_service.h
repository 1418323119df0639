// Subscribed iCal calendar feeds: the feed list, a cache of the events fetched from them and the
// time of the last fetch, all in the settings store (keys in services/gcal_settings.h).
//
// No instance and no state in memory: every operation is static and reads what it needs from the
// settings each time. Every write goes through the settings' handles, so open views that listen to the
// store's write counter reload after a refresh or an edit of the feed list.
//
// For the calendar section:
//   - calendars(): the feeds, for the feed menu (name, colour, enabled);
//   - cachedEvents(): the cached occurrences of the enabled feeds, external EventItems carrying
//     their feed's name (externalSource) and colour (externalColorValue);
//   - setEnabled(id, on) from the feed menu; refresh() from the sync button, showing its
//     GCalSyncResult::message. A refresh can take up to 20 seconds per unreachable feed; the
//     caller keeps its own button disabled meanwhile.
//   - status(): "syncing…" while a refresh runs, then the last refresh's message.
// The settings section also uses addCalendar, updateCalendar, removeCalendar and lastSync.
//
// Fetching (services/feed_fetch.h): https only ("webcal://" in lower case is read as "https://");
// plain http only to a loopback host. Any other address is not requested and counts as a failed
// feed (a plain http:// one is named in the message, which asks for its https:// address), as do
// a redirect to such an address, a body over 20 MB, a time-out of 20 seconds, a status other than
// 200, a body that does not decode and an answer without a "BEGIN:VCALENDAR" line (a login or
// error page). A failed feed keeps the events it had.
#pragma once

#include "services/gcal_settings.h"
#include "services/ics_parser.h"
#include "services/service_status.h"

#include <qcoro/qcorotask.h>

namespace vexo {

// The parser's statics (parseIcs, _unfold, _emit, _expand, _parseDate, _inferTag, _unescape) are
// GCalService's own through IcsParser.
class GCalService : public IcsParser {
public:
    // The stored feed list. When none is stored yet, an older installation's single address
    // (gcal_ics_url) becomes the feed "Google Calendar", saved, with its cache moved under its id.
    // A damaged list reads as empty and nothing is written.
    static QCoro::Task<QList<GCalCalendar>> calendars();
    static QCoro::Task<> saveCalendars(QList<GCalCalendar> list);
    // Appends a feed (trimmed name, "Calendar" when blank; trimmed address; enabled; default
    // colour) and returns it. The address is not checked here; refresh refuses what it can't fetch.
    static QCoro::Task<GCalCalendar> addCalendar(QString name, QString url);
    // Replaces the feed with the same id; does nothing when there is none. The cache is kept.
    static QCoro::Task<> updateCalendar(GCalCalendar calendar);
    // Removes the feed and its cached events; does nothing when no feed has that id.
    static QCoro::Task<> removeCalendar(QString id);
    // Shows or hides a feed's events; the cache is kept and the feed is still fetched.
    static QCoro::Task<> setEnabled(QString id, bool enabled);
    // When the last refresh started fetching; none before the first.
    static QCoro::Task<std::optional<QDateTime>> lastSync();

    // Fetches every feed in turn and renews the cache for the window from the first day of last
    // month to the first day of the month 15 months ahead. Feeds that fail are counted in the
    // message ("Synced 5 events (1 ok, 1 failed)."); they never make the refresh fail.
    static QCoro::Task<GCalSyncResult> refresh();
    // The cached events of the enabled feeds, in feed order.
    static QCoro::Task<QList<EventItem>> cachedEvents();

    static ServiceStatus &status();

private:
    // The one way in for code that checks the cache and the ids apart from a refresh.
    friend struct GCalServiceProbe;

    // gcal_cache decoded; empty when missing or damaged.
    static QCoro::Task<GCalCache> _cacheMap();
    // A new feed id: the epoch microseconds in base 36, never the same twice in one process.
    static QString _newId();
};

} // namespace vexo
