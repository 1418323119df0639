// The calendar section's state without widgets: the loaded window merged with the feeds, the
// Everything overlay of other sections, the selections the views draw from, and the texts and
// rules they share. Everything here is pure so that it can run off the interface thread and be
// tested headless.
#pragma once

#include "core/ops/calendar_ops.h"
#include "core/records/events.h"
#include "core/records/finance.h"
#include "core/records/reminders.h"
#include "core/records/swatch.h"
#include "core/records/tracking.h"
#include "services/gcal_settings.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <array>
#include <functional>
#include <memory>

namespace vexo {

enum class EventsView { list, calendar };
QString eventsViewName(EventsView v);
EventsView parseEventsView(const QString &stored); // "calendar" → calendar, else list

// One dated item of another section in the overlay.
struct PortalItem {
    QString title;
    QString icon; // glyph name
    Swatch color;
    QString time; // "HH:mm" or empty
};

namespace cal {

// English names whatever the locale: "EEE d MMM yyyy" style patterns of the views.
QString fmt(const QDateTime &t, const QString &qtPattern);
QString fmtDate(const QDate &d, const QString &qtPattern);
QString dayKeyOf(const QDate &d); // year as a plain number, "-", MM, "-", dd

// Colour and glyph of an event.
Swatch eventColor(const EventItem &e);
QString tagGlyph(EventTag t);

// Overlay rows and feed events joined field by field; `overlay` may be null.
EventItem mergeExternal(const EventItem &feed, const EventItem *overlay, const QDateTime &now);

struct Merged {
    QList<EventItem> events; // local events, then orphan overlay rows
    QList<EventItem> gcal;   // feed events, merged
};
// Splits the window's rows into local events and overlay rows and merges the feed events with
// them. A row belongs to one occurrence, its linkedUid and start (the last in start order winning),
// so a moved instance and its series are marked apart; an event that occurs once takes its UID's
// last row even when the feed has moved it. Rows whose UID the feed no longer has are orphans.
Merged mergeWindow(const QList<EventItem> &rows, const QList<EventItem> &feed, const QDateTime &now);

// The copy _toggleBooked saves: stored fields of `e` with the booked mark flipped.
EventItem toggledCopy(const EventItem &e, const QDateTime &now);

// Month grid: Monday-first rows of the month and the day shown in row i, column j (outside 1..n
// when the cell is empty).
int gridRows(const QDate &month);
int gridDay(const QDate &month, int row, int col);

// Renewal days of one subscription inside the month (first day of the month given).
QList<QDate> renewalDays(const Subscription &s, const QDate &month);

// Everything the overlay reads, gathered by the loader.
struct OverlaySources {
    CalendarOverlayRows rows;
    QList<Reminder> reminders; // every reminder, by time
    QList<Subscription> subscriptions;
    QList<Habit> habits;
    QList<JournalEntry> journal;
};
using MoneyText = std::function<QString(double)>;
struct Overlay {
    QHash<QString, QList<PortalItem>> portal; // day key → items in the order added
    QHash<QString, QString> moods;            // day key → emoji
};
// `moneyText` is null when amounts are hidden.
Overlay buildOverlay(const QDate &month, const OverlaySources &src, const QDateTime &now, const MoneyText &moneyText);
QString moodEmoji(int mood); // empty outside 1..5

// Header pills: own events booked and to book; none when the month has no own event.
struct Pills {
    int own = 0;
    int booked = 0;
    int toBook() const { return own - booked; }
};

// One load's result, shared read-only between the loader and the views.
struct EventsSnapshot {
    QDate month; // first day of the shown month
    QList<EventItem> events;
    QList<EventItem> gcal;
    QList<GCalCalendar> calendars;
    QList<EventItem> all;   // events then gcal
    QList<int> monthOrder;  // indexes into `all` of the events touching the month, by start
    QList<QList<int>> days; // per day of the month (0 = day 1): indexes in _forDay order
    Overlay overlay;
    QDateTime loadedAt;
};
using EventsSnapshotPtr = std::shared_ptr<const EventsSnapshot>;

// Builds the snapshot from what the loader read (the heavy part, run off the interface thread).
EventsSnapshotPtr buildSnapshot(const QDate &month, const QList<EventItem> &rows, const QList<GCalCalendar> &calendars,
                                const QList<EventItem> &feed, const OverlaySources &overlay, const QDateTime &now,
                                const MoneyText &moneyText);

// The section's state: the last snapshot and the user's choices of this opening.
class EventsState {
public:
    QDate month; // first day of the shown month
    EventsView view = EventsView::list;
    QSet<EventTag> tagFilter; // empty: every tag
    bool showPortal = true;
    bool syncing = false;
    EventsSnapshotPtr snap;

    explicit EventsState(const QDate &today = {});
    bool passes(const EventItem &e) const { return tagFilter.isEmpty() || tagFilter.contains(e.tag); }
    QList<EventItem> all() const;         // _events then _gcal, through the tag filter
    QList<EventItem> monthEvents() const; // touching the shown month, by start
    QList<EventItem> forDay(const QDate &day) const;
    QList<const EventItem *> forDayRefs(const QDate &day) const;
    QDateTime defaultDay(const QDateTime &now) const;
    Pills pills() const;
    const QList<PortalItem> &portalFor(const QDate &day) const;
    QString moodFor(const QDate &day) const;
    void shiftMonth(int delta) { month = month.addMonths(delta); }
};

// Groups of the list view: the local date of the start, an event from before the month under
// its first day.
struct ListGroup {
    QDate day;
    QList<EventItem> events;
};
QList<ListGroup> listGroups(const QList<EventItem> &monthEvents, const QDate &month);

// Second line of a list row: "All day" or "HH:mm", and " → d MMM" for a multi-day event.
QString listWhen(const EventItem &e);

} // namespace cal
} // namespace vexo
