/*
 * Builds the shell's widgets and keeps them in step with one navigation state. Taps, shortcuts and
 * outside requests change m_nav, m_order, m_rules or the sidebar's fields and then call refresh,
 * which pushes the whole state into the content, sidebar, app bar, open drawer and floating
 * buttons. Stored data arrives through coroutines that check after an await whether their result
 * is still wanted before they apply it. Size changes go through applyLayout, which picks the wide
 * or narrow arrangement.
 */
#include "ui/shell/home_shell.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/navigation.h"
#include "core/ops/shell_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "services/alerts_service.h"
#include "services/boot_trace.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "services/lock_service.h"
#include "ui/kit/glyph_button.h"
#include "ui/shell/app_bar.h"
#include "ui/shell/content_host.h"
#include "ui/shell/fab_clearance.h"
#include "ui/shell/floating_buttons.h"
#include "ui/shell/line_rule.h"
#include "ui/shell/nav_drawer.h"
#include "ui/shell/notification_centre.h"
#include "ui/shell/shell_bridges.h"
#include "ui/shell/side_panel.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/welcome_dialog.h"
#include "ui/widgets/hotkeys.h"
#include "ui/widgets/section_intro.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Nobody awaits the coroutines started here, so their exceptions have to end in the log instead of
// reaching a caller.
void logUncaught(const std::exception &e)
{
    ErrorLog::instance().write(QStringLiteral("uncaught"), QString::fromUtf8(e.what()), ErrorLog::currentStack());
}

// The context is a QPointer held by value because the call is started from a timer and its widget
// may be gone before the coroutine ends.
QCoro::Task<> offerIntro(QPointer<QWidget> context, PortalSection section)
{
    try {
        co_await SectionIntro::maybeShow(context, section);
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

} // namespace

// The order matters: the widgets exist before the signals that use them are connected, and all of
// them exist before the first refresh. Loading starts here too, but the first refresh draws with
// the defaults without waiting for it.
HomeShell::HomeShell(QWidget *parent) : QWidget(parent), m_order(allSections())
{
    setObjectName(QStringLiteral("homeShell"));
    setFocusPolicy(Qt::StrongFocus);
    // Each section starts with a default rule, so the first refresh has an entry for it before
    // loadAll replaces the table.
    for (PortalSection s : allSections())
        m_rules.insert(s, SectionRule{});

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new Sidebar(this);
    row->addWidget(m_sidebar);
    m_divider = new LineRule(Qt::Vertical, this);
    row->addWidget(m_divider);
    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_appBar = new AppBar(this);
    // Hidden until applyLayout finds the window narrow: a wide first frame then lays out no
    // part of it (its title alone is a font of its own).
    m_appBar->hide();
    main->addWidget(m_appBar);
    m_content = new ContentHost(this);
    main->addWidget(m_content, 1);
    row->addLayout(main, 1);

    // Both buttons are children of the content, so their positions are relative to it and not to
    // the whole shell.
    m_pill = new FocusPill(m_content);
    m_fab = new AssistantFab(m_content);
    // Made before onResized is set, because placeFloating uses the clearance as well as the two
    // buttons. The lambda asks for the shown view at each call, as that changes with navigation.
    m_clearance = new FabClearance(m_content, m_fab, [this] { return m_content->shownView(); });
    m_content->onResized = [this] { placeFloating(); };
    connect(m_fab, &QAbstractButton::clicked, this, &HomeShell::openAssistant);
    connect(m_pill, &QAbstractButton::clicked, this, [this] { goSection(PortalSection::focus); });

    connect(m_appBar->menu, &QAbstractButton::clicked, this, &HomeShell::openDrawer);
    connect(m_appBar->search, &QAbstractButton::clicked, this, &HomeShell::openSearch);
    connect(m_appBar->bell, &QAbstractButton::clicked, this, &HomeShell::openNotificationCentre);
    connect(m_sidebar, &Sidebar::itemTapped, this, &HomeShell::onNavItemTapped);
    connect(m_sidebar, &Sidebar::backTapped, this, &HomeShell::back);
    connect(m_sidebar, &Sidebar::searchTapped, this, &HomeShell::openSearch);
    connect(m_sidebar, &Sidebar::bellTapped, this, &HomeShell::openNotificationCentre);
    connect(m_sidebar, &Sidebar::compactTapped, this, &HomeShell::toggleCompact);
    connect(m_sidebar, &Sidebar::groupTapped, this, &HomeShell::toggleGroup);

    installShortcuts();
    m_content->ensureView(0);
    m_content->setCurrentIndex(0);

    // start: reloads, the sidebar's own settings, listeners, the mounted flag, the clock
    // The bell's count scans whole tables on the store's reader: it waits until the start is
    // over, and a pass then reads it (the bell shows none meanwhile).
    m_countWaits = true;
    // If a pass reaches the alert count before the start is over, it leaves m_countSkipped set and
    // the callback below asks for another pass. If it gets there later, m_countWaits is already
    // false and the pass counts by itself.
    m_live = new LiveReload(this, [this](LiveReload::Ticket t) { load(t); });
    BootTrace::afterStart(this, [this] {
        m_countWaits = false;
        if (m_countSkipped)
            m_live->reloadNow();
    });
    m_live->reloadNow();
    loadSidebarSettings();
    connect(&AlertsService::instance().openCenter, &ObservableInt::valueChanged, this, &HomeShell::onOpenCentreRequest);
    // Unlocking asks again with the stored value, since a request that met the lock was left in
    // openCenter.
    connect(&LockService::instance().locked, &ObservableValue::valueChanged, this, [this](const QVariant &locked) {
        if (!locked.toBool())
            onOpenCentreRequest(AlertsService::instance().openCenter.value());
    });
    // A click that came while no shell was there (locked at start) is answered now.
    if (AlertsService::instance().openCenter.value())
        QTimer::singleShot(0, this, [this] { onOpenCentreRequest(AlertsService::instance().openCenter.value()); });
    // Connected before the mounted flag goes up, so that whoever sees the flag also has a listener
    // for its request.
    connect(&portalNav(), &ObservableValue::valueChanged, this, &HomeShell::onPortalNav);
    setPortalShellMounted(true);
    connect(&FocusService::instance(), &FocusService::changed, this, &HomeShell::onFocusTick);
    // Time windows open and close without any event, so a section whose window starts at 9:00
    // shows as available about half a minute later at worst.
    m_repaintTimer.setInterval(30000);
    connect(&m_repaintTimer, &QTimer::timeout, this, &HomeShell::refresh);
    m_repaintTimer.start();

    refresh();
}

HomeShell::~HomeShell() { setPortalShellMounted(false); }

// ---- loading ----

void HomeShell::load(LiveReload::Ticket ticket) { loadAll(ticket); }

// Loads in two independent steps: first the section order and rules, then the alert count. Each
// step has its own catch, so a failure in the first still lets the count be read.
QCoro::Task<> HomeShell::loadAll(LiveReload::Ticket ticket)
{
    // Every await checks the ticket: a shell that ended, or a newer load, stops this one early.
    try {
        // Order and rules are both read before either is stored, so a failed or outdated pass
        // cannot leave a new order beside old rules.
        const QString stored = co_await settings::get(settings_page::kSectionOrder);
        if (!ticket.current())
            co_return;
        const QHash<PortalSection, SectionRule> rules = co_await ops::sectionRules(AppDb::instance());
        if (!ticket.current())
            co_return;
        m_order = parseSectionOrder(stored);
        m_rules = rules;
        refresh();
    } catch (const std::exception &e) {
        logUncaught(e); // the previous order and rules stay
    }
    // Written on each pass that gets here, so a later pass that does count also clears the mark.
    m_countSkipped = m_countWaits;
    if (!m_countWaits) {
        try {
            auto job = AlertsService::instance().compute();
            const QList<PortalAlert> alerts = co_await std::move(job);
            if (!ticket.current())
                co_return;
            m_alertCount = int(alerts.size());
            refresh();
        } catch (const std::exception &e) {
            logUncaught(e);
        }
    }
    // Reached after a logged failure too: loaded means that a pass ran to its end, not that each
    // read succeeded. An overtaken pass does not record its generation.
    if (ticket.current()) {
        m_loaded = true;
        m_finishedGeneration = ticket.generation();
    }
}

// Both halves are needed: pending covers a reload still waiting, and the comparison covers one
// under way, whose generation is not yet recorded as finished.
bool HomeShell::settled() const { return !m_live->pending() && m_finishedGeneration == m_live->generation(); }

// Runs once from the constructor and has no ticket, so a QPointer tells after each await whether
// the shell still exists.
QCoro::Task<> HomeShell::loadSidebarSettings()
{
    QPointer<HomeShell> self(this);
    try {
        const bool compact = co_await settings::get(shell_settings::kSidebarCompact);
        if (!self)
            co_return;
        const QString folded = co_await settings::get(shell_settings::kNavFolded);
        if (!self)
            co_return;
        // Only a stored true is applied; false is the field's default already.
        if (compact)
            self->m_compact = true;
        // Empty parts are dropped, so "a,,b" folds just a and b.
        if (!folded.isEmpty())
            for (const QString &part : folded.split(QLatin1Char(',')))
                if (!part.isEmpty())
                    self->m_folded.insert(part);
        self->refresh();
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

// Takes the task by value, which moves it into this coroutine's own frame. Nothing after the await
// touches the shell, so a write may finish after the shell is gone.
QCoro::Task<> HomeShell::writeSetting(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

// ---- navigation ----

bool HomeShell::available(PortalSection s) const { return sectionAvailable(m_rules, s, Clock::current().time()); }

// The common way into a section, and the place where a focus session's lock is enforced. An index
// outside 0 to kSettingsIdx, or the current one, is ignored without a message.
void HomeShell::go(int index)
{
    if (index < 0 || index > kSettingsIdx || index == m_nav.index())
        return;
    // Settings comes after the sections and is not a PortalSection, so it must not be cast to one
    // and skips the lock check.
    if (index < kSettingsIdx) {
        const auto s = PortalSection(index);
        const auto &focus = FocusService::instance();
        if (!focus.sectionAllowed(s)) {
            showSnack(this,
                      QStringLiteral("\U0001F512 ") + sectionLabel(s) +
                          QStringLiteral(" is locked while you focus \u2014 ") + focus.remainingLabel() +
                          QStringLiteral(" to go."),
                      2000);
            return;
        }
    }
    // The index changes first, because refresh reads it back from m_nav to choose the view.
    m_nav.go(index);
    refresh();
    introFor(index);
}

void HomeShell::goSection(PortalSection section) { go(int(section)); }

// Returns without a redraw or an introduction when the history has nothing to go back to.
void HomeShell::back()
{
    if (!m_nav.back())
        return;
    refresh();
    introFor(m_nav.index());
}

void HomeShell::introFor(int index)
{
    if (index == kSettingsIdx)
        return;
    QPointer<HomeShell> self(this);
    const auto s = PortalSection(index);
    // Waits for the next turn of the event loop, so the current click or key is dealt with before
    // an introduction can appear.
    QTimer::singleShot(0, this, [self, s] {
        if (!self)
            return;
        offerIntro(QPointer<QWidget>(self.data()), s);
    });
}

// Distinguishes two reasons for a closed section: a focus lock is passed on to go, which explains
// it, while a closed time window is explained here and leaves the current section as it is.
void HomeShell::onNavItemTapped(int index)
{
    if (index == kSettingsIdx) {
        go(index);
        return;
    }
    const auto s = PortalSection(index);
    const bool blocked = !FocusService::instance().sectionAllowed(s);
    if (available(s) || blocked) {
        go(index); // a blocked section gets the focus message there
        return;
    }
    showSnack(this, sectionLabel(s) + QStringLiteral(" is available ") + m_rules.value(s).windowLabel() +
                        QStringLiteral(" \u2014 set in Settings"));
}

void HomeShell::onPortalNav(const QVariant &value)
{
    const auto s = requestedSection(value);
    if (!s)
        return;
    // Cleared before moving, so the request is used once and a later one for the same section is
    // again a change from empty.
    portalNav().set(QVariant());
    goSection(*s);
}

// Brings the window forward even when the lock is on, so that the user can unlock it. Zero means
// no request.
void HomeShell::onOpenCentreRequest(int value)
{
    if (!value)
        return;
    QWidget *win = window();
    // Removes only the minimized bit, so a maximized window comes back maximized.
    win->setWindowState(win->windowState() & ~Qt::WindowMinimized);
    win->show();
    win->raise();
    win->activateWindow();
    // The request stays pending behind the lock and is answered once it is lifted.
    if (LockService::instance().isLocked())
        return;
    // Setting 0 may call this slot again, and the check at its top then ends that call at once.
    AlertsService::instance().openCenter.set(0);
    openNotificationCentre();
}

// Runs on each change of the focus service. Both messages are optionals that are copied and then
// reset before they are shown, so the next change does not show the same one again.
void HomeShell::onFocusTick()
{
    auto &focus = FocusService::instance();
    if (focus.justCompleted) {
        const int minutes = *focus.justCompleted;
        focus.justCompleted.reset();
        showSnack(this, QStringLiteral("Focus session complete \U0001F389 %1 min logged").arg(minutes));
    }
    if (focus.failedLog) {
        const QString why = *focus.failedLog;
        focus.failedLog.reset();
        showSnack(this, QStringLiteral("Couldn't log the session: ") + why);
    }
    refresh();
}

void HomeShell::toggleCompact()
{
    // Applied and drawn before the write, so the sidebar does not wait for the store; a failed
    // write is only logged.
    m_compact = !m_compact;
    refresh();
    writeSetting(settings::set(shell_settings::kSidebarCompact, m_compact));
}

void HomeShell::toggleGroup(NavGroup group)
{
    const QString name = navGroupName(group);
    if (m_folded.contains(name))
        m_folded.remove(name);
    else
        m_folded.insert(name);
    refresh();
    // A QSet has no fixed order, so the names are sorted to store the same text for the same set:
    // folding b and then a gives "a,b". loadSidebarSettings splits at the commas, so a group name
    // must not contain one.
    QStringList names(m_folded.begin(), m_folded.end());
    names.sort();
    writeSetting(settings::set(shell_settings::kNavFolded, names.join(QLatin1Char(','))));
}

// ---- overlays and other parts of the shell ----

SidePanel *HomeShell::drawerPanel()
{
    // Built once and then kept; later calls return the same panel with its view.
    if (!m_drawer) {
        m_drawer = new SidePanel(Qt::LeftEdge, 300, this);
        m_drawer->setObjectName(QStringLiteral("drawerPanel"));
        m_drawerView = new NavDrawer(this);
        m_drawer->setContent(m_drawerView);
        // The drawer closes even if go refuses the section, which leaves the message about the
        // lock in view.
        m_drawerView->onChoose = [this](int index) {
            go(index);
            m_drawer->close();
        };
    }
    return m_drawer;
}

// Makes the panel first if needed, so m_drawerView is set when it is returned.
NavDrawer *HomeShell::drawer()
{
    drawerPanel();
    return m_drawerView;
}

SidePanel *HomeShell::centrePanel()
{
    if (!m_centre) {
        m_centre = new SidePanel(Qt::RightEdge, 380, this);
        m_centre->setObjectName(QStringLiteral("centrePanel"));
        m_centreView = new NotificationCentre(this);
        m_centre->setContent(m_centreView);
        connect(m_centreView, &NotificationCentre::closeRequested, m_centre, &SidePanel::close);
        // A chosen alert goes through goSection and so meets the same focus lock as a tap.
        connect(m_centreView, &NotificationCentre::alertChosen, this, &HomeShell::goSection);
    }
    return m_centre;
}

NotificationCentre *HomeShell::notificationCentre()
{
    centrePanel();
    return m_centreView;
}

// Closes the drawer first so the two side panels do not overlap. notificationCentre() creates
// m_centre on first use, so it has to come before the open call.
void HomeShell::openNotificationCentre()
{
    if (m_drawer)
        m_drawer->close();
    notificationCentre()->reload();
    m_centre->open();
}

void HomeShell::openDrawer()
{
    // refresh skips a closed drawer, so its order and current row may be old and are brought up to
    // date before it opens.
    drawer()->sync(m_order, m_nav.index());
    m_drawer->open();
}

// Does nothing while no search palette is registered in the hooks; the assistant and quick capture
// work the same way.
void HomeShell::openSearch()
{
    auto &hooks = ShellHooks::instance();
    if (hooks.searchPalette)
        hooks.searchPalette(this, [this](PortalSection s) { goSection(s); });
}

void HomeShell::openAssistant()
{
    auto &hooks = ShellHooks::instance();
    if (hooks.assistantOverlay)
        hooks.assistantOverlay(this);
}

void HomeShell::openQuickCapture()
{
    auto &hooks = ShellHooks::instance();
    if (hooks.quickCapture)
        hooks.quickCapture(this);
}

void HomeShell::openHotkeys() { showHotkeys(this); }

void HomeShell::installShortcuts()
{
    auto bind = [this](const QKeySequence &keys, std::function<void()> fn) {
        auto *sc = new QShortcut(keys, this);
        // The keys work only while the focus is in the shell or one of its children, which is why
        // the first show gives the shell the focus.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        sc->setAutoRepeat(true);
        connect(sc, &QShortcut::activated, this, std::move(fn));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { openSearch(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [this] { openQuickCapture(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { openAssistant(); });
    bind(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_A), [this] { openAssistant(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Slash), [this] { openHotkeys(); });
    // One press does one thing: with a panel open it closes that panel and leaves the section
    // unchanged.
    auto escape = [this] {
        // an open side panel closes first, like a dialog would
        if (m_centre && m_centre->isOpen())
            m_centre->close();
        else if (m_drawer && m_drawer->isOpen())
            m_drawer->close();
        else
            back();
    };
    bind(QKeySequence(Qt::Key_Escape), escape);
    bind(QKeySequence(Qt::Key_Back), [this] { back(); });
}

// ---- views and layout ----

QWidget *HomeShell::viewAt(int index) const { return m_content->viewAt(index); }

QWidget *HomeShell::shownView() const { return m_content->shownView(); }

QWidget *HomeShell::assistantButton() const { return m_fab; }
QWidget *HomeShell::focusPill() const { return m_pill; }

int HomeShell::cornerOffset() const { return m_narrow ? 86 : 16; }

// Safe to call repeatedly, as it derives all it shows from the fields. The fallback comes first
// because it may change the index that the rest of the method uses.
void HomeShell::refresh()
{
    const QDateTime now = Clock::current();
    m_nav.fallBack(m_rules, now.time());
    // Views are created before setCurrentIndex, so the stack has a real view to switch to.
    for (int i : m_nav.visited())
        m_content->ensureView(i);
    const int index = m_nav.index();
    if (m_content->currentIndex() != index) {
        m_content->setCurrentIndex(index);
        if (index != m_shownIndex)
            m_content->startTransition();
    }
    m_shownIndex = index;

    SidebarState st;
    st.order = m_order;
    st.rules = m_rules;
    st.compact = m_compact;
    st.folded = m_folded;
    st.alertCount = m_alertCount;
    st.canGoBack = !m_nav.history().isEmpty();
    st.index = index;
    st.now = now;
    // Captures nothing, so the sidebar may keep the function without holding on to this shell.
    st.allowed = [](PortalSection s) { return FocusService::instance().sectionAllowed(s); };
    m_sidebar->setState(st);
    m_appBar->sync(index, m_alertCount);
    if (m_drawer && m_drawer->isOpen())
        m_drawerView->sync(m_order, index);

    const auto &focus = FocusService::instance();
    // The pill leads to the focus section, so it is hidden there; the assistant's button is
    // likewise hidden in its own section.
    m_pill->setVisible(focus.active() && index != int(PortalSection::focus));
    if (m_pill->isVisible())
        m_pill->sync();
    m_fab->setVisible(index != int(PortalSection::assistant));
    // Comes after the pill's sync, which can change its size and with it the position it needs.
    placeFloating();
}

void HomeShell::placeFloating()
{
    placeFloatingButtons(m_content->size(), cornerOffset(), m_fab, m_pill);
    m_clearance->schedule();
}

void HomeShell::applyLayout()
{
    // a width that is not a number counts as wide; the window decides, as for vMobile
    const bool narrow = window()->width() < kNarrowBelow;
    // Set before placeFloating, because cornerOffset reads it: 639 px is narrow and gives 86, 640
    // px is wide and gives 16.
    m_narrow = narrow;
    m_sidebar->setVisible(!narrow);
    m_divider->setVisible(!narrow);
    m_appBar->setVisible(narrow);
    // The wide arrangement shows the sidebar, so an open drawer would offer the same navigation
    // twice.
    if (!narrow && m_drawer && m_drawer->isOpen())
        m_drawer->close();
    placeFloating();
}

void HomeShell::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyLayout();
}

void HomeShell::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    applyLayout();
    // A widget can be shown many times, for example after being hidden, but focus and the welcome
    // belong to the first time only.
    if (m_firstShow) {
        m_firstShow = false;
        setFocus(Qt::OtherFocusReason);
        QPointer<HomeShell> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->maybeOnboard();
        });
    }
}

// ---- first-run welcome ----

QCoro::Task<> HomeShell::maybeOnboard()
{
    // The dialog needs both no stored flag and no project. The shell may close during any of the
    // awaits, so self is checked after each.
    QPointer<HomeShell> self(this);
    try {
        const bool done = co_await settings::get(shell_settings::kOnboarded);
        if (done || !self)
            co_return;
        // Stored before the dialog opens, so the welcome is not offered again even if it is
        // dismissed. If this write fails, the exception skips the dialog.
        co_await settings::set(shell_settings::kOnboarded, true);
        if (!self)
            co_return;
        const bool hasProject = co_await hasAnyProject();
        if (hasProject || !self)
            co_return;
        auto *dialog = new WelcomeDialog(self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &WelcomeDialog::chosen, self, &HomeShell::onWelcomeChoice);
        // Returns at once; the dialog deletes itself on closing and reports through chosen.
        dialog->open();
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

void HomeShell::onWelcomeChoice(int choice, const QString &name)
{
    // An empty name leaves the stored one untouched.
    if (!name.isEmpty())
        writeSetting(settings::set(dash_settings::kUserName, name));
    if (choice == WelcomeDialog::pairDevice)
        go(kSettingsIdx);
}

} // namespace vexo
