/*
 * Checks the calendar section's logic without a screen or a store: merging stored rows with feed
 * events, the month grid, the header counts, the events of a day and the overlay of other
 * sections' data. Small builders make plain local rows, feed events and rows tied to a feed event
 * by its UID. Tests of the state pass them through buildSnapshot() and query the resulting
 * EventsState, while the merge, grid and overlay tests call their functions directly. Each test
 * builds its own input, and the current time is passed in, so neither the order of the tests nor
 * the day they run on matters.
 */
#include "ui/events/events_state.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::cal;

namespace {

QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The id defaults to 1, so a test with several rows has to pass a different one for each.
EventItem local(const QString &title, const QDateTime &start, std::optional<qint64> id = 1, bool booked = false)
{
    EventItem e;
    e.id = id;
    e.title = title;
    e.startAt = start;
    e.booked = booked;
    return e;
}

// Has no id, because an id comes only from a stored row. The UID goes into both externalId and
// linkedUid, and the location differs from the one in overlayRow(), so a test can tell which side
// a merged value came from.
EventItem feedEvent(const QString &uid, const QString &title, const QDateTime &start)
{
    EventItem e;
    e.id = std::nullopt;
    e.title = title;
    e.startAt = start;
    e.endAt = start.addSecs(3600);
    e.external = true;
    e.externalId = uid;
    e.linkedUid = uid;
    e.externalSource = QStringLiteral("Work");
    e.externalColorValue = 0xFF112233;
    e.location = QStringLiteral("Feed room");
    return e;
}

// A stored row that belongs to the feed event with this UID. Its title is stale on purpose: a
// merge that took the title from the row would show "old copy".
EventItem overlayRow(qint64 id, const QString &uid, const QDateTime &start)
{
    EventItem e = local(QStringLiteral("old copy"), start, id, true);
    e.linkedUid = uid;
    e.notes = QStringLiteral("seat 4A");
    e.tickets = {QStringLiteral("https://t.example/1")};
    e.location = QStringLiteral("Gate 9");
    return e;
}

// The current time is noon on 15 March 2026 whichever month is asked for. The tag filter is not
// part of the snapshot; a test sets it on the returned state.
EventsState stateOf(const QDate &month, const QList<EventItem> &rows, const QList<EventItem> &feed,
                    const OverlaySources &src = {})
{
    EventsState s(month);
    s.snap = buildSnapshot(month, rows, {}, feed, src, at(2026, 3, 15, 12), {});
    return s;
}

} // namespace

TEST(EventsMerge, OverlayRowAddsItsInformationButTheFeedKeepsTitleAndTimes)
{
    const EventItem f = feedEvent(QStringLiteral("u1"), QStringLiteral("Standup"), at(2026, 3, 10, 9));
    // The row is dated 3 March and the event 10 March, yet they are joined: when the UID occurs
    // once in the feed, the row need not have the same start. The id, booked mark, notes, tickets
    // and location come from the row.
    const Merged m = mergeWindow({overlayRow(7, QStringLiteral("u1"), at(2026, 3, 3, 8))}, {f}, at(2026, 3, 1));
    ASSERT_EQ(m.gcal.size(), 1);
    ASSERT_TRUE(m.events.isEmpty());
    const EventItem &e = m.gcal[0];
    EXPECT_EQ(e.id, 7);
    EXPECT_TRUE(e.booked);
    EXPECT_EQ(e.title, QStringLiteral("Standup"));
    EXPECT_EQ(e.startAt, at(2026, 3, 10, 9));
    EXPECT_EQ(e.notes, QStringLiteral("seat 4A"));
    EXPECT_EQ(e.tickets, QStringList{QStringLiteral("https://t.example/1")});
    EXPECT_EQ(e.location, QStringLiteral("Gate 9"));
    EXPECT_EQ(e.linkedUid, QStringLiteral("u1"));
    EXPECT_TRUE(e.external);
    EXPECT_EQ(e.externalColorValue, 0xFF112233);

    // Without a row: no id, not booked, the feed's location.
    const Merged bare = mergeWindow({}, {f}, at(2026, 3, 1));
    EXPECT_FALSE(bare.gcal[0].id.has_value());
    EXPECT_FALSE(bare.gcal[0].booked);
    EXPECT_EQ(bare.gcal[0].location, QStringLiteral("Feed room"));
}

TEST(EventsMerge, LaterOfTwoRowsWinsTheOtherIsHiddenAndOrphansShowAsLocal)
{
    const EventItem f = feedEvent(QStringLiteral("u1"), QStringLiteral("Standup"), at(2026, 3, 10, 9));
    EventItem early = overlayRow(1, QStringLiteral("u1"), at(2026, 3, 2));
    early.notes = QStringLiteral("early");
    // Both rows carry u1 and neither starts when the feed event does. The one of 20 March supplies
    // the id and notes, and the one of 2 March appears in neither list.
    EventItem late = overlayRow(2, QStringLiteral("u1"), at(2026, 3, 20));
    late.notes = QStringLiteral("late");
    // The feed has no event with this UID, so the row is shown as a local event under its own
    // title. It keeps its linkedUid, which still tells it apart from an event that never had a
    // feed.
    EventItem orphan = overlayRow(3, QStringLiteral("gone"), at(2026, 3, 5, 10));
    orphan.title = QStringLiteral("Old flight");
    const EventItem mine = local(QStringLiteral("Dentist"), at(2026, 3, 4), 4);
    const Merged m = mergeWindow({early, mine, orphan, late}, {f}, at(2026, 3, 1));
    ASSERT_EQ(m.gcal.size(), 1);
    EXPECT_EQ(m.gcal[0].id, 2);
    EXPECT_EQ(m.gcal[0].notes, QStringLiteral("late"));
    ASSERT_EQ(m.events.size(), 2); // the local event, then the orphan; the earlier row is not shown
    EXPECT_EQ(m.events[0].id, 4);
    EXPECT_EQ(m.events[1].id, 3);
    EXPECT_EQ(m.events[1].title, QStringLiteral("Old flight"));
    EXPECT_FALSE(m.events[1].external);
    EXPECT_EQ(m.events[1].linkedUid, QStringLiteral("gone"));
}

TEST(EventsMerge, ABookedMarkBelongsToOneOccurrence)
{
    // A weekly series and its moved instance share their UID.
    const QList<EventItem> feed{feedEvent(QStringLiteral("s"), QStringLiteral("Standup"), at(2026, 3, 2, 9)),
                                feedEvent(QStringLiteral("s"), QStringLiteral("Standup"), at(2026, 3, 9, 9)),
                                feedEvent(QStringLiteral("s"), QStringLiteral("Standup (moved)"), at(2026, 3, 17, 14)),
                                feedEvent(QStringLiteral("s"), QStringLiteral("Standup"), at(2026, 3, 23, 9))};
    // With a repeated UID the start decides. Row 5 has the start of the second occurrence, 9 March
    // at 09:00, and marks that one alone. Row 6 has the slot the moved instance left, 16 March at
    // 09:00, which no feed event has now, so it is attached to nothing.
    const Merged m = mergeWindow(
        {overlayRow(5, QStringLiteral("s"), at(2026, 3, 9, 9)), overlayRow(6, QStringLiteral("s"), at(2026, 3, 16, 9))},
        feed, at(2026, 3, 1));
    ASSERT_EQ(m.gcal.size(), 4);
    QList<bool> booked;
    for (const EventItem &e : m.gcal)
        booked << e.booked;
    // The flags are compared by position, so this also requires the merge to keep the feed's
    // order.
    EXPECT_EQ(booked, (QList<bool>{false, true, false, false}));
    EXPECT_EQ(m.gcal[1].id, 5);
    EXPECT_FALSE(m.gcal[2].id.has_value()); // the moved instance is not the 16th's row
    EXPECT_TRUE(m.events.isEmpty());        // a row of a UID the feed still has is no orphan
}

TEST(EventsGrid, MondayFirstRowsAndCells)
{
    // March 2026 begins on a Sunday: six rows, the first holding day 1 alone in the last column.
    const QDate march(2026, 3, 1);
    // Six empty cells and 31 days make 37, which needs six rows of seven.
    EXPECT_EQ(gridRows(march), 6);
    for (int j = 0; j < 6; ++j)
        EXPECT_LT(gridDay(march, 0, j), 1);
    EXPECT_EQ(gridDay(march, 0, 6), 1);
    // Row 5, column 1 is cell 36 counting from 0. Day 1 sits in cell 6, so this is day 36 - 6 + 1
    // = 31.
    EXPECT_EQ(gridDay(march, 5, 1), 31);
    EXPECT_GT(gridDay(march, 5, 2), 31);
    // February 2027 begins on a Monday: exactly four full rows.
    const QDate feb(2027, 2, 1);
    EXPECT_EQ(gridRows(feb), 4);
    EXPECT_EQ(gridDay(feb, 0, 0), 1);
    EXPECT_EQ(gridDay(feb, 3, 6), 28);
    // June 2026 also begins on a Monday, but its 30 days run two past four full rows.
    EXPECT_EQ(gridRows(QDate(2026, 6, 1)), 5);
}

// An event counts as own when a stored row stands behind it. A feed event alone adds nothing to
// either number; with its row the two merge into one event, so the last case gives 1 and not 2.
TEST(EventsHeader, PillsCountOwnEventsOnly)
{
    const QDate march(2026, 3, 1);
    struct Case {
        const char *name;
        QList<EventItem> rows;
        QList<EventItem> feed;
        int own, booked;
    };
    const QList<Case> cases{
        {"three own, none booked",
         {local("a", at(2026, 3, 2), 1), local("b", at(2026, 3, 3), 2), local("c", at(2026, 3, 4), 3)},
         {},
         3,
         0},
        {"three own, all booked",
         {local("a", at(2026, 3, 2), 1, true), local("b", at(2026, 3, 3), 2, true),
          local("c", at(2026, 3, 4), 3, true)},
         {},
         3,
         3},
        {"feed events without rows",
         {},
         {feedEvent("x", "X", at(2026, 3, 5)), feedEvent("y", "Y", at(2026, 3, 6))},
         0,
         0},
        {"feed event with its row", {overlayRow(9, "x", at(2026, 3, 5))}, {feedEvent("x", "X", at(2026, 3, 5))}, 1, 1},
    };
    for (const Case &c : cases) {
        const Pills p = stateOf(march, c.rows, c.feed).pills();
        EXPECT_EQ(p.own, c.own) << c.name;
        EXPECT_EQ(p.booked, c.booked) << c.name;
    }
}

TEST(EventsDays, AllDayFeedEventEndsTheDayBeforeTheFeedEnd)
{
    // The feed service stores a 10–12 May all-day event with its end on 11 May.
    EventItem f = feedEvent(QStringLiteral("trip"), QStringLiteral("Trip"), at(2026, 5, 10));
    f.allDay = true;
    f.endAt = at(2026, 5, 11);
    const EventsState s = stateOf(QDate(2026, 5, 1), {}, {f});
    // The stored end is already the last day, so it is shown as it is. Taking off another day here
    // or in forDay() would lose the 11th.
    EXPECT_EQ(listWhen(s.monthEvents().value(0)), QStringLiteral("All day → 11 May"));
    EXPECT_EQ(s.forDay(QDate(2026, 5, 10)).size(), 1);
    EXPECT_EQ(s.forDay(QDate(2026, 5, 11)).size(), 1);
    EXPECT_TRUE(s.forDay(QDate(2026, 5, 12)).isEmpty());
}

TEST(EventsDays, MonthEventsFilterAndDayOrder)
{
    EventItem trip = local(QStringLiteral("Trip"), at(2026, 3, 28, 8), 1);
    // Runs over the month end, so it belongs to both March and April.
    trip.endAt = at(2026, 4, 2, 8);
    trip.tag = EventTag::flight;
    EventItem allDay = local(QStringLiteral("Holiday"), at(2026, 3, 29, 10), 2);
    allDay.allDay = true;
    const EventItem early = local(QStringLiteral("Run"), at(2026, 3, 29, 6), 3);
    const QList<EventItem> rows{trip, early, allDay};
    EXPECT_EQ(stateOf(QDate(2026, 3, 1), rows, {}).monthEvents().size(), 3);
    const EventsState april = stateOf(QDate(2026, 4, 1), rows, {});
    ASSERT_EQ(april.monthEvents().size(), 1);
    // The trip began on 28 March, outside the month shown, so its group is moved up to the first
    // day of April.
    EXPECT_EQ(listGroups(april.monthEvents(), QDate(2026, 4, 1)).value(0).day, QDate(2026, 4, 1));

    EventsState march = stateOf(QDate(2026, 3, 1), rows, {});
    QStringList order;
    for (const EventItem &e : march.forDay(QDate(2026, 3, 29)))
        order << e.title;
    // Holiday has the latest start of the three, 10:00 on the 29th, and leads only because it is
    // all-day. Trip precedes Run because whole dates are compared: 28 March 08:00 is before 29
    // March 06:00, though its hour is later.
    EXPECT_EQ(order, (QStringList{"Holiday", "Trip", "Run"})); // all-day first, then by start
    // Set on the finished state without a new snapshot: the month list, the day list and the
    // header counts all apply the filter when they are asked. An empty filter lets every tag
    // through, as the checks above rely on.
    march.tagFilter = {EventTag::flight};
    EXPECT_EQ(march.monthEvents().size(), 1);
    EXPECT_EQ(march.forDay(QDate(2026, 3, 29)).size(), 1);
    EXPECT_EQ(march.pills().own, 1);
}

TEST(EventsDays, DefaultDayIsNowInTheCurrentMonthElseTheFirstAtNine)
{
    // Given a day in mid-month on purpose: after the shift the answer is 1 April and not 15 April.
    EventsState s(QDate(2026, 3, 15));
    const QDateTime now = at(2026, 3, 15, 14, 5);
    EXPECT_EQ(s.defaultDay(now), now);
    s.shiftMonth(1);
    EXPECT_EQ(s.defaultDay(now), at(2026, 4, 1, 9));
}

TEST(EventsOverlay, RenewalDaysStepAsTheSubscriptionsSectionDoes)
{
    Subscription monthly;
    monthly.startDate = at(2026, 1, 31);
    EXPECT_EQ(renewalDays(monthly, QDate(2026, 1, 1)), QList<QDate>{QDate(2026, 1, 31)});
    EXPECT_EQ(renewalDays(monthly, QDate(2026, 2, 1)), QList<QDate>{QDate(2026, 2, 28)});
    // Each payment is stepped from the one before, not from the start date. 31 January is cut to
    // 28 February, and the 28th then stays: March gives the 28th although it has a 31st.
    EXPECT_EQ(renewalDays(monthly, QDate(2026, 3, 1)), QList<QDate>{QDate(2026, 3, 28)});
    EXPECT_EQ(renewalDays(monthly, QDate(2026, 4, 1)), QList<QDate>{QDate(2026, 4, 28)});

    Subscription yearly;
    yearly.cycle = QStringLiteral("Yearly");
    yearly.startDate = at(2019, 6, 15);
    // The start lies seven years back, so the steps have to be followed up to the month asked for.
    EXPECT_EQ(renewalDays(yearly, QDate(2026, 6, 1)), QList<QDate>{QDate(2026, 6, 15)});
    EXPECT_TRUE(renewalDays(yearly, QDate(2026, 7, 1)).isEmpty());

    Subscription ending;
    ending.startDate = at(2026, 1, 8);
    ending.willNotRenew = true;
    ending.endDate = at(2026, 5, 10);
    // The end date, 10 May, limits the payments: 8 May is still before it, 8 June is not. With the
    // start moved to the 12th, even May's payment falls after the end.
    EXPECT_EQ(renewalDays(ending, QDate(2026, 5, 1)), QList<QDate>{QDate(2026, 5, 8)});
    EXPECT_TRUE(renewalDays(ending, QDate(2026, 6, 1)).isEmpty());
    ending.startDate = at(2026, 1, 12);
    EXPECT_TRUE(renewalDays(ending, QDate(2026, 5, 1)).isEmpty());

    // Month ends, leap days and every cycle: the overlay's days of two years are the successive
    // next payments the Subscriptions section shows.
    for (const char *cycle : {"Monthly", "Quarterly", "Yearly"})
        for (const QDate start : {QDate(2025, 11, 30), QDate(2024, 2, 29), QDate(2025, 8, 31), QDate(2026, 1, 15)}) {
            Subscription s;
            s.cycle = QString::fromLatin1(cycle);
            s.startDate = QDateTime(start, QTime(0, 0));
            QList<QDate> overlay, section;
            // Asks for 24 months one at a time, January 2026 to December 2027, so a payment that
            // is missed or given in two months makes the lists differ.
            for (QDate month(2026, 1, 1); month < QDate(2028, 1, 1); month = month.addMonths(1))
                overlay << renewalDays(s, month);
            // nextPaymentOn() can return the very day it is given, so the search goes on from the
            // day after; without the added day it would find the same payment for ever.
            for (auto next = s.nextPaymentOn(QDate(2026, 1, 1)); next && *next < QDate(2028, 1, 1);
                 next = s.nextPaymentOn(next->addDays(1)))
                section << *next;
            EXPECT_EQ(overlay, section) << cycle << " from " << start.toString(Qt::ISODate).toStdString();
            // Two empty lists would also be equal, so this makes sure something was compared.
            EXPECT_FALSE(overlay.isEmpty());
        }
    Subscription quarterly;
    quarterly.cycle = QStringLiteral("Quarterly");
    quarterly.startDate = at(2025, 11, 30);
    // From 30 November three months lead to 28 February, and the next step to 28 May; June lies
    // between payments and stays empty.
    EXPECT_EQ(renewalDays(quarterly, QDate(2026, 2, 1)), QList<QDate>{QDate(2026, 2, 28)});
    EXPECT_EQ(renewalDays(quarterly, QDate(2026, 5, 1)), QList<QDate>{QDate(2026, 5, 28)});
    EXPECT_TRUE(renewalDays(quarterly, QDate(2026, 6, 1)).isEmpty());
}

TEST(EventsOverlay, SourcesTitlesColoursAndTimes)
{
    const QDate march(2026, 3, 1);
    const QDateTime now = at(2026, 3, 15, 12);
    OverlaySources src;
    src.rows.todos = {{QStringLiteral("Call bank"), at(2026, 3, 14, 14)},
                      {QStringLiteral("Pay rent"), at(2026, 3, 16, 9)}};
    Reminder general;
    general.title = QStringLiteral("Stretch");
    general.remindAt = at(2026, 3, 14, 8, 30);
    // Neither this project reminder nor the done one below may appear; "Stretch" is expected once.
    Reminder project = general;
    project.projectId = 3;
    Reminder done = general;
    done.done = true;
    src.reminders = {general, project, done};
    Subscription gym;
    gym.name = QStringLiteral("Gym");
    gym.price = 30;
    gym.startDate = at(2026, 1, 14);
    // A copy of Gym with the same renewal day, so a second "Gym renews" would show that paused
    // subscriptions are not left out.
    Subscription paused = gym;
    paused.status = QStringLiteral("Paused");
    src.subscriptions = {gym, paused};
    // An empty version is shown as "?" and a build number of 0 is left off, giving "v?"; the
    // second entry gives "v1.2+7".
    src.rows.builds = {{QString(), 0, at(2026, 3, 14, 10)}, {QStringLiteral("1.2"), 7, at(2026, 3, 14, 11)}};
    // Text that is not a date has to be dropped without disturbing the valid day beside it.
    src.rows.workoutDays = {QStringLiteral("2026-03-14"), QStringLiteral("not a day")};
    // Id 5 is named by the habit list below. Id 99 is not in it and falls back to the title
    // "Habit". The mark from 2025 is outside the month.
    src.rows.habitDays = {{5, QStringLiteral("2026-03-14")}, {99, QStringLiteral("2026-03-14")}, {5, "2025-03-14"}};
    src.habits = {Habit(QStringLiteral("Read"), 5)};
    JournalEntry happy(QStringLiteral("2026-03-14"));
    happy.mood = 5;
    // Has an entry but no mood, so its day must be missing from the moods rather than hold an
    // empty text.
    JournalEntry none(QStringLiteral("2026-03-13"));
    src.journal = {happy, none};

    // The last argument formats prices. With none given, the renewal is titled without an amount;
    // the call further down passes one and gets "(€30)".
    const Overlay hidden = buildOverlay(march, src, now, {});
    const QList<PortalItem> day = hidden.portal.value(QStringLiteral("2026-03-14"));
    QStringList titles;
    for (const PortalItem &p : day)
        titles << p.title;
    EXPECT_EQ(titles, (QStringList{"Call bank", "Stretch", "Gym renews", "Released v?", "Released v1.2+7", "Workout",
                                   "Read", "Habit"}));
    EXPECT_EQ(day[0].time, QStringLiteral("14:00"));
    EXPECT_EQ(day[0].color, Swatch::palette("err"));
    EXPECT_EQ(day[1].time, QStringLiteral("08:30"));
    EXPECT_EQ(hidden.portal.value(QStringLiteral("2026-03-16")).value(0).color, Swatch::fixed(0xFF4EA7E7));
    EXPECT_EQ(hidden.moods.value(QStringLiteral("2026-03-14")), QStringLiteral("\U0001F604"));
    EXPECT_FALSE(hidden.moods.contains(QStringLiteral("2026-03-13")));

    const Overlay shown = buildOverlay(march, src, now, [](double v) { return QStringLiteral("€%1").arg(v); });
    EXPECT_EQ(shown.portal.value(QStringLiteral("2026-03-14")).value(2).title, QStringLiteral("Gym renews (€30)"));
}
