/*
 * Shows the calendar section and carries out what the user does in it. What is on show lives in
 * m_state, and refresh() redraws the widgets from it without reading the store. An action changes
 * m_state and refreshes at once, then saves a setting or asks the binding for a reload where one
 * is needed. A finished load comes back through applyLoad(), which takes the stored settings once
 * and passes the snapshot to apply(), where one for another month is dropped. Work that waits on
 * the store, the feeds or a dialog checks afterwards that the screen still exists before touching
 * it.
 */
#include "ui/events/events_screen.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/money.h"
#include "core/ops/event_ops.h"
#include "core/settings/events_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "services/gcal_service.h"
#include "ui/events/day_panel.h"
#include "ui/events/event_dialog.h"
#include "ui/events/events_grid.h"
#include "ui/events/events_list.h"
#include "ui/events/events_loader.h"
#include "ui/kit/icons.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/section_loader.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/page_padding.h"
#include "ui/widgets/pager_title.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/section_header.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace vexo {

using namespace cal;

namespace {

// Alone, it shows today's month and reads its settings on its first load only.
const LoaderRegistrationOf kEvents("events", // lint: not a table (the section's name)
                                   &eventsLoader, [](const LoaderAlone &a) {
                                       return eventsLoader([day = a.today] { return day; }, firstLoadOnly());
                                   });

// Rich text, because the icon glyph and the words need different fonts within one label.
QLabel *pill()
{
    auto *l = new QLabel;
    l->setFont(vFont(11.5, QFont::DemiBold));
    l->setTextFormat(Qt::RichText);
    return l;
}

// One colour gives all three: full strength for the text, 12% for the fill and 50% for the border.
// The words are escaped since the label reads them as HTML.
void setPill(QLabel *l, const QString &glyph, const QString &text, const QColor &c)
{
    // A reload mostly leaves the pills as they were: setting the same rich text and style again
    // would lay the label and the row out anew.
    const QString rich = QStringLiteral("<span style=\"font-family:'%1'; font-size:14px;\">%2</span>&nbsp;%3")
                             .arg(kIconFamily, glyphText(glyph), text.toHtmlEscaped());
    if (l->text() != rich)
        l->setText(rich);
    const QString css = QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 11px;"
                                       " padding: 2px 9px; }")
                            .arg(cssColor(c), cssColor(withAlphaF(c, 0.12)), cssColor(withAlphaF(c, 0.5)));
    if (l->styleSheet() != css)
        l->setStyleSheet(css);
}

// The button gets no icon here. Its glyph is kept as a property, from which refresh() draws the
// icon in the ink that fits the view and the theme.
QToolButton *segment(const QString &glyph, const QString &tip)
{
    auto *b = new QToolButton;
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(34, 30);
    b->setProperty("glyph", glyph);
    return b;
}

} // namespace

EventsScreen::EventsScreen(QWidget *parent) : QWidget(parent), m_state(Clock::current().date())
{
    setObjectName(QStringLiteral("eventsScreen"));
    auto *page = new QVBoxLayout(this);
    const QMargins pad = vPad(this, 0);
    page->setContentsMargins(pad.left(), pad.top(), pad.right(), 12);
    page->setSpacing(12);

    // Header.
    m_monthLabel = new QLabel;
    m_monthLabel->setObjectName(QStringLiteral("eventsMonth"));
    m_monthLabel->setFont(vFont(22, QFont::DemiBold, true));
    holdMonthTitleWidth(m_monthLabel, [](const QDate &m) { return fmtDate(m, QStringLiteral("MMMM yyyy")); });
    auto *prev = vIconButton(QStringLiteral("chevron_left"), 20, QStringLiteral("Previous month"), VColor::text);
    auto *next = vIconButton(QStringLiteral("chevron_right"), 20, QStringLiteral("Next month"), VColor::text);
    prev->setObjectName(QStringLiteral("eventsPrev"));
    next->setObjectName(QStringLiteral("eventsNext"));
    auto *today = new QPushButton(QStringLiteral("Today"));
    today->setObjectName(QStringLiteral("eventsToday"));
    setButtonKind(today, ButtonKind::outlined);
    m_listSeg = segment(QStringLiteral("view_list"), QStringLiteral("List"));
    m_gridSeg = segment(QStringLiteral("calendar_month"), QStringLiteral("Calendar"));
    auto *toggle = new QWidget;
    auto *tl = new QHBoxLayout(toggle);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    tl->addWidget(m_listSeg);
    tl->addWidget(m_gridSeg);
    m_bookedPill = pill();
    m_bookedPill->setObjectName(QStringLiteral("bookedPill"));
    m_toBookPill = pill();
    m_toBookPill->setObjectName(QStringLiteral("toBookPill"));
    auto *add = new QPushButton(glyphIcon(QStringLiteral("add"), QColor(Qt::white)), QStringLiteral("Add event"));
    add->setObjectName(QStringLiteral("eventsAdd"));
    page->addWidget(vHeader({m_monthLabel, prev, next, today, toggle, vSpacer(), m_bookedPill, m_toBookPill, add}));

    // Filter row.
    struct TagChip {
        EventTag tag;
        const char *label;
    };
    QList<QWidget *> filters;
    // The order must match the tags array in refresh(), which pairs chips and tags by position.
    for (const TagChip &t : {TagChip{EventTag::flight, "Flight"}, TagChip{EventTag::hotel, "Hotel"},
                             TagChip{EventTag::investment, "Investment"}, TagChip{EventTag::general, "Event"}}) {
        // The chip's action outlives the loop, so it captures this copy and not the reference t.
        const EventTag tag = t.tag;
        auto *chip = vFilterChip(
            swatchColor(eventTagColor(tag)), QString::fromLatin1(t.label), [this, tag] { toggleTag(tag); }, false);
        m_tagChips << chip;
        filters << chip;
    }
    m_portalChip = vFilterChip(
        Vexo::lilac, QStringLiteral("✨ Everything"), [this] { togglePortal(); }, true);
    m_portalChip->setObjectName(QStringLiteral("portalChip"));
    filters << m_portalChip << vSpacer();
    m_noFeeds = new QLabel;
    m_noFeeds->setObjectName(QStringLiteral("noFeeds"));
    m_noFeeds->setTextFormat(Qt::RichText);
    m_noFeeds->setText(QStringLiteral("<span style=\"font-family:'%1'; font-size:14px;\">%2</span>&nbsp;Google "
                                      "Calendar → Settings")
                           .arg(kIconFamily, glyphText(QStringLiteral("event_note"))));
    m_noFeeds->setFont(vFont(11));
    m_noFeeds->setToolTip(QStringLiteral("Add your Google Calendars in Settings"));
    setTextRole(m_noFeeds, TextRole::faint);
    m_calendarsButton = new QPushButton;
    m_calendarsButton->setObjectName(QStringLiteral("calendarsMenu"));
    m_calendarsButton->setToolTip(QStringLiteral("Show/hide calendars"));
    setButtonKind(m_calendarsButton, ButtonKind::text);
    m_calendarsButton->setIcon(glyphIcon(QStringLiteral("event_note"), QColor(0xFF4EA7E7)));
    m_syncButton = vIconButton(QStringLiteral("sync"), 18, QStringLiteral("Sync calendars now"), VColor::muted);
    m_syncButton->setObjectName(QStringLiteral("calendarsSync"));
    auto *feeds = new QWidget;
    auto *fl = new QHBoxLayout(feeds);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(4);
    fl->addWidget(m_noFeeds);
    fl->addWidget(m_calendarsButton);
    fl->addWidget(m_syncButton);
    filters << feeds;
    page->addWidget(vHeader(filters));

    // Views.
    m_stack = new QStackedWidget;
    // The list page holds both the list and the empty message, and refresh() shows one of the two.
    // The message thus needs no page of its own in the stack.
    m_listPage = new QWidget;
    auto *lp = new QVBoxLayout(m_listPage);
    lp->setContentsMargins(0, 0, 0, 0);
    m_list = new EventsListView;
    m_list->setObjectName(QStringLiteral("listView"));
    m_emptyList = new QWidget;
    m_emptyList->setObjectName(QStringLiteral("eventsEmpty"));
    auto *el = new QVBoxLayout(m_emptyList);
    // One share of the free height goes above the message and two below, so it sits a little high:
    // of 300 spare pixels, 100 are above it.
    el->addStretch(1);
    m_emptyIcon = new VIcon(QStringLiteral("event_busy"), 40, VColor::faint);
    el->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyText = vLabel(QString(), TextRole::muted);
    m_emptyText->setObjectName(QStringLiteral("eventsEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    el->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    m_emptyAdd = new QPushButton(glyphIcon(QStringLiteral("add"), VColor::purpleHi), QStringLiteral("Add an event"));
    m_emptyAdd->setObjectName(QStringLiteral("eventsEmptyAdd"));
    setButtonKind(m_emptyAdd, ButtonKind::outlined);
    el->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
    el->addStretch(2);
    lp->addWidget(m_list);
    lp->addWidget(m_emptyList);
    m_gridPage = new QWidget;
    auto *gp = new QVBoxLayout(m_gridPage);
    gp->setContentsMargins(0, 0, 0, 0);
    gp->setSpacing(6);
    gp->addWidget(new WeekdayRow);
    m_grid = new EventsGrid;
    gp->addWidget(m_grid, 1);
    m_stack->addWidget(m_listPage);
    m_stack->addWidget(m_gridPage);
    page->addWidget(m_stack, 1);

    connect(prev, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    connect(next, &QToolButton::clicked, this, [this] { shiftMonth(1); });
    connect(today, &QPushButton::clicked, this, [this] { goToday(); });
    connect(m_listSeg, &QToolButton::clicked, this, [this] { setView(EventsView::list); });
    connect(m_gridSeg, &QToolButton::clicked, this, [this] { setView(EventsView::calendar); });
    // The default day is worked out at the click, so it follows the month then on show and the
    // current time.
    connect(add, &QPushButton::clicked, this,
            [this] { openDialog(std::nullopt, m_state.defaultDay(Clock::current())); });
    connect(m_emptyAdd, &QPushButton::clicked, this,
            [this] { openDialog(std::nullopt, m_state.defaultDay(Clock::current())); });
    connect(m_list, &EventsListView::openEvent, this, [this](const EventItem &e) { openDialog(e); });
    connect(m_list, &EventsListView::toggleBooked, this, [this](const EventItem &e) { runLogged(toggleBooked(e)); });
    connect(m_grid, &EventsGrid::eventClicked, this, [this](const EventItem &e) { openDialog(e); });
    connect(m_grid, &EventsGrid::dayClicked, this, [this](QDate d) { runLogged(openDayPanel(d)); });
    connect(m_syncButton, &QToolButton::clicked, this, [this] { runLogged(syncFeeds()); });
    connect(m_calendarsButton, &QPushButton::clicked, this, [this] {
        // Before the first snapshot no feeds are known, so there is nothing to list.
        if (!m_state.snap)
            return;
        // Each click builds a new menu. exec() returns once it has closed, and the pointer then
        // frees it; otherwise the menus would pile up as children of the screen.
        std::unique_ptr<QMenu> menu(calendarsMenu());
        menu->exec(m_calendarsButton->mapToGlobal(QPoint(0, m_calendarsButton->height())));
    });
    connect(&Money::changed(), &ObservableInt::valueChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    // Colours are written into style sheets and icons when these are set, so a new theme shows
    // only after they are set again.
    onTheme(this, [this] { refresh(); });

    // Comes after the widgets, since applying a load writes to them. The two questions are
    // answered from m_state and m_settingsRead at each load, so the stored settings are asked for
    // until one load has delivered them.
    m_binding = bindScreen(this, kEvents.make([this] { return m_state.month; }, [this] { return !m_settingsRead; }),
                           [this](EventsLoad l) { applyLoad(std::move(l)); },
                           {QString(), QStringLiteral("Couldn't read your calendar"),
                            [this](const QString &text) { showSnack(this, text); }});
    refresh();
}

void EventsScreen::applyLoad(EventsLoad load)
{
    // Two loads may both start before either is applied, and both then carry settings. Only the
    // first to arrive counts; the second would undo a view the user has chosen since.
    if (load.withSettings && !m_settingsRead) {
        m_settingsRead = true;
        m_state.view = parseEventsView(load.view);
        m_state.showPortal = load.showPortal;
        // Needed although apply() refreshes too: with a null snapshot apply() returns early, and
        // the stored view would not show. The view must also be set before apply(), which decides
        // by it whether to scroll the list.
        refresh();
    }
    apply(std::move(load.snapshot));
}

void EventsScreen::apply(EventsSnapshotPtr snap)
{
    // A load for a month no longer shown is dropped; the newer one follows.
    if (!snap || snap->month != m_state.month)
        return;
    // The old snapshot is held here until the widgets have been refreshed, so its last reference
    // isn't dropped in the middle of that on the interface thread.
    auto old = std::exchange(m_state.snap, std::move(snap));
    ++m_applied;
    refresh();
    // A month's list opens at today when today is in it; later reloads keep where the user is.
    if (m_listOpenedAt != m_state.month && m_state.view == EventsView::list) {
        // The month is marked only when the list is on show. If it arrives while the grid is up,
        // the mark stays behind and setView() does the scrolling later.
        m_listOpenedAt = m_state.month;
        m_list->scrollToDay(Clock::current().date());
    }
    // Thousands of events and feed occurrences may have the old snapshot as their last holder.
    releaseOffUiThread(std::move(old));
    Q_EMIT snapshotApplied();
}

// Can be called at any time, with or without a snapshot; what isn't read yet shows as loading or
// stays hidden.
void EventsScreen::refresh()
{
    const QDate today = Clock::current().date();
    m_monthLabel->setText(fmtDate(m_state.month, QStringLiteral("MMMM yyyy")));
    for (QToolButton *seg : {m_listSeg, m_gridSeg}) {
        // True when the button and the view agree. In the list view the list button gives false ==
        // false, so it is on, and the grid button gives true == false, so it is off.
        const bool on = (seg == m_gridSeg) == (m_state.view == EventsView::calendar);
        // Styled again only when the view or the theme changed: a restyle lays the header out anew.
        const QString css = QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                                .arg(on ? cssColor(withAlphaF(Vexo::purple, 0.3)) : QStringLiteral("transparent"));
        const QColor ink = on ? Vexo::purpleHi : Vexo::faint;
        // The ink has to be compared as well: the style sheet of a button that is off reads
        // transparent in every theme, so only the ink tells that the theme changed.
        if (seg->styleSheet() == css && seg->property("shownInk").value<QColor>() == ink)
            continue;
        seg->setIcon(glyphIcon(seg->property("glyph").toString(), ink));
        seg->setStyleSheet(css);
        seg->setProperty("shownInk", ink);
    }
    // The booked pill shows as soon as there are own events, even if none of them is booked; the
    // other needs at least one still to book.
    const Pills p = m_state.pills();
    m_bookedPill->setVisible(p.own > 0);
    m_toBookPill->setVisible(p.toBook() >= 1);
    if (p.own > 0)
        setPill(m_bookedPill, QStringLiteral("check_circle"), groupedCount(p.booked) + QStringLiteral(" booked"),
                Vexo::ok);
    if (p.toBook() >= 1)
        setPill(m_toBookPill, QStringLiteral("pending_actions"), groupedCount(p.toBook()) + QStringLiteral(" to book"),
                Vexo::warn);
    // In the order the constructor made the chips. The loop runs over the chips and not over this
    // array, so a chip added there needs its tag here too, or the index runs past the end.
    const EventTag tags[] = {EventTag::flight, EventTag::hotel, EventTag::investment, EventTag::general};
    for (int i = 0; i < m_tagChips.size(); ++i) {
        m_tagChips[i]->setAccent(swatchColor(eventTagColor(tags[i])));
        m_tagChips[i]->setSelected(m_state.tagFilter.contains(tags[i]));
    }
    m_portalChip->setAccent(Vexo::lilac);
    m_portalChip->setSelected(m_state.showPortal);
    refreshFeeds();

    // Only the view on show is filled. The other keeps its old content until setView() brings it
    // up and refreshes.
    if (m_state.view == EventsView::list) {
        // Until the month's events are read it is not known to be empty.
        const bool loaded = monthLoaded();
        // An unread month counts as empty here, so the message page appears in both cases: with
        // icon and button when nothing is scheduled, with the loading text alone while the month
        // is being read.
        const QList<EventItem> month = loaded ? m_state.monthEvents() : QList<EventItem>();
        const bool empty = month.isEmpty();
        m_list->setVisible(!empty);
        m_emptyList->setVisible(empty);
        m_emptyIcon->setVisible(loaded);
        m_emptyAdd->setVisible(loaded);
        m_emptyText->setText(loaded ? QStringLiteral("Nothing scheduled in ") +
                                          fmtDate(m_state.month, QStringLiteral("MMMM"))
                                    : QStringLiteral("Loading…"));
        // Also called with no events, so that the rows of the month shown before don't stay in the
        // model.
        m_list->setGroups(listGroups(month, m_state.month), today);
        m_stack->setCurrentWidget(m_listPage);
    } else {
        m_grid->setState(m_state, today);
        m_stack->setCurrentWidget(m_gridPage);
    }
}

// The month changes at once but the snapshot only when its load ends. With May loaded and today in
// March, goToday() leaves May's snapshot in place, and this stays false until March arrives.
bool EventsScreen::monthLoaded() const { return m_state.snap && m_state.snap->month == m_state.month; }

// Kept apart from refresh() so that a sync can update these buttons without redrawing the events.
// The feeds don't depend on the month, so a snapshot of another month serves as well; without a
// snapshot the hint to add calendars shows.
void EventsScreen::refreshFeeds()
{
    const QList<GCalCalendar> feeds = m_state.snap ? m_state.snap->calendars : QList<GCalCalendar>();
    m_noFeeds->setVisible(feeds.isEmpty());
    m_calendarsButton->setVisible(!feeds.isEmpty());
    m_syncButton->setVisible(!feeds.isEmpty());
    int enabled = 0;
    for (const GCalCalendar &c : feeds)
        enabled += c.enabled ? 1 : 0;
    // With three feeds of which two are enabled this reads Calendars (2/3).
    m_calendarsButton->setText(QStringLiteral("Calendars (%1/%2) ▾").arg(enabled).arg(feeds.size()));
    // Off while a sync runs, so the button can't start a second one.
    m_syncButton->setEnabled(!m_state.syncing);
    m_syncButton->setIcon(
        glyphIcon(m_state.syncing ? QStringLiteral("hourglass_empty") : QStringLiteral("sync"), VColor::muted));
}

void EventsScreen::shiftMonth(int delta)
{
    // The month has to change before the reload, which asks m_state for it. The refresh in between
    // shows the new title without waiting for the read.
    m_state.shiftMonth(delta);
    refresh();
    m_binding->reloadNow();
}

void EventsScreen::goToday()
{
    m_listOpenedAt = QDate(); // the list comes back to today, also within the month on show
    // Taken from a fresh EventsState, so it has the same form as the month set at the start.
    // Months are compared as whole dates here, and a different day within the month would make its
    // snapshot look foreign.
    m_state.month = EventsState(Clock::current().date()).month;
    refresh();
    m_binding->reloadNow();
}

void EventsScreen::setView(EventsView view)
{
    m_state.view = view;
    refresh();
    // Comes after the refresh, which has filled the list and put its page up. If the month is
    // still being read nothing is scrolled or marked, and apply() does both when the snapshot
    // arrives.
    if (view == EventsView::list && monthLoaded() && m_listOpenedAt != m_state.month) {
        m_listOpenedAt = m_state.month;
        m_list->scrollToDay(Clock::current().date());
    }
    runLogged(settings::set(kEventsView, eventsViewName(view)));
}

// Works on the snapshot at hand, so no reload follows. Unlike the view and the overlay switch, the
// filter is not written to a setting.
void EventsScreen::toggleTag(EventTag tag)
{
    if (m_state.tagFilter.contains(tag))
        m_state.tagFilter.remove(tag);
    else
        m_state.tagFilter.insert(tag);
    refresh();
}

void EventsScreen::togglePortal()
{
    // No reload is needed: the overlay's sources are read with every month whether the switch is
    // on or off.
    m_state.showPortal = !m_state.showPortal;
    refresh();
    runLogged(settings::set(kEventsShowPortal, m_state.showPortal));
}

// Takes the event by value, since the signal's argument may be gone by the time the save ends. The
// row isn't changed here: it follows from the reload after the write to the events table, so a
// failed save leaves it as it was.
QCoro::Task<> EventsScreen::toggleBooked(EventItem event)
{
    QPointer<EventsScreen> self(this);
    EventItem copy = toggledCopy(event, Clock::current());
    try {
        co_await ops::saveEvent(AppDb::instance(), copy, event);
    } catch (const std::exception &e) {
        // The screen may have been closed during the save, so the message goes through the guarded
        // pointer and not through this.
        if (self)
            showSnack(self, QStringLiteral("Could not save the booking: ") + QString::fromUtf8(e.what()));
    }
}

void EventsScreen::openDialog(std::optional<EventItem> event, std::optional<QDateTime> initialDay)
{
    runLogged(showEventDialog(this, std::move(event), initialDay));
}

QCoro::Task<> EventsScreen::openDayPanel(QDate day)
{
    QPointer<EventsScreen> self(this);
    auto *panel = new DayPanel(m_state, day, window());
    QPointer<DayPanel> guard(panel);
    std::optional<EventItem> chosen;
    bool add = false;
    // The choice is copied out while the panel surely still exists. Both variables live in this
    // coroutine, which waits for the panel to end, so the references hold. A cancelled panel
    // leaves them untouched and nothing opens.
    connect(panel, &QDialog::accepted, panel, [panel, &chosen, &add] {
        chosen = panel->chosen();
        add = panel->addChosen();
    });
    auto job = runModal(panel);
    co_await job;
    if (!self)
        co_return;
    // The event dialog opens only after the panel has closed. A chosen event goes before the wish
    // to add one, and a new event starts at 9:00 on the panel's day.
    if (chosen)
        openDialog(chosen);
    else if (add)
        openDialog(std::nullopt, QDateTime(day, QTime(9, 0)));
}

QCoro::Task<> EventsScreen::syncFeeds()
{
    QPointer<EventsScreen> self(this);
    // Set before the first wait, so the button is already off when control returns to the event
    // loop.
    m_state.syncing = true;
    refreshFeeds();
    GCalSyncResult result;
    try {
        result = co_await GCalService::refresh();
    } catch (const std::exception &e) {
        // A failure becomes a message like a success, so both go on below. If the exception left
        // here, syncing would stay true and the button would remain disabled.
        result.message = QStringLiteral("Sync failed: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_state.syncing = false;
    refreshFeeds();
    // The user may have gone to another section during a long sync. The message is then left out,
    // but the flag is cleared and the reload asked for all the same.
    if (isVisible())
        showSnack(this, result.message);
    m_binding->reloadNow();
}

QCoro::Task<> EventsScreen::toggleCalendar(GCalCalendar feed)
{
    QPointer<EventsScreen> self(this);
    try {
        // The new value is the opposite of what the menu showed when it was built. m_state isn't
        // touched: the count and the events change with the reload, and a failure returns before
        // it.
        co_await GCalService::setEnabled(feed.id, !feed.enabled);
    } catch (const std::exception &e) {
        if (self)
            showSnack(self, QStringLiteral("Could not change the calendar: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (self)
        m_binding->reloadNow();
}

// Gives a new menu on each call, never null, and empty without a snapshot. The caller frees it;
// the parent does so only if the screen goes first.
QMenu *EventsScreen::calendarsMenu()
{
    auto *menu = new QMenu(this);
    if (!m_state.snap)
        return menu;
    for (const GCalCalendar &c : m_state.snap->calendars) {
        QAction *a = menu->addAction(plainLabel(c.name));
        a->setCheckable(true);
        a->setChecked(c.enabled);
        // Captures a copy of the feed, because a load applied while the menu is open can release
        // the snapshot that c refers to.
        connect(a, &QAction::triggered, this, [this, c] { runLogged(toggleCalendar(c)); });
    }
    return menu;
}

} // namespace vexo
