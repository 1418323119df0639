// Pictures of the calendar section for a person to look at: written only when VEXO_SHOTS_DIR names
// a folder, otherwise the test is skipped.
#include "core/ops/event_ops.h"
#include "core/settings/events_settings.h"
#include "services/gcal_service.h"
#include "ui/events/day_panel.h"
#include "ui/events/event_dialog.h"
#include "ui/events/events_screen.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vexo;

namespace {
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
} // namespace

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class EventsShots : public test::ShotsTest {};

// The data is seeded once, before the palette loop, so the dark and the light pictures show the
// same month. A pass changes none of it: the panel and both dialogs are closed with reject().
TEST_F(EventsShots, ListGridDayPanelAndDialogInBothPalettes)
{
    // Has to come before the screen is built. The screen is never told which month to show, so the
    // March rows below appear only because it opens on the month of this clock.
    fixClock(at(2026, 3, 15, 12));
    // Each save blocks until the store has finished, so the rows are there, in this order, before
    // any screen reads them.
    const auto save = [&](const QString &title, const QDateTime &start, EventTag tag, bool booked,
                          std::optional<QDateTime> end = std::nullopt, QStringList tickets = {},
                          QString location = {}) {
        EventItem e;
        e.title = title;
        e.startAt = start;
        e.endAt = end;
        e.tag = tag;
        e.booked = booked;
        e.tickets = tickets;
        e.location = location;
        blockOn(ops::saveEvent(store(), e));
    };
    save(QStringLiteral("Flight to Lisbon TP1234 — window seat, very long title to elide"), at(2026, 3, 15, 7, 40),
         EventTag::flight, true, at(2026, 3, 18, 7, 40), {QStringLiteral("https://x.example/t")},
         QStringLiteral("Terminal 2, gate B14"));
    save(QStringLiteral("Hotel Alfama"), at(2026, 3, 15, 15), EventTag::hotel, false, at(2026, 3, 18, 11));
    save(QStringLiteral("ETF rebalance"), at(2026, 3, 4, 10), EventTag::investment, false);
    save(QStringLiteral("Dentist"), at(2026, 3, 9, 8, 30), EventTag::general, true);
    // Fills one day with six events from 09:00 to 14:00; i % 2 marks parts 2, 4 and 6 as booked.
    for (int i = 0; i < 6; ++i)
        save(QStringLiteral("Workshop part %1").arg(i + 1), at(2026, 3, 24, 9 + i), EventTag::general, i % 2);
    EventItem standup;
    standup.title = QStringLiteral("Team standup");
    standup.startAt = at(2026, 3, 17, 9, 30);
    standup.endAt = at(2026, 3, 17, 9, 45);
    standup.externalId = QStringLiteral("standup");
    // The copy starts as the standup, so each field that must differ is set again. The externalId
    // matters most: feed events are matched to stored rows by it.
    EventItem offsite = standup;
    offsite.title = QStringLiteral("Company offsite");
    offsite.allDay = true;
    offsite.startAt = at(2026, 3, 26);
    offsite.endAt = at(2026, 3, 27);
    offsite.externalId = QStringLiteral("offsite");
    // The cache entry is keyed by the calendar's id, so the calendar has to be added before the
    // cache text can be written.
    const GCalCalendar c = blockOn(GCalService::addCalendar(QStringLiteral("Work"), QStringLiteral("https://x/")));
    test::storeText(kGCalCache, encodeGCalCache({{c.id, gcalEntryText({standup, offsite})}}));
    store().runBlocking([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO todos (title, dueAt) VALUES ('Send invoice', '2026-03-15T14:00:00.000')"));
        s.exec(QStringLiteral("INSERT INTO todos (title, dueAt) VALUES ('Renew passport', '2026-03-20T10:00:00.000')"));
        s.exec(QStringLiteral("INSERT INTO workout_log (day) VALUES ('2026-03-15')"));
        s.exec(QStringLiteral("INSERT INTO habits (id, name) VALUES (1, 'Read 20 pages')"));
        s.exec(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (1, '2026-03-15')"));
        s.exec(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (1, '2026-03-16')"));
        s.exec(QStringLiteral("INSERT INTO journal (day, mood, text) VALUES ('2026-03-15', 4, 'ok')"));
    });

    for (bool light : {false, true}) {
        switchPalette(light);
        const QString tag = light ? QStringLiteral("light") : QStringLiteral("dark");
        // A new window for each palette, built after the switch. It is destroyed at the end of the
        // pass together with the screen it owns, so the next pass cannot find an old panel or
        // dialog in it.
        QWidget window;
        window.resize(1180, 800);
        auto *screen = new EventsScreen(&window);
        // The window has no layout, so the screen does not follow its size; every resize of the
        // window below is repeated on the screen by hand.
        screen->resize(window.size());
        window.show();
        // applied() stays 0 until the month's events have reached the screen. The wait also runs
        // the event loop that delivers them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > 0; }));
        screen->setView(EventsView::list);
        shoot(&window, QStringLiteral("list_%1").arg(tag), 100);
        screen->setView(EventsView::calendar);
        shoot(&window, QStringLiteral("grid_%1").arg(tag), 100);
        window.resize(560, 800);
        screen->resize(window.size());
        shoot(&window, QStringLiteral("grid_narrow_%1").arg(tag), 100);
        window.resize(1180, 800);
        screen->resize(window.size());
        QTest::qWait(50);

        // The task finishes only when the panel is closed, so waiting for it here would hang. It
        // is kept, the panel is photographed and rejected, and then the task is awaited.
        auto panelTask = screen->openDayPanel(QDate(2026, 3, 15));
        DayPanel *panel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            panel = window.findChild<DayPanel *>();
            return panel && panel->isVisible();
        }));
        shoot(panel, QStringLiteral("day_%1").arg(tag), 100);
        panel->reject();
        // The task must be over before the pass ends, because the window and screen it works on
        // are destroyed there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panelTask.isReady(); }));

        const QList<EventItem> month = screen->state().monthEvents();
        auto dlgTask = showEventDialog(screen, month.value(1));
        EventDialog *dlg = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dlg = window.findChild<EventDialog *>();
            return dlg && dlg->isVisible();
        }));
        shoot(dlg, QStringLiteral("dialog_%1").arg(tag), 100);
        dlg->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlgTask.isReady(); }));
        // The loop does not stop at the first match, so the last feed event in month order is
        // used.
        EventItem feedEvent;
        for (const EventItem &e : month)
            if (e.external)
                feedEvent = e;
        auto feedTask = showEventDialog(screen, feedEvent);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dlg = window.findChild<EventDialog *>();
            // The visibility test keeps the dialog just rejected, which may still be a child of
            // the window, from being taken for the new one.
            return dlg && dlg->isVisible();
        }));
        shoot(dlg, QStringLiteral("dialog_feed_%1").arg(tag), 100);
        dlg->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedTask.isReady(); }));
    }
}

// The list while the month's events are still being read: the store's worker is held up, so the
// picture is taken before they arrive.
TEST_F(EventsShots, ListWhileLoading)
{
    fixClock(at(2026, 12, 15, 12));
    std::atomic<bool> open{false};
    struct Opener {
        std::atomic<bool> &open;
        // A failed ASSERT returns from the test at once. The destructor still sets the flag, so
        // the job below does not keep the store's worker looping.
        ~Opener() { open = true; }
    } opener{open};
    // Queued before the screen exists, so the screen's own reads have to wait behind it.
    auto gate = store().run([&open](Sql &) {
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QWidget window;
    window.resize(1180, 800);
    auto *screen = new EventsScreen(&window);
    screen->resize(window.size());
    window.show();
    shoot(&window, QStringLiteral("list_loading"), 100);
    // Checked after the picture: if nothing has been applied by now, the shot did show the loading
    // state.
    EXPECT_EQ(screen->applied(), 0);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("eventsEmptyText"))->text(), QStringLiteral("Loading…"));
    open = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->applied() > 0; }));
    shoot(&window, QStringLiteral("list_loaded_empty"), 100);
}

// The calendar after two clicks on "›" at one point, from December: February 2027, the arrows
// where they were.
TEST_F(EventsShots, CalendarAfterTwoClicksOnNext)
{
    fixClock(at(2026, 12, 10, 12));
    QWidget window;
    window.resize(1100, 800);
    auto *s = new EventsScreen(&window);
    s->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->applied() > 0; }));
    s->setView(EventsView::calendar);
    auto *next = s->findChild<QToolButton *>(QStringLiteral("eventsNext"));
    ASSERT_NE(next, nullptr);
    // Taken once, in window coordinates, before the first click. If a longer or shorter month name
    // moved the arrow, childAt() would find another widget there on the second round and the test
    // would fail.
    const QPoint point = next->mapTo(&window, next->rect().center());
    for (int i = 0; i < 2; ++i) {
        QWidget *under = window.childAt(point);
        ASSERT_EQ(under, next);
        // mouseClick() expects a position inside the widget, so the window point is mapped back.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, point));
        // Lets the new month's header be laid out before the same point is looked up again.
        QTest::qWait(150);
    }
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("eventsMonth"))->text(), QStringLiteral("February 2027"));
    shoot(&window, QStringLiteral("events_after_two_next"), 250);
}
