// The content of the main window once the app is unlocked: the sidebar (or, on narrow windows,
// an app bar with a drawer), one stack that keeps every visited section alive, a short
// transition on every change, the floating assistant button and focus pill, the notification
// centre, the first-run welcome, the introductions and the global keys. It owns the current
// section and answers the navigation requests of the rest of the program.
#pragma once

#include "core/records/sections.h"
#include "ui/kit/live_reload.h"
#include "ui/kit/nav_model.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace vexo {

class Sidebar;
class SidePanel;
class NotificationCentre;
class LineRule;
class ContentHost;
class FocusPill;
class AssistantFab;
class FabClearance;
class AppBar;
class NavDrawer;

class HomeShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 640;

    explicit HomeShell(QWidget *parent = nullptr);
    ~HomeShell() override;

    // Navigation (the shell's own routes and the tests use these).
    void go(int index);
    void goSection(PortalSection section);
    void back();
    void openNotificationCentre();
    void openDrawer();
    void openSearch();
    void openAssistant();
    void openQuickCapture();
    void openHotkeys();

    // State, for the tests and the views around.
    int currentIndex() const { return m_nav.index(); }
    const NavState &nav() const { return m_nav; }
    const QList<PortalSection> &order() const { return m_order; }
    bool compact() const { return m_compact; }
    const QSet<QString> &folded() const { return m_folded; }
    int alertCount() const { return m_alertCount; }
    bool narrow() const { return m_narrow; }
    int cornerOffset() const;         // bottom offset of the floating elements
    QWidget *viewAt(int index) const; // the created view, or null while only a placeholder
    QWidget *shownView() const;
    // The side panels are made when first asked for: the first frame has no use for them.
    SidePanel *drawerPanel();
    SidePanel *centrePanel();
    NotificationCentre *notificationCentre();
    QWidget *assistantButton() const;
    QWidget *focusPill() const;
    // The first load of rules, order and alerts has been applied.
    bool loaded() const { return m_loaded; }
    // No reload is waiting or under way (tests).
    bool settled() const;

    // Re-evaluates time windows and redraws (the 30-second repaint does this).
    void refresh();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void load(LiveReload::Ticket ticket);
    QCoro::Task<> loadAll(LiveReload::Ticket ticket);
    QCoro::Task<> loadSidebarSettings();
    QCoro::Task<> maybeOnboard();
    QCoro::Task<> writeSetting(QCoro::Task<> write);
    void introFor(int index);
    void onPortalNav(const QVariant &value);
    void onOpenCentreRequest(int value);
    void onFocusTick();
    void onNavItemTapped(int index);
    void toggleCompact();
    void toggleGroup(NavGroup group);
    void onWelcomeChoice(int choice, const QString &name);
    void applyLayout();
    void installShortcuts();
    bool available(PortalSection s) const;
    NavDrawer *drawer(); // made with its panel
    void placeFloating();

    NavState m_nav;
    QList<PortalSection> m_order;
    QHash<PortalSection, SectionRule> m_rules;
    bool m_compact = false;
    QSet<QString> m_folded;
    int m_alertCount = 0;
    bool m_narrow = false;
    bool m_loaded = false;
    bool m_countWaits = false;   // the alert count waits for the start's end
    bool m_countSkipped = false; // a pass went without it
    quint64 m_finishedGeneration = 0;
    bool m_firstShow = true;
    int m_shownIndex = 0;

    Sidebar *m_sidebar;
    LineRule *m_divider;
    AppBar *m_appBar;
    ContentHost *m_content;
    AssistantFab *m_fab;
    FabClearance *m_clearance;
    FocusPill *m_pill;
    SidePanel *m_drawer = nullptr;
    NavDrawer *m_drawerView = nullptr;
    SidePanel *m_centre = nullptr;
    NotificationCentre *m_centreView = nullptr;
    LiveReload *m_live;
    QTimer m_repaintTimer;
};

} // namespace vexo
