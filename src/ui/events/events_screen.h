// The calendar section: one month of the user's events beside the events of subscribed feeds, as
// a list grouped by day or as a Monday-first grid, with the Everything overlay of other sections'
// dated items in the grid. Reloads on every write to the store (the load started last wins).
#pragma once

#include "ui/events/events_loader.h"
#include "ui/events/events_state.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vexo {

class ScreenBinding;
class EventsGrid;
class EventsListView;
class VFilterChip;

class EventsScreen : public QWidget {
    Q_OBJECT
public:
    explicit EventsScreen(QWidget *parent = nullptr);

    const cal::EventsState &state() const { return m_state; }
    ScreenBinding *binding() const { return m_binding; }
    // Applies a finished load (the loader calls it; tests and the benchmark too).
    void apply(cal::EventsSnapshotPtr snap);
    void applyLoad(EventsLoad load);
    int applied() const { return m_applied; }

    void shiftMonth(int delta);
    void goToday();
    void setView(EventsView view);
    void toggleTag(EventTag tag);
    void togglePortal();
    QCoro::Task<> toggleBooked(EventItem event);
    void openDialog(std::optional<EventItem> event, std::optional<QDateTime> initialDay = std::nullopt);
    QCoro::Task<> openDayPanel(QDate day);

    // Views (tests).
    EventsGrid *grid() const { return m_grid; }
    // A snapshot of the month on show has arrived (until then the list says it is loading).
    bool monthLoaded() const;
    // The feed menu the button opens: a checked entry per shown feed, named as written; the
    // caller owns it.
    QMenu *calendarsMenu();
    const QList<VFilterChip *> &tagChips() const { return m_tagChips; }
    VFilterChip *portalChip() const { return m_portalChip; }

Q_SIGNALS:
    void snapshotApplied();

private:
    QCoro::Task<> syncFeeds();
    QCoro::Task<> toggleCalendar(GCalCalendar feed);
    void refresh();
    void refreshFeeds();

    cal::EventsState m_state;
    ScreenBinding *m_binding = nullptr;
    bool m_settingsRead = false;
    int m_applied = 0;

    QLabel *m_monthLabel;
    QToolButton *m_listSeg;
    QToolButton *m_gridSeg;
    QLabel *m_bookedPill;
    QLabel *m_toBookPill;
    QList<VFilterChip *> m_tagChips;
    VFilterChip *m_portalChip;
    QLabel *m_noFeeds;
    QPushButton *m_calendarsButton;
    QToolButton *m_syncButton;
    QStackedWidget *m_stack;
    QWidget *m_listPage;
    EventsListView *m_list;
    QWidget *m_emptyList;
    QWidget *m_emptyIcon;
    QLabel *m_emptyText;
    QPushButton *m_emptyAdd;
    QDate m_listOpenedAt; // the month whose list was last brought to today
    QWidget *m_gridPage;
    EventsGrid *m_grid;
};

} // namespace vexo
