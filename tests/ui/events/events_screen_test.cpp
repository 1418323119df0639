/*
 * Drives the events screen, its day panel and the event dialog through their widgets, then reads
 * the events table back to see what was written. Stored events and feed occurrences have to be in
 * place before `screen()` is called, since it returns after the first load has been applied. A
 * test that writes from the screen notes `applied()` first and hands that number to `reloaded()`
 * before it looks at the screen again. Dialogs run as a coroutine held by the fixture:
 * `openDialog()` starts it and `closed()` waits for its end.
 */
#include "core/ops/event_ops.h"
#include "core/settings/events_settings.h"
#include "services/gcal_service.h"
#include "ui/events/day_panel.h"
#include "ui/events/event_dialog.h"
#include "ui/events/events_grid.h"
#include "ui/events/events_list.h"
#include "ui/events/events_screen.h"
#include "ui/events/ticket_block.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/filter_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vexo;

namespace {

// Without a time this is midnight; the tests pass the hour where the start's time matters.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Pickers that answer at once.
QCoro::Task<std::optional<QDate>> answerDate(std::optional<QDate> d) { co_return d; }
// An empty optional is the answer of a picker closed without a choice, which the date tests use to
// keep the old time.
QCoro::Task<std::optional<QTime>> answerTime(std::optional<QTime> t) { co_return t; }

} // namespace

// The window comes from the base class and is the parent of the screens and dialogs made here,
// which is why the helpers hand out plain pointers.
class EventsScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Noon on Sunday 15 March 2026: the screen opens on March, with days of the month on both
        // sides of today.
        fixClock(at(2026, 3, 15, 12));
        ASSERT_NE(hostWindow({1100, 800}), nullptr);
    }
    void TearDown() override
    {
        // The window goes first and takes its child screens and dialogs with it. One round of
        // events then lets what this queued run before the base class tears down the rest.
        m_window.reset();
        QApplication::processEvents();
        ScreenTest::TearDown();
    }
    // Stores an event and returns it with its new id. A `uid` makes the row belong to a feed event
    // instead of standing alone.
    EventItem saved(const QString &title, const QDateTime &start, bool booked = false, const QString &uid = {})
    {
        EventItem e;
        e.title = title;
        e.startAt = start;
        e.booked = booked;
        e.linkedUid = uid;
        e.id = blockOn(ops::saveEvent(store(), e));
        return e;
    }
    QList<EventItem> rows()
    {
        // Queried afresh on each call, so it shows the store as it is now. Ordered by id, so
        // `rows()[0]` is the event stored first and later ones follow.
        return sql([](Sql &s) {
            QList<EventItem> out;
            for (const Row &r : s.query(QStringLiteral("SELECT * FROM events ORDER BY id")))
                out << EventItem::fromRow(r);
            return out;
        });
    }
    // One feed with the given occurrences in its cache.
    void feed(const QList<EventItem> &events)
    {
        // The calendar is added first because the cache is keyed by the id it gets. The
        // occurrences are then put straight into the cache, where the screen reads them.
        const GCalCalendar c = blockOn(GCalService::addCalendar(QStringLiteral("Work"), QStringLiteral("https://x/")));
        test::storeText(kGCalCache, encodeGCalCache({{c.id, gcalEntryText(events)}}));
    }
    // Returns a screen that has read its events once. The window owns it; a failed wait is
    // reported but the pointer is still returned.
    EventsScreen *screen()
    {
        auto *s = new EventsScreen(m_window.get());
        s->resize(m_window->size());
        s->show();
        EXPECT_TRUE(QTest::qWaitFor([s] { return s->applied() > 0; }));
        return s;
    }
    // Waits for the next applied load after a write.
    bool reloaded(EventsScreen *s, int before)
    {
        // `before` has to be read ahead of the write, or a quick reload would already be counted
        // in it. A higher count alone could come from a load with another still to follow, so
        // nothing may be pending either: from 1, the screen has to reach 2 and be at rest.
        return QTest::qWaitFor([&] { return s->applied() > before && !s->binding()->live()->pending(); });
    }
    // With no event the dialog makes a new one, starting at `day` when that is given. Each call
    // replaces the task of the dialog before it, so that one should have closed.
    EventDialog *openDialog(std::optional<EventItem> e, std::optional<QDateTime> day = std::nullopt)
    {
        m_task.emplace(showEventDialog(m_window.get(), std::move(e), day));
        EventDialog *dlg = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dlg = m_window->findChild<EventDialog *>();
            return dlg && dlg->isVisible();
        }));
        return dlg;
    }
    bool closed()
    {
        // True once the dialog's coroutine has ended, not merely once it is hidden. Needs an
        // earlier `openDialog()`, since the task is used without a check.
        return QTest::qWaitFor([&] { return m_task->isReady(); });
    }

    // Held by the fixture so that the dialog's coroutine can be watched across the steps of a
    // test.
    std::optional<QCoro::Task<>> m_task;
};

TEST_F(EventsScreenTest, PillsAndBookingFromTheList)
{
    // Two events before the 15th and one after. All three are expected under "to book", so the
    // pills count the whole month and not just what is still to come.
    saved(QStringLiteral("Flight"), at(2026, 3, 2, 8));
    saved(QStringLiteral("Hotel"), at(2026, 3, 3, 15));
    saved(QStringLiteral("Dinner"), at(2026, 3, 20, 19));
    EventsScreen *s = screen();
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("eventsMonth"))->text(), QStringLiteral("March 2026"));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("bookedPill"))->isVisible());
    // Only the end of the text is compared, as the pill may show something ahead of the count.
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("bookedPill"))->text().endsWith(QStringLiteral("0 booked")));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("toBookPill"))->text().endsWith(QStringLiteral("3 to book")));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("noFeeds"))->isVisible());

    // The second model row is the first event; its toggle books it.
    EventsListView *list = s->findChild<EventsListView *>(QStringLiteral("listView"));
    // Headers are rows too. Row 0 is the header for 2 March and row 1 is "Flight", the one booked
    // below.
    ASSERT_EQ(list->listModel()->rowCount(), 6); // three days, three events
    const int before = s->applied();
    const QRect row = list->rowRect(1);
    // The toggle is painted by the delegate and is no widget of its own, so the click goes to the
    // viewport at the place the delegate works out for that row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, EventsListDelegate::toggleRect(row).center());
    ASSERT_TRUE(reloaded(s, before));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("bookedPill"))->text().endsWith(QStringLiteral("1 booked")));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("toBookPill"))->text().endsWith(QStringLiteral("2 to book")));
    // Booking changes the event's own row; a fourth row would mean that a copy had been stored.
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(rows()[0].booked);
}

// Before its events are read the list says so instead of "Nothing scheduled"; once read, a
// month with today in it opens at today, not at the 1st.
TEST_F(EventsScreenTest, TheListSaysLoadingUntilReadAndOpensAtToday)
{
    // One event a day gives 62 rows, a header and an event for each day. The header of the 15th is
    // row 28 (14 days x 2), far enough down that opening there can't be mistaken for the top.
    for (int day = 1; day <= 31; ++day)
        saved(QStringLiteral("Day %1").arg(day), at(2026, 3, day, 9));
    // Built by hand, because `screen()` returns after the first load and this test has to see the
    // state before it.
    auto *s = new EventsScreen(m_window.get());
    s->resize(m_window->size());
    s->show();
    EXPECT_EQ(s->applied(), 0);
    EXPECT_TRUE(s->findChild<QWidget *>(QStringLiteral("eventsEmpty"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("eventsEmptyText"))->text(), QStringLiteral("Loading…"));
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->applied() > 0; }));
    EXPECT_FALSE(s->findChild<QWidget *>(QStringLiteral("eventsEmpty"))->isVisible());
    EventsListView *list = s->findChild<EventsListView *>(QStringLiteral("listView"));
    // Lets the list finish its layout and scrolling before its top row is read.
    QApplication::processEvents();
    const auto &top = list->listModel()->entry(list->topRow());
    // The top row must be the day's header, not its event, or the date would be scrolled just out
    // of sight.
    EXPECT_TRUE(top.header);
    EXPECT_EQ(top.day, QDate(2026, 3, 15));

    // An empty month says so once read.
    s->shiftMonth(1);
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->monthLoaded(); }));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("eventsEmptyText"))->text(),
              QStringLiteral("Nothing scheduled in April"));

    // Back to this month by "Today": at today again, after the list was scrolled elsewhere.
    s->shiftMonth(-1);
    ASSERT_TRUE(QTest::qWaitFor([s] { return s->monthLoaded(); }));
    // Puts the 1st back on top, so that the wait below can only be met by what goToday() does and
    // not by the position the month opened at.
    list->scrollToTop();
    s->goToday();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topRow() > 0; }));
    EXPECT_EQ(list->listModel()->entry(list->topRow()).day, QDate(2026, 3, 15));
}

TEST_F(EventsScreenTest, FeedNamesInTheMenuShowTheirAmpersand)
{
    // Qt takes a single ampersand in an action's text as the mark of a shortcut key and doesn't
    // draw it, so a feed's name has to be escaped on its way into the menu.
    blockOn(GCalService::addCalendar(QStringLiteral("Work & Family"), QStringLiteral("https://x/")));
    EventsScreen *s = screen();
    // The caller owns the menu, so the test deletes it through the unique_ptr.
    std::unique_ptr<QMenu> menu(s->calendarsMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    const QAction *a = menu->actions()[0];
    EXPECT_EQ(a->iconText(), QStringLiteral("Work & Family")); // what the menu draws
    EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << "no Alt+F";
    // A feed that has just been added counts as shown.
    EXPECT_TRUE(a->isChecked());
}

TEST_F(EventsScreenTest, FeedEventsMergeAndBookingWithoutUidStoresALocalEvent)
{
    // One occurrence has a uid to link to and the other has none; booking them takes two different
    // ways.
    EventItem standup;
    standup.title = QStringLiteral("Standup");
    standup.startAt = at(2026, 3, 10, 9);
    standup.externalId = QStringLiteral("uid-1");
    EventItem noUid;
    noUid.title = QStringLiteral("Town hall");
    noUid.startAt = at(2026, 3, 11, 16);
    feed({standup, noUid});
    EventsScreen *s = screen();
    // Only feed events without rows: no pills.
    EXPECT_FALSE(s->findChild<QLabel *>(QStringLiteral("bookedPill"))->isVisible());
    // The pills count stored events, and so far both events exist in the feed's cache alone.
    EXPECT_FALSE(s->findChild<QLabel *>(QStringLiteral("toBookPill"))->isVisible());
    EXPECT_TRUE(s->findChild<QPushButton *>(QStringLiteral("calendarsMenu"))->isVisible());
    EXPECT_EQ(s->findChild<QPushButton *>(QStringLiteral("calendarsMenu"))->text(),
              QStringLiteral("Calendars (1/1) ▾"));
    const QList<EventItem> month = s->state().monthEvents();
    // In order of start: [0] is the standup on the 10th, [1] the town hall on the 11th.
    ASSERT_EQ(month.size(), 2);

    int before = s->applied();
    // The one without a uid goes first. With nothing to link to, booking stores it as an event in
    // its own right.
    blockOn(s->toggleBooked(month[1]));
    ASSERT_TRUE(reloaded(s, before));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows()[0].linkedUid.isEmpty()); // a new local event
    EXPECT_TRUE(rows()[0].booked);

    // Read again, since the first booking has already moved the count on.
    before = s->applied();
    blockOn(s->toggleBooked(month[0]));
    ASSERT_TRUE(reloaded(s, before));
    ASSERT_EQ(rows().size(), 2);
    // Ordered by id, so the second booking is [1]. It carries the feed event's uid, and that is
    // how the two are matched on the next load.
    EXPECT_EQ(rows()[1].linkedUid, QStringLiteral("uid-1"));
    const QList<EventItem> after = s->state().monthEvents();
    // A merged event shows both sides at once: it is external, from the feed, and has an id, from
    // the stored row.
    const auto merged = std::find_if(after.begin(), after.end(), [](const EventItem &e) { return e.external && e.id; });
    ASSERT_NE(merged, after.end());
    EXPECT_TRUE(merged->booked);
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("bookedPill"))->text().endsWith(QStringLiteral("2 booked")));
}

TEST_F(EventsScreenTest, GridCellsAndTheDayPanel)
{
    // The 4th gets four events and the 6th gets six, to try the "+n" text at its smallest and with
    // more to count.
    for (int i = 0; i < 4; ++i)
        saved(QStringLiteral("Four %1").arg(i), at(2026, 3, 4, 8 + i));
    for (int i = 0; i < 6; ++i)
        saved(QStringLiteral("Six %1").arg(i), at(2026, 3, 6, 8 + i));
    // Seven habits logged on the 9th, written directly into the table since only the rows matter
    // to the grid.
    sql([](Sql &q) {
        for (int i = 0; i < 7; ++i)
            q.exec(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (?, '2026-03-09')"), {i + 1});
    });
    EventsScreen *s = screen();
    s->setView(EventsView::calendar);
    const auto &cells = s->grid()->cells();
    // Weeks start on Monday and 1 March 2026 is a Sunday, so six cells come before it: 6 + 31 =
    // 37, more than five weeks of 35 can hold.
    ASSERT_EQ(s->grid()->rows(), 6);
    const auto cellOf = [&](int day) {
        return *std::find_if(cells.begin(), cells.end(), [day](const EventsGrid::Cell &c) { return c.day == day; });
    };
    EXPECT_EQ(cellOf(1).rect.left(), cells[6].rect.left()); // day 1 under "Sun"
    // The cell keeps up to four chips, but "+n" counts from the fourth event on: 4 - 3 = 1 for the
    // 4th, and 6 - 3 = 3 for the 6th.
    EXPECT_EQ(cellOf(4).chips.size(), 4);
    EXPECT_EQ(cellOf(4).plus, QStringLiteral("+1"));
    EXPECT_EQ(cellOf(6).chips.size(), 4);
    EXPECT_EQ(cellOf(6).plus, QStringLiteral("+3"));
    // The seven logs come out as one entry in the dots with "+1" beside it, apart from the chips,
    // which are for events.
    EXPECT_EQ(cellOf(9).dots.size(), 1);
    EXPECT_EQ(cellOf(9).dotsPlus, QStringLiteral("+1"));

    // An empty day: the panel says so and offers a new event at 09:00 of that day.
    auto panelTask = s->openDayPanel(QDate(2026, 3, 12));
    DayPanel *panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        panel = m_window->findChild<DayPanel *>();
        return panel && panel->isVisible();
    }));
    ASSERT_NE(panel->findChild<QLabel *>(QStringLiteral("dayEmpty")), nullptr);
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("dayEmpty"))->text(),
              QStringLiteral("Nothing on this day yet."));
    // The button leads on to the event dialog, which is a window child of its own and so is looked
    // for in the window, not in the panel.
    panel->addButton()->click();
    EventDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dlg = m_window->findChild<EventDialog *>();
        return dlg && dlg->isVisible();
    }));
    EXPECT_EQ(dlg->start(), at(2026, 3, 12, 9));
    // Cancelled, so the offered event is not stored.
    dlg->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
}

TEST_F(EventsScreenTest, DialogDatesAndSaving)
{
    EventDialog *dlg = openDialog(std::nullopt, at(2026, 3, 20, 9));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->dialogTitle(), QStringLiteral("New event"));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add event"));
    // A new event has no row, so there is nothing to delete.
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(dlg->findChild<DateRow *>(QStringLiteral("eventEnds"))->value(), QStringLiteral("Same day"));

    // An end on the 22nd at the start's time, then a start after it clears it.
    dlg->setPickers([](QWidget *, QDate, QDate, QDate) { return answerDate(QDate(2026, 3, 22)); },
                    [](QWidget *, QTime) { return answerTime(std::nullopt); });
    // The date picker answers the 22nd and the time picker is cancelled, so the end takes the
    // start's 09:00.
    blockOn(dlg->pickEnd());
    EXPECT_EQ(dlg->end(), at(2026, 3, 22, 9));
    EXPECT_EQ(dlg->findChild<DateRow *>(QStringLiteral("eventEnds"))->value(), QStringLiteral("Sun 22 Mar 2026"));
    dlg->setPickers([](QWidget *, QDate, QDate, QDate) { return answerDate(QDate(2026, 3, 25)); },
                    [](QWidget *, QTime) { return answerTime(std::nullopt); }); // time picker cancelled
    // The new start, the 25th, lies after the end on the 22nd. The end is dropped, not moved
    // along, and the row goes back to "Same day".
    blockOn(dlg->pickStart());
    EXPECT_EQ(dlg->start(), at(2026, 3, 25, 9)); // new date, old time
    EXPECT_FALSE(dlg->end().has_value());
    EXPECT_EQ(dlg->findChild<DateRow *>(QStringLiteral("eventEnds"))->value(), QStringLiteral("Same day"));
    EXPECT_EQ(dlg->findChild<DateRow *>(QStringLiteral("eventStarts"))->value(),
              QStringLiteral("Wed 25 Mar 2026 · 09:00"));

    // A blank title keeps the dialog open and writes nothing.
    dlg->titleField()->setText(QStringLiteral("   "));
    // Returns without closing the dialog, so the same one can be corrected and saved below.
    blockOn(dlg->save());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(rows().isEmpty());
    // Spaces around the title and the location are cut off on saving, as the stored "Concert" and
    // "Arena" show.
    dlg->titleField()->setText(QStringLiteral("  Concert "));
    dlg->findChild<VFilterChip *>(QStringLiteral("tagHotel"))->click(); // Hotel
    dlg->findChild<QLineEdit *>(QStringLiteral("eventLocation"))->setText(QStringLiteral(" Arena "));
    blockOn(dlg->save());
    ASSERT_TRUE(closed());
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].title, QStringLiteral("Concert"));
    EXPECT_EQ(rows()[0].tag, EventTag::hotel);
    EXPECT_EQ(rows()[0].location, QStringLiteral("Arena"));
    EXPECT_EQ(rows()[0].startAt, at(2026, 3, 25, 9));
}

TEST_F(EventsScreenTest, FeedEventGetsItsOverlayRowAndDeleteUndoBringsItBackWithANewId)
{
    EventItem f;
    f.title = QStringLiteral("Standup");
    f.startAt = at(2026, 3, 10, 9);
    f.endAt = at(2026, 3, 10, 9, 30);
    f.external = true;
    // The two uids are the same: the event's own in the feed, and the one its stored row will be
    // linked by.
    f.externalId = f.linkedUid = QStringLiteral("uid-1");
    f.externalSource = QStringLiteral("Work");
    EventDialog *dlg = openDialog(f);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->mode(), EventDialog::Mode::feed);
    EXPECT_EQ(dlg->dialogTitle(), QStringLiteral("Add tickets & booking"));
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr); // no row yet
    // The title belongs to the feed, so in this mode there is no field to change it.
    EXPECT_EQ(dlg->titleField(), nullptr);
    dlg->findChild<QCheckBox *>(QStringLiteral("bookedToggle"))->setChecked(true);
    dlg->findChild<QPlainTextEdit *>(QStringLiteral("eventNotes"))->setPlainText(QStringLiteral("bring laptop"));
    blockOn(dlg->save());
    ASSERT_TRUE(closed());
    ASSERT_EQ(rows().size(), 1);
    const EventItem row = rows()[0];
    EXPECT_EQ(row.linkedUid, QStringLiteral("uid-1"));
    EXPECT_TRUE(row.booked);
    // The row keeps its own copy of the title, and the message after the delete can name the event
    // by it.
    EXPECT_EQ(row.title, QStringLiteral("Standup"));

    // Put together by hand the way the screen would have it after a reload: the feed's event with
    // the id, booking and notes of its row.
    EventItem merged = f;
    merged.id = row.id;
    merged.booked = true;
    merged.notes = row.notes;
    dlg = openDialog(merged);
    ASSERT_NE(dlg->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(dlg->findChild<QPushButton *>(QStringLiteral("delete"))->text(), QStringLiteral("Remove added info"));
    // Typed but never saved. Undo has to bring back "bring laptop", the notes in the store, and
    // not what the field held when the row was removed.
    dlg->findChild<QPlainTextEdit *>(QStringLiteral("eventNotes"))->setPlainText(QStringLiteral("unsaved edit"));
    blockOn(dlg->remove());
    ASSERT_TRUE(closed());
    EXPECT_TRUE(rows().isEmpty());
    ActionSnack *snack = m_window->findChild<ActionSnack *>();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->label()->text(), QStringLiteral("Deleted \"Standup\""));
    QTest::qWait(50);
    EXPECT_TRUE(snack->isVisible()); // stays until used
    snack->findChild<QPushButton *>(QStringLiteral("snackAction"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() == 1; }));
    const EventItem back = rows()[0];
    // Undo stores the event as a new row, so code that kept the old id would no longer find it.
    // The uid comes back with it and ties it to the feed event again.
    EXPECT_NE(back.id, row.id);
    EXPECT_EQ(back.linkedUid, QStringLiteral("uid-1"));
    EXPECT_EQ(back.notes, QStringLiteral("bring laptop"));
    EXPECT_TRUE(back.booked);
}

TEST_F(EventsScreenTest, TicketsBlockLinksAndFiles)
{
    EventDialog *dlg = openDialog(std::nullopt);
    auto *tb = dlg->findChild<TicketsBlock *>(QStringLiteral("ticketsBlock"));
    EXPECT_TRUE(tb->findChild<QLabel *>(QStringLiteral("ticketsEmpty"))->isVisible());
    EXPECT_EQ(tb->findChild<QLabel *>(QStringLiteral("ticketsEmpty"))->text(),
              QStringLiteral("No tickets attached yet."));
    // The task is started and held while the test fills in the dialog and clicks. Waiting for it
    // straight away would block on a dialog that nobody answers.
    const auto addLink = [&](const QString &text) {
        auto task = tb->addTicketLink();
        VexoModal *link = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            link = m_window->findChild<VexoModal *>(QStringLiteral("ticketLinkDialog"));
            return link && link->isVisible();
        }));
        link->findChild<QLineEdit *>(QStringLiteral("ticketLinkField"))->setText(text);
        link->findChild<QPushButton *>(QStringLiteral("ticketLinkAdd"))->click();
        blockOn(std::move(task));
    };
    addLink(QStringLiteral("   "));
    EXPECT_TRUE(tb->tickets().isEmpty());
    // The spaces are trimmed but the capitals are kept. In capitals the scheme isn't taken for a
    // web link, so the entry is shown as a file, and opening it ends in "Not found".
    addLink(QStringLiteral(" HTTPS://x "));
    ASSERT_EQ(tb->tickets(), QStringList{QStringLiteral("HTTPS://x")});
    ASSERT_EQ(tb->rows().size(), 1);
    EXPECT_EQ(tb->rows()[0]->glyph(), QStringLiteral("description")); // a file entry
    tb->rows()[0]->findChild<QPushButton *>(QStringLiteral("ticketOpen"))->click();
    QLabel *snack = m_window->findChild<QLabel *>(QStringLiteral("vexoSnack"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Could not open: Not found"));
    tb->rows()[0]->findChild<QPushButton *>(QStringLiteral("ticketRemove"))->click();
    EXPECT_TRUE(tb->tickets().isEmpty());
    // The stored list is expected to be a JSON array; an object decodes to an empty list instead
    // of failing.
    EXPECT_TRUE(EventItem::_decodeList(QStringLiteral("{\"a\":1}")).isEmpty());
    dlg->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    ASSERT_TRUE(closed());
}

// The month arrows stay where they are whatever the title's width: "›" clicked twice at the same
// point goes two months on (from December the shorter "January 2027" moved the arrows left, and
// the second click fell in the gap).
TEST_F(EventsScreenTest, TwoClicksOnNextAtOnePointStepTwoMonths)
{
    // December, so that the first step also crosses into the next year and shortens the title.
    fixClock(at(2026, 12, 10, 12));
    for (EventsView view : {EventsView::calendar, EventsView::list}) {
        EventsScreen *s = screen();
        s->setView(view);
        auto *next = s->findChild<QToolButton *>(QStringLiteral("eventsNext"));
        auto *title = s->findChild<QLabel *>(QStringLiteral("eventsMonth"));
        ASSERT_NE(next, nullptr);
        ASSERT_EQ(title->text(), QStringLiteral("December 2026"));
        // Worked out once, before the first click, and kept in the window's coordinates, so that
        // it stays put even if the button were to move.
        const QPoint point = next->mapTo(m_window.get(), next->rect().center());
        for (const char *after : {"January 2027", "February 2027"}) {
            // Asks the window what lies at that point instead of clicking the button directly,
            // which would succeed wherever the button had gone.
            QWidget *under = m_window->childAt(point);
            ASSERT_EQ(under, next) << "the click lands on " << (under ? under->metaObject()->className() : "nothing");
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(m_window.get(), point));
            ASSERT_TRUE(QTest::qWaitFor([&] { return title->text() == QLatin1String(after); })) << after;
            // Lets the layout take in the new title's width, so that the next round looks at the
            // arrows where they have ended up.
            QApplication::processEvents();
        }
        // Both views use the same window. The old screen has to go, or it would still lie at that
        // point beside the next one.
        delete s;
    }
}
