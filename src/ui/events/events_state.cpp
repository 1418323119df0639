/*
 * Turns stored rows, feed events and other sections' records into one snapshot of a month, and
 * answers the views' questions about it. buildSnapshot joins rows and feed through mergeWindow,
 * then indexes the result by month and by day, and adds what buildOverlay collects under day keys.
 * EventsState holds that snapshot and applies the tag filter only when asked, so changing the
 * filter needs no new load. Its queries give empty results until a snapshot is set. The indexes
 * are positions in the snapshot's `all` list, which must not be reordered once they are made.
 */
#include "ui/events/events_state.h"

#include "core/iso_time.h"
#include "core/records/subscription_cycle.h"

#include <QLocale>
#include <algorithm>

namespace vexo {

// Writes the two words that parseEventsView reads back, so the pair must change together.
QString eventsViewName(EventsView v)
{
    return v == EventsView::calendar ? QStringLiteral("calendar") : QStringLiteral("list");
}

EventsView parseEventsView(const QString &stored)
{
    return stored == QLatin1String("calendar") ? EventsView::calendar : EventsView::list;
}

namespace cal {

namespace {
// Built on first use and shared afterwards. Initialising a function's static is thread-safe, which
// matters because buildOverlay formats times through it and may run off the interface thread.
const QLocale &english()
{
    static const QLocale l(QLocale::English, QLocale::UnitedKingdom);
    return l;
}

QDate firstOf(const QDate &d) { return QDate(d.year(), d.month(), 1); }

// All-day events first, then by start; stable so equal keys keep their order in _all.
bool dayOrder(const EventItem &a, const EventItem &b)
{
    if (a.allDay != b.allDay)
        return a.allDay;
    return a.startAt < b.startAt;
}

} // namespace

QString fmt(const QDateTime &t, const QString &qtPattern) { return english().toString(t, qtPattern); }
QString fmtDate(const QDate &d, const QString &qtPattern) { return english().toString(d, qtPattern); }

// 5 March 2024 gives "2024-03-05". Overlay items are stored and looked up by this text, and the
// zero padding lets keys of four-digit years sort as text in date order.
QString dayKeyOf(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

Swatch eventColor(const EventItem &e)
{
    // A feed colour of 0 counts as none, so such an event falls back to the colour of its tag.
    if (e.external && e.externalColorValue != 0)
        return Swatch::fixed(quint32(e.externalColorValue));
    return eventTagColor(e.tag);
}

QString tagGlyph(EventTag t)
{
    switch (t) {
    case EventTag::flight:
        return QStringLiteral("flight_takeoff");
    case EventTag::hotel:
        return QStringLiteral("hotel");
    case EventTag::investment:
        return QStringLiteral("trending_up");
    case EventTag::general:
        break;
    }
    return QStringLiteral("event");
}

// Title, times and tag come from the feed; id, booked mark, notes and tickets come from the stored
// row, or are blank without one. The row's location wins only if it isn't empty. An item that
// leaves here without an id therefore has no stored row, which pills() relies on.
EventItem mergeExternal(const EventItem &feed, const EventItem *overlay, const QDateTime &now)
{
    // Made from the feed's copy and every field set below: a fresh item would read the clock for
    // its creation time, once for each of thousands of feed events per load.
    EventItem m = feed;
    m.id = overlay ? overlay->id : std::nullopt;
    m.booked = overlay && overlay->booked;
    m.location = overlay && !overlay->location.isEmpty() ? overlay->location : feed.location;
    m.notes = overlay ? overlay->notes : QString();
    m.tickets = overlay ? overlay->tickets : QStringList();
    m.linkedUid = feed.externalId;
    m.external = true;
    m.createdAt = now;
    return m;
}

Merged mergeWindow(const QList<EventItem> &rows, const QList<EventItem> &feed, const QDateTime &now)
{
    Merged out;
    // An overlay row belongs to one occurrence: its feed event's UID and start. Rows come by
    // start, so of two for the same occurrence the last wins.
    QHash<std::pair<QString, qint64>, int> byOccurrence;
    QHash<QString, int> byUid; // the last row of each UID
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].linkedUid.isEmpty()) {
            out.events << rows[i];
        } else {
            byOccurrence.insert({rows[i].linkedUid, rows[i].startAt.toMSecsSinceEpoch()}, i);
            byUid.insert(rows[i].linkedUid, i);
        }
    }
    QHash<QString, int> occurrences; // also: every UID the feed has
    for (const EventItem &f : feed)
        ++occurrences[f.externalId];
    out.gcal.reserve(feed.size());
    for (const EventItem &f : feed) {
        const EventItem *row = nullptr;
        // Most feed events have no row: their UID is looked up before their start is worked out.
        if (const auto u = byUid.constFind(f.externalId); u != byUid.cend()) {
            // Say a row is stored for UID "a" at 10:00. If the feed has "a" once, now at 11:00,
            // the exact lookup misses but the count is 1, so the row still attaches. If "a" occurs
            // at 11:00 and 12:00, neither takes it, as the row could belong to either.
            auto it = byOccurrence.constFind({f.externalId, f.startAt.toMSecsSinceEpoch()});
            if (it != byOccurrence.cend())
                row = &rows[*it];
            // An event that happens once keeps its row when the feed moves it.
            else if (occurrences.value(f.externalId) == 1)
                row = &rows[*u];
        }
        out.gcal << mergeExternal(f, row, now);
    }
    // Orphans in start order, each once.
    QList<int> orphans;
    for (auto it = byUid.cbegin(); it != byUid.cend(); ++it)
        if (!occurrences.contains(it.key()))
            orphans << it.value();
    // The hash yields UIDs in no fixed order. The values are positions in `rows`, which come by
    // start, so sorting the numbers restores start order.
    std::sort(orphans.begin(), orphans.end());
    for (int i : orphans)
        out.events << rows[i];
    return out;
}

// Built from a fresh item, so the feed-only marks, such as the external flag and colour, stay at
// their defaults. linkedUid and startAt are kept because mergeWindow finds the row's occurrence by
// them on the next load.
EventItem toggledCopy(const EventItem &e, const QDateTime &now)
{
    EventItem c;
    c.id = e.id;
    c.title = e.title;
    c.tag = e.tag;
    c.startAt = e.startAt;
    c.endAt = e.endAt;
    c.allDay = e.allDay;
    c.location = e.location;
    c.notes = e.notes;
    c.tickets = e.tickets;
    c.linkedUid = e.linkedUid;
    c.booked = !e.booked;
    c.createdAt = now;
    return c;
}

int gridRows(const QDate &month)
{
    const int d1 = firstOf(month).dayOfWeek();
    // The cells before day 1 (d1 - 1) plus the days, divided by 7 and rounded up by the + 6. A
    // 31-day month starting on Saturday gives (6 + 31 - 1 + 6) / 7 = 6 rows; 28 days from a Monday
    // give 34 / 7 = 4.
    return (d1 + month.daysInMonth() - 1 + 6) / 7;
}

// Row and column count from 0, with column 0 as Monday. For a month starting on Saturday (6), row
// 0 column 5 gives 0 + 5 - 6 + 2 = 1, and column 0 gives -4, an empty cell.
int gridDay(const QDate &month, int row, int col) { return row * 7 + col - firstOf(month).dayOfWeek() + 2; }

QList<QDate> renewalDays(const Subscription &s, const QDate &month)
{
    // The Subscriptions section's own steps, so both show the same days.
    const QDate first = firstOf(month);
    return paymentsBetween(s, first, first.addDays(first.daysInMonth() - 1));
}

QString moodEmoji(int mood)
{
    switch (mood) {
    case 1:
        return QStringLiteral("\U0001F616");
    case 2:
        return QStringLiteral("\U0001F615");
    case 3:
        return QStringLiteral("\U0001F610");
    case 4:
        return QStringLiteral("\U0001F642");
    case 5:
        return QStringLiteral("\U0001F604");
    default:
        return {};
    }
}

Overlay buildOverlay(const QDate &month, const OverlaySources &src, const QDateTime &now, const MoneyText &moneyText)
{
    Overlay out;
    const QDate first = firstOf(month);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    // Drops whatever falls outside the month, so the blocks below may pass any date.
    const auto add = [&](const QDate &d, PortalItem item) {
        if (d < first || d > last)
            return;
        out.portal[dayKeyOf(d)].append(std::move(item));
    };
    const QString hm = QStringLiteral("HH:mm");
    const OverlayTodos &todos = src.rows.todos;
    for (qsizetype i = 0; i < todos.size(); ++i) {
        const QDateTime &due = todos.dueAt(i);
        const QDate day = due.date();
        if (day < first || day > last)
            continue; // its title is read only for a day on show
        add(day, {todos.title(i), QStringLiteral("check_circle_outline"),
                  due < now ? Swatch::palette("err") : Swatch::fixed(0xFF4EA7E7), fmt(due, hm)});
    }
    for (const Reminder &r : src.reminders) {
        // Reminders that belong to a project or are done stay out of the overlay.
        if (r.projectId || r.done)
            continue;
        add(r.remindAt.date(),
            {r.title, QStringLiteral("notifications_none"), Swatch::palette("warn"), fmt(r.remindAt, hm)});
    }
    for (const Subscription &s : src.subscriptions) {
        if (s.status != QLatin1String("Active") || !s.startDate)
            continue;
        QString title = s.name + QStringLiteral(" renews");
        // An empty function means amounts are hidden, and calling it would throw, so the title
        // then ends at "renews".
        if (moneyText)
            title += QStringLiteral(" (") + moneyText(s.price) + QLatin1Char(')');
        for (const QDate &d : renewalDays(s, month))
            add(d, {title, QStringLiteral("autorenew"), Swatch::fixed(0xFFE78B4E), {}});
    }
    for (const OverlayBuild &b : src.rows.builds) {
        // Version 1.2 with build 7 reads "Released v1.2+7"; an empty version shows as "?", and a
        // build number below 1 is left off.
        QString title = QStringLiteral("Released v") + (b.version.isEmpty() ? QStringLiteral("?") : b.version);
        if (b.buildNumber >= 1)
            title += QLatin1Char('+') + QString::number(b.buildNumber);
        add(b.releasedAt.date(), {title, QStringLiteral("rocket_launch"), Swatch::palette("ok"), {}});
    }
    for (const QString &day : src.rows.workoutDays)
        if (const auto d = parseDayKey(day))
            add(*d, {QStringLiteral("Workout"), QStringLiteral("fitness_center"), Swatch::palette("ok"), {}});
    QHash<qint64, QString> habitNames;
    for (const Habit &h : src.habits)
        if (h.id)
            habitNames.insert(*h.id, h.name);
    // Most habit days lie outside the month: compare the text before parsing it.
    const QString lo = dayKeyOf(first), hi = dayKeyOf(last);
    for (const OverlayHabitDay &h : src.rows.habitDays) {
        // Comparing text matches date order only for the padded ten-character form. Text of
        // another length goes on to the parser, and add() still checks the range.
        if (h.day.size() == 10 && (h.day < lo || h.day > hi))
            continue;
        if (const auto d = parseDayKey(h.day))
            add(*d, {habitNames.value(h.habitId, QStringLiteral("Habit")),
                     QStringLiteral("local_fire_department"),
                     Swatch::fixed(0xFFB86ADF),
                     {}});
    }
    for (const JournalEntry &j : src.journal) {
        // A mood outside 1..5 gives empty text and is skipped. Moods are not limited to the month,
        // and a later entry for the same day replaces the earlier one.
        const QString e = moodEmoji(j.mood);
        if (!e.isEmpty())
            out.moods.insert(j.day, e);
    }
    return out;
}

EventsSnapshotPtr buildSnapshot(const QDate &month, const QList<EventItem> &rows, const QList<GCalCalendar> &calendars,
                                const QList<EventItem> &feed, const OverlaySources &overlay, const QDateTime &now,
                                const MoneyText &moneyText)
{
    auto s = std::make_shared<EventsSnapshot>();
    s->month = firstOf(month);
    s->loadedAt = now;
    Merged m = mergeWindow(rows, feed, now);
    s->events = std::move(m.events);
    s->gcal = std::move(m.gcal);
    s->calendars = calendars;
    s->all = s->events + s->gcal;
    const QDate first = s->month;
    const int n = first.daysInMonth();
    const QDate last = first.addDays(n - 1);
    const QDateTime from(first, QTime(0, 0));
    // The upper bound is the next month's first midnight and is exclusive: an event starting then
    // is left out, while one ending exactly at `from` still counts.
    const QDateTime to(first.addMonths(1), QTime(0, 0));
    s->days.resize(n);
    for (int i = 0; i < s->all.size(); ++i) {
        const EventItem &e = s->all[i];
        const QDateTime end = e.endAt ? *e.endAt : e.startAt;
        if (e.startAt < to && !(end < from))
            s->monthOrder << i;
        // Clips the event to the month before walking its days. In February, an event from 30
        // January to 2 February runs from the 1st to the 2nd and lands in days[0] and days[1]. One
        // that lies wholly outside gets a start after its end, and the loop does not run.
        const QDate a = std::max(e.startAt.date(), first);
        const QDate b = std::min(end.date(), last);
        for (QDate d = a; d <= b; d = d.addDays(1))
            s->days[d.day() - 1] << i;
    }
    const auto &all = s->all;
    // Stable, so of two events with the same start the one earlier in `all` stays first, which
    // puts local events before feed events.
    std::stable_sort(s->monthOrder.begin(), s->monthOrder.end(),
                     [&](int a, int b) { return all[a].startAt < all[b].startAt; });
    for (QList<int> &day : s->days)
        std::stable_sort(day.begin(), day.end(), [&](int a, int b) { return dayOrder(all[a], all[b]); });
    s->overlay = buildOverlay(first, overlay, now, moneyText);
    return s;
}

// An invalid date leaves the month null rather than building one from its parts.
EventsState::EventsState(const QDate &today) : month(today.isValid() ? firstOf(today) : QDate()) {}

QList<EventItem> EventsState::all() const
{
    QList<EventItem> out;
    if (!snap)
        return out;
    for (const EventItem &e : snap->all)
        if (passes(e))
            out << e;
    return out;
}

QList<EventItem> EventsState::monthEvents() const
{
    QList<EventItem> out;
    if (!snap)
        return out;
    for (int i : snap->monthOrder)
        if (passes(snap->all[i]))
            out << snap->all[i];
    return out;
}

// The pointers lead into the snapshot's own list, so they hold only while that snapshot is alive.
// Use forDay for copies that outlast it.
QList<const EventItem *> EventsState::forDayRefs(const QDate &day) const
{
    QList<const EventItem *> out;
    if (!snap)
        return out;
    // Compares with the snapshot's month, not the one on show: after shiftMonth the old snapshot
    // stays until the next load arrives.
    if (firstOf(day) == snap->month) {
        for (int i : snap->days[day.day() - 1])
            if (passes(snap->all[i]))
                out << &snap->all[i];
        return out;
    }
    // A day outside the indexed month: filter the whole list.
    for (const EventItem &e : snap->all)
        if (passes(e) && e.coversDay(QDateTime(day, QTime(0, 0))))
            out << &e;
    std::stable_sort(out.begin(), out.end(), [](const EventItem *a, const EventItem *b) { return dayOrder(*a, *b); });
    return out;
}

QList<EventItem> EventsState::forDay(const QDate &day) const
{
    QList<EventItem> out;
    for (const EventItem *e : forDayRefs(day))
        out << *e;
    return out;
}

QDateTime EventsState::defaultDay(const QDateTime &now) const
{
    if (firstOf(now.date()) == month)
        return now;
    // Another month is on show, so a new event starts from its first day at 09:00.
    return QDateTime(month, QTime(9, 0));
}

Pills EventsState::pills() const
{
    Pills p;
    if (!snap)
        return p;
    // Counted in place: a month of feed occurrences is not copied to be counted.
    for (int i : snap->monthOrder) {
        const EventItem &e = snap->all[i];
        if (!passes(e))
            continue;
        // A feed event without a stored row is not the user's own. Once a row gives it an id, it
        // counts in both numbers.
        if (e.external && !e.id)
            continue;
        ++p.own;
        if (e.booked)
            ++p.booked;
    }
    return p;
}

const QList<PortalItem> &EventsState::portalFor(const QDate &day) const
{
    // The method returns a reference, so the empty answer needs a list that outlives the call.
    static const QList<PortalItem> none;
    if (!snap)
        return none;
    const auto it = snap->overlay.portal.constFind(dayKeyOf(day));
    return it == snap->overlay.portal.cend() ? none : *it;
}

QString EventsState::moodFor(const QDate &day) const
{
    return snap ? snap->overlay.moods.value(dayKeyOf(day)) : QString();
}

QList<ListGroup> listGroups(const QList<EventItem> &monthEvents, const QDate &month)
{
    QList<ListGroup> out;
    const QDate first = firstOf(month);
    // Maps a day to its position in `out`. Positions stay right while the list grows, but not
    // after the sort below, so the map is not used past it.
    QMap<QDate, int> at;
    for (const EventItem &e : monthEvents) {
        // In a March list, an event that began on 27 February is grouped under 1 March.
        const QDate d = std::max(e.startAt.date(), first);
        auto it = at.find(d);
        if (it == at.end()) {
            it = at.insert(d, int(out.size()));
            out.append({d, {}});
        }
        out[*it].events << e;
    }
    std::stable_sort(out.begin(), out.end(), [](const ListGroup &a, const ListGroup &b) { return a.day < b.day; });
    return out;
}

QString listWhen(const EventItem &e)
{
    QString s = e.allDay ? QStringLiteral("All day") : fmt(e.startAt, QStringLiteral("HH:mm"));
    // A timed event from 09:30 that runs until 4 March reads "09:30 → 4 Mar".
    if (e.multiDay() && e.endAt)
        s += QStringLiteral(" → ") + fmt(*e.endAt, QStringLiteral("d MMM"));
    return s;
}

} // namespace cal
} // namespace vexo
