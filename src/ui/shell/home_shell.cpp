#include "ui/shell/home_shell.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/navigation.h"
#include "core/ops/shell_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "services/error_log.h"
#include "services/lock_service.h"
#include "ui/icons.h"
#include "ui/screens/screen_factory.h"
#include "ui/shell/hotkeys.h"
#include "ui/shell/notification_centre.h"
#include "ui/shell/section_intro.h"
#include "ui/shell/shell_bridges.h"
#include "ui/shell/shell_widgets.h"
#include "ui/shell/side_panel.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/welcome_dialog.h"
#include "ui/widgets/vexo_widgets.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vexo {

namespace {

void logUncaught(const std::exception &e)
{
    ErrorLog::instance().write(QStringLiteral("uncaught"), QString::fromUtf8(e.what()), ErrorLog::currentStack());
}

QCoro::Task<> offerIntro(QPointer<QWidget> context, PortalSection section)
{
    try {
        co_await SectionIntro::maybeShow(context, section);
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

QGraphicsDropShadowEffect *raisedShadow(QWidget *w)
{
    auto *shadow = new QGraphicsDropShadowEffect(w);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 110));
    w->setGraphicsEffect(shadow);
    return shadow;
}

} // namespace

// The area right of the sidebar: the stack of views, moved by the transition, and the floating
// elements over it.
class ContentHost : public QWidget {
public:
    explicit ContentHost(HomeShell *shell) : QWidget(shell), m_shell(shell) {}
    void layoutStack()
    {
        if (m_shell->m_stack)
            m_shell->m_stack->setGeometry(0, int(m_shell->m_transitionOffset), width(), height());
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        layoutStack();
        m_shell->placeFloating();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Vexo::bg);
    }

private:
    HomeShell *m_shell;
};

class AssistantFab : public QAbstractButton {
public:
    explicit AssistantFab(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("assistantButton"));
        setFixedSize(56, 56);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QStringLiteral("Assistant  \u00b7  Ctrl+Shift+A"));
        setAttribute(Qt::WA_Hover);
        raisedShadow(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Vexo::purple;
        if (isDown())
            fill = fill.darker(112);
        else if (underMouse())
            fill = fill.lighter(110);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        p.setFont(iconFont(24));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, glyphText(QStringLiteral("auto_awesome")));
    }
};

class FocusPill : public QAbstractButton {
public:
    explicit FocusPill(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("focusPill"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        raisedShadow(this);
    }
    void sync()
    {
        auto &f = ShellFocus::instance();
        m_running = f.running();
        m_locked = bool(f.profile);
        m_label = f.remainingLabel();
        setFixedSize(sizeHint());
        update();
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override
    {
        const int text = figuresWidth(QFontMetrics(vFont(14, 800)), m_label);
        return {14 + 16 + 7 + text + (m_locked ? 6 + 12 : 0) + 14, 9 + 20 + 9};
    }
    // Every digit takes the width of the widest one, so the pill keeps its size as the time runs.
    static int digitCell(const QFontMetrics &fm)
    {
        int cell = 0;
        for (char c = '0'; c <= '9'; ++c)
            cell = std::max(cell, fm.horizontalAdvance(QChar::fromLatin1(c)));
        return cell;
    }
    static int figuresWidth(const QFontMetrics &fm, const QString &s)
    {
        const int cell = digitCell(fm);
        int w = 0;
        for (const QChar c : s)
            w += c.isDigit() ? cell : fm.horizontalAdvance(c);
        return w;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        p.setPen(QPen(withAlphaF(Vexo::purpleHi, 0.70), 1.2));
        p.setBrush(m_running ? Vexo::purpleDeep : Vexo::panel2);
        p.drawRoundedRect(r, 24 > r.height() / 2 ? r.height() / 2 : 24, r.height() / 2);
        int x = 14;
        const int cy = height() / 2;
        p.setFont(iconFont(16));
        p.setPen(m_running ? QColor(Qt::white) : Vexo::purpleHi);
        p.drawText(QRect(x, cy - 8, 16, 16), Qt::AlignCenter,
                   glyphText(m_running ? QStringLiteral("timer_rounded") : QStringLiteral("pause_rounded")));
        x += 16 + 7;
        QFont f = vFont(14, 800);
        p.setFont(f);
        p.setPen(m_running ? QColor(Qt::white) : Vexo::text);
        const QFontMetrics fm = p.fontMetrics();
        const int cell = digitCell(fm);
        for (const QChar c : m_label) {
            const int cw = c.isDigit() ? cell : fm.horizontalAdvance(c);
            p.drawText(QRect(x, 0, cw, height()), Qt::AlignCenter, QString(c));
            x += cw;
        }
        x += 6;
        if (m_locked) {
            p.setFont(iconFont(12));
            p.setPen(m_running ? QColor(255, 255, 255, 217) : Vexo::muted);
            p.drawText(QRect(x, cy - 6, 12, 12), Qt::AlignCenter, glyphText(QStringLiteral("lock_rounded")));
        }
    }

private:
    bool m_running = false;
    bool m_locked = false;
    QString m_label;
};

// The narrow layout's bar: menu, the view's title, New project (projects only), search, bell.
class AppBar : public QWidget {
public:
    explicit AppBar(HomeShell *shell) : QWidget(shell)
    {
        setObjectName(QStringLiteral("appBar"));
        setFixedHeight(56);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 0, 8, 0);
        row->setSpacing(2);
        menu = new GlyphButton(QStringLiteral("menu_rounded"), 22, 8, 10, this);
        menu->setObjectName(QStringLiteral("appBarMenu"));
        menu->setToolTip(QStringLiteral("Menu"));
        row->addWidget(menu);
        row->addSpacing(6);
        title = new QLabel(this);
        title->setObjectName(QStringLiteral("appBarTitle"));
        title->setFont(vFont(17, 700, true));
        row->addWidget(title, 1);
        add = new GlyphButton(QStringLiteral("add_rounded"), 22, 8, 10, this);
        add->setObjectName(QStringLiteral("appBarAdd"));
        add->setToolTip(QStringLiteral("New project"));
        row->addWidget(add);
        search = new GlyphButton(QStringLiteral("search_rounded"), 20, 9, 10, this);
        search->setObjectName(QStringLiteral("appBarSearch"));
        search->setToolTip(QStringLiteral("Search"));
        row->addWidget(search);
        bell = new GlyphButton(QStringLiteral("notifications_none_rounded"), 20, 9, 10, this);
        bell->setObjectName(QStringLiteral("appBarBell"));
        bell->setToolTip(QStringLiteral("Notifications"));
        row->addWidget(bell);
        connect(menu, &QAbstractButton::clicked, shell, &HomeShell::openDrawer);
        connect(add, &QAbstractButton::clicked, shell, [] { portalAddTick().advance(); });
        connect(search, &QAbstractButton::clicked, shell, &HomeShell::openSearch);
        connect(bell, &QAbstractButton::clicked, shell, &HomeShell::openNotificationCentre);
    }
    void sync(int index, int alerts)
    {
        title->setText(viewLabel(index));
        add->setVisible(index == int(PortalSection::projects));
        bell->setBadge(alerts);
    }
    GlyphButton *menu, *add, *search, *bell;
    QLabel *title;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Vexo::bg2);
        p.fillRect(QRect(0, height() - 1, width(), 1), Vexo::line);
    }
};

// The narrow layout's start drawer: every section of the user's order but Gaming, then Settings.
// It lists switched-off sections too; the shell's fallback answers those.
class NavDrawer : public QWidget {
public:
    explicit NavDrawer(HomeShell *shell) : QWidget(shell), m_shell(shell)
    {
        setObjectName(QStringLiteral("navDrawer"));
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto *head = new QHBoxLayout;
        head->setContentsMargins(18, 18, 12, 12);
        head->setSpacing(9);
        head->addWidget(new LogoTile(30, 8, 16, this));
        auto *t = new QLabel(QStringLiteral("VeXo Portal"), this);
        setTextRole(t, TextRole::titleMedium);
        head->addWidget(t, 1);
        lay->addLayout(head);
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lay->addWidget(m_scroll, 1);
    }
    std::function<void(int)> onChoose;

    void sync(const QList<PortalSection> &order, int index)
    {
        QStringList key;
        for (PortalSection s : order)
            key << sectionName(s);
        if (key != m_key) {
            m_key = key;
            auto *list = new QWidget;
            auto *col = new QVBoxLayout(list);
            col->setContentsMargins(8, 0, 8, 12);
            col->setSpacing(0);
            m_rows.clear();
            for (PortalSection s : order) {
                if (s == PortalSection::gaming)
                    continue;
                col->addWidget(makeRow(int(s), list));
            }
            auto *rule = new LineRule(Qt::Horizontal, list);
            col->addSpacing(6);
            col->addWidget(rule);
            col->addSpacing(6);
            col->addWidget(makeRow(kSettingsIdx, list));
            col->addStretch(1);
            m_scroll->setWidget(list);
        }
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            it.value()->setProperty("current", it.key() == index);
            it.value()->update();
        }
    }

private:
    class Row : public QWidget {
    public:
        Row(int index, NavDrawer *drawer, QWidget *parent) : QWidget(parent), m_index(index), m_drawer(drawer)
        {
            setObjectName(QStringLiteral("drawer_") +
                          (index == kSettingsIdx ? QStringLiteral("settings") : sectionName(PortalSection(index))));
            setFixedHeight(44);
            setCursor(Qt::PointingHandCursor);
            setAttribute(Qt::WA_Hover);
        }

    protected:
        void mousePressEvent(QMouseEvent *e) override { e->accept(); }
        void mouseReleaseEvent(QMouseEvent *e) override
        {
            if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_drawer->onChoose)
                m_drawer->onChoose(m_index);
        }
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const bool current = property("current").toBool() && m_index != kSettingsIdx;
            if (current || underMouse()) {
                p.setPen(Qt::NoPen);
                p.setBrush(current ? Vexo::panel2 : withAlphaF(Vexo::purpleHi, 0.07));
                p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 10, 10);
            }
            p.setFont(iconFont(20));
            p.setPen(current ? Vexo::purpleHi : Vexo::muted);
            p.drawText(QRect(14, 0, 20, height()), Qt::AlignCenter, glyphText(viewIcon(m_index)));
            p.setFont(vFont(14, current ? 600 : 400));
            p.setPen(current ? Vexo::text : Vexo::muted);
            p.drawText(QRect(14 + 20 + 16, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       viewLabel(m_index));
        }

    private:
        int m_index;
        NavDrawer *m_drawer;
    };

    QWidget *makeRow(int index, QWidget *parent)
    {
        auto *row = new Row(index, this, parent);
        m_rows.insert(index, row);
        return row;
    }

    HomeShell *m_shell;
    QScrollArea *m_scroll;
    QStringList m_key;
    QHash<int, QWidget *> m_rows;
};

// ---------------------------------------------------------------------------------------------

HomeShell::HomeShell(QWidget *parent) : QWidget(parent), m_order(allSections())
{
    setObjectName(QStringLiteral("homeShell"));
    setFocusPolicy(Qt::StrongFocus);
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
    main->addWidget(m_appBar);
    m_stack = nullptr;
    m_content = new ContentHost(this);
    m_stack = new QStackedWidget(m_content);
    m_stack->setObjectName(QStringLiteral("sectionStack"));
    for (int i = 0; i <= kSettingsIdx; ++i) {
        auto *placeholder = new QWidget;
        placeholder->setProperty("placeholder", true);
        m_stack->addWidget(placeholder);
    }
    m_fade = new QGraphicsOpacityEffect(m_stack);
    m_fade->setEnabled(false);
    m_stack->setGraphicsEffect(m_fade);
    main->addWidget(m_content, 1);
    row->addLayout(main, 1);

    m_pill = new FocusPill(m_content);
    m_fab = new AssistantFab(m_content);
    connect(m_fab, &QAbstractButton::clicked, this, &HomeShell::openAssistant);
    connect(m_pill, &QAbstractButton::clicked, this, [this] { goSection(PortalSection::focus); });

    // the transition: the new view starts 8 px low at 35 % and settles in place
    m_transition.setDuration(240);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        m_transitionOffset = (1.0 - t) * 8.0;
        m_fade->setOpacity(0.35 + 0.65 * t);
        m_content->layoutStack();
    });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        m_transitionOffset = 0;
        m_fade->setEnabled(false);
        m_content->layoutStack();
    });

    connect(m_sidebar, &Sidebar::itemTapped, this, &HomeShell::onNavItemTapped);
    connect(m_sidebar, &Sidebar::backTapped, this, &HomeShell::back);
    connect(m_sidebar, &Sidebar::searchTapped, this, &HomeShell::openSearch);
    connect(m_sidebar, &Sidebar::bellTapped, this, &HomeShell::openNotificationCentre);
    connect(m_sidebar, &Sidebar::compactTapped, this, &HomeShell::toggleCompact);
    connect(m_sidebar, &Sidebar::groupTapped, this, &HomeShell::toggleGroup);

    installShortcuts();
    ensureView(0);
    m_stack->setCurrentIndex(0);

    // start: reloads, the sidebar's own settings, listeners, the mounted flag, the clock
    m_live = new LiveReload(this, [this](LiveReload::Ticket t) { load(t); });
    m_live->reloadNow();
    loadSidebarSettings();
    connect(&ShellAlerts::instance().openCenter, &ObservableInt::valueChanged, this, &HomeShell::onOpenCentreRequest);
    connect(&LockService::instance().locked, &ObservableValue::valueChanged, this, [this](const QVariant &locked) {
        if (!locked.toBool())
            onOpenCentreRequest(ShellAlerts::instance().openCenter.value());
    });
    // A click that came while no shell was there (locked at start) is answered now.
    if (ShellAlerts::instance().openCenter.value())
        QTimer::singleShot(0, this, [this] { onOpenCentreRequest(ShellAlerts::instance().openCenter.value()); });
    connect(&portalNav(), &ObservableValue::valueChanged, this, &HomeShell::onPortalNav);
    setPortalShellMounted(true);
    connect(&ShellFocus::instance(), &ShellFocus::changed, this, &HomeShell::onFocusTick);
    m_repaintTimer.setInterval(30000);
    connect(&m_repaintTimer, &QTimer::timeout, this, &HomeShell::refresh);
    m_repaintTimer.start();

    refresh();
}

HomeShell::~HomeShell() { setPortalShellMounted(false); }

// ---- loading ----

void HomeShell::load(LiveReload::Ticket ticket) { loadAll(ticket); }

QCoro::Task<> HomeShell::loadAll(LiveReload::Ticket ticket)
{
    // Every await checks the ticket: a shell that ended, or a newer load, stops this one early.
    try {
        const std::optional<QString> stored =
            co_await AppDb::instance().getSetting(QString::fromLatin1(settings_page::kSectionOrder));
        if (!ticket.current())
            co_return;
        const QHash<PortalSection, SectionRule> rules = co_await sectionRules(AppDb::instance());
        if (!ticket.current())
            co_return;
        m_order = parseSectionOrder(stored);
        m_rules = rules;
        refresh();
    } catch (const std::exception &e) {
        logUncaught(e); // the previous order and rules stay
    }
    try {
        auto job = ShellAlerts::instance().compute();
        const QList<PortalAlert> alerts = co_await std::move(job);
        if (!ticket.current())
            co_return;
        m_alertCount = int(alerts.size());
        refresh();
    } catch (const std::exception &e) {
        logUncaught(e);
    }
    if (ticket.current()) {
        m_loaded = true;
        m_finishedGeneration = ticket.generation();
    }
}

bool HomeShell::settled() const { return !m_live->pending() && m_finishedGeneration == m_live->generation(); }

QCoro::Task<> HomeShell::loadSidebarSettings()
{
    QPointer<HomeShell> self(this);
    try {
        const auto compact =
            co_await AppDb::instance().getSetting(QString::fromLatin1(shell_settings::kSidebarCompact));
        if (!self)
            co_return;
        const auto folded = co_await AppDb::instance().getSetting(QString::fromLatin1(shell_settings::kNavFolded));
        if (!self)
            co_return;
        if (compact.value_or(QString()) == QLatin1String("1"))
            self->m_compact = true;
        if (folded && !folded->isEmpty())
            for (const QString &part : folded->split(QLatin1Char(',')))
                if (!part.isEmpty())
                    self->m_folded.insert(part);
        self->refresh();
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

QCoro::Task<> HomeShell::writeSetting(QString key, QString value)
{
    try {
        co_await AppDb::instance().setSetting(key, value);
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

// ---- navigation ----

bool HomeShell::available(PortalSection s) const { return sectionAvailable(m_rules, s, Clock::current().time()); }

void HomeShell::go(int index)
{
    if (index < 0 || index > kSettingsIdx || index == m_nav.index())
        return;
    if (index < kSettingsIdx) {
        const auto s = PortalSection(index);
        const auto &focus = ShellFocus::instance();
        if (!focus.sectionAllowed(s)) {
            showSnack(this,
                      QStringLiteral("\U0001F512 ") + sectionLabel(s) +
                          QStringLiteral(" is locked while you focus \u2014 ") + focus.remainingLabel() +
                          QStringLiteral(" to go."),
                      2000);
            return;
        }
    }
    m_nav.go(index);
    refresh();
    introFor(index);
}

void HomeShell::goSection(PortalSection section) { go(int(section)); }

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
    QTimer::singleShot(0, this, [self, s] {
        if (!self)
            return;
        offerIntro(QPointer<QWidget>(self.data()), s);
    });
}

void HomeShell::onNavItemTapped(int index)
{
    if (index == kSettingsIdx) {
        go(index);
        return;
    }
    const auto s = PortalSection(index);
    const bool blocked = !ShellFocus::instance().sectionAllowed(s);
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
    portalNav().set(QVariant());
    goSection(*s);
}

void HomeShell::onOpenCentreRequest(int value)
{
    if (!value)
        return;
    QWidget *win = window();
    win->setWindowState(win->windowState() & ~Qt::WindowMinimized);
    win->show();
    win->raise();
    win->activateWindow();
    // The request stays pending behind the lock and is answered once it is lifted.
    if (LockService::instance().isLocked())
        return;
    ShellAlerts::instance().openCenter.set(0);
    openNotificationCentre();
}

void HomeShell::onFocusTick()
{
    auto &focus = ShellFocus::instance();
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
    m_compact = !m_compact;
    refresh();
    writeSetting(QString::fromLatin1(shell_settings::kSidebarCompact),
                 m_compact ? QStringLiteral("1") : QStringLiteral("0"));
}

void HomeShell::toggleGroup(NavGroup group)
{
    const QString name = navGroupName(group);
    if (m_folded.contains(name))
        m_folded.remove(name);
    else
        m_folded.insert(name);
    refresh();
    QStringList names(m_folded.begin(), m_folded.end());
    names.sort();
    writeSetting(QString::fromLatin1(shell_settings::kNavFolded), names.join(QLatin1Char(',')));
}

// ---- overlays and other parts of the shell ----

SidePanel *HomeShell::drawerPanel()
{
    if (!m_drawer) {
        m_drawer = new SidePanel(Qt::LeftEdge, 300, this);
        m_drawer->setObjectName(QStringLiteral("drawerPanel"));
        m_drawerView = new NavDrawer(this);
        m_drawer->setContent(m_drawerView);
        m_drawerView->onChoose = [this](int index) {
            go(index);
            m_drawer->close();
        };
    }
    return m_drawer;
}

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
        connect(m_centreView, &NotificationCentre::alertChosen, this, &HomeShell::goSection);
    }
    return m_centre;
}

NotificationCentre *HomeShell::notificationCentre()
{
    centrePanel();
    return m_centreView;
}

void HomeShell::openNotificationCentre()
{
    if (m_drawer)
        m_drawer->close();
    notificationCentre()->reload();
    m_centre->open();
}

void HomeShell::openDrawer()
{
    drawer()->sync(m_order, m_nav.index());
    m_drawer->open();
}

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
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        sc->setAutoRepeat(true);
        connect(sc, &QShortcut::activated, this, std::move(fn));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { openSearch(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [this] { openQuickCapture(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { openAssistant(); });
    bind(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_A), [this] { openAssistant(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Slash), [this] { openHotkeys(); });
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

void HomeShell::ensureView(int index)
{
    QWidget *current = m_stack->widget(index);
    if (!current || !current->property("placeholder").toBool())
        return;
    const int shown = m_stack->currentIndex();
    QWidget *view = createViewAt(index);
    view->setProperty("viewIndex", index);
    m_stack->removeWidget(current);
    current->deleteLater();
    m_stack->insertWidget(index, view);
    if (shown >= 0)
        m_stack->setCurrentIndex(shown);
}

QWidget *HomeShell::viewAt(int index) const
{
    QWidget *w = m_stack->widget(index);
    return w && !w->property("placeholder").toBool() ? w : nullptr;
}

QWidget *HomeShell::shownView() const { return m_stack->currentWidget(); }

QWidget *HomeShell::assistantButton() const { return m_fab; }
QWidget *HomeShell::focusPill() const { return m_pill; }

int HomeShell::cornerOffset() const { return m_narrow ? 86 : 16; }

void HomeShell::refresh()
{
    const QDateTime now = Clock::current();
    m_nav.fallBack(m_rules, now.time());
    for (int i : m_nav.visited())
        ensureView(i);
    const int index = m_nav.index();
    if (m_stack->currentIndex() != index) {
        m_stack->setCurrentIndex(index);
        if (index != m_shownIndex)
            startTransition();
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
    st.allowed = [](PortalSection s) { return ShellFocus::instance().sectionAllowed(s); };
    m_sidebar->setState(st);
    m_appBar->sync(index, m_alertCount);
    if (m_drawer && m_drawer->isOpen())
        m_drawerView->sync(m_order, index);

    const auto &focus = ShellFocus::instance();
    m_pill->setVisible(focus.active() && index != int(PortalSection::focus));
    if (m_pill->isVisible())
        m_pill->sync();
    m_fab->setVisible(index != int(PortalSection::assistant));
    placeFloating();
}

void HomeShell::startTransition()
{
    m_transition.stop();
    m_fade->setEnabled(true);
    m_fade->setOpacity(0.35);
    m_transitionOffset = 8;
    m_content->layoutStack();
    m_transition.start();
}

void HomeShell::placeFloating()
{
    const int corner = cornerOffset();
    const int w = m_content->width(), h = m_content->height();
    m_fab->move(w - 16 - m_fab->width(), h - corner - m_fab->height());
    m_pill->move(w - 16 - m_pill->width(), h - (corner + 64) - m_pill->height());
    m_pill->raise();
    m_fab->raise();
}

void HomeShell::applyLayout()
{
    // a width that is not a number counts as wide; the window decides, as for vMobile
    const bool narrow = window()->width() < kNarrowBelow;
    m_narrow = narrow;
    m_sidebar->setVisible(!narrow);
    m_divider->setVisible(!narrow);
    m_appBar->setVisible(narrow);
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
    QPointer<HomeShell> self(this);
    try {
        const auto done = co_await AppDb::instance().getSetting(QString::fromLatin1(shell_settings::kOnboarded));
        if (done || !self)
            co_return;
        co_await AppDb::instance().setSetting(QString::fromLatin1(shell_settings::kOnboarded), QStringLiteral("done"));
        if (!self)
            co_return;
        const bool hasProject = co_await hasAnyProject();
        if (hasProject || !self)
            co_return;
        auto *dialog = new WelcomeDialog(self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &WelcomeDialog::chosen, self, &HomeShell::onWelcomeChoice);
        dialog->open();
    } catch (const std::exception &e) {
        logUncaught(e);
    }
}

void HomeShell::onWelcomeChoice(int choice, const QString &name)
{
    if (!name.isEmpty())
        writeSetting(QString::fromLatin1(dash_settings::kUserName), name);
    if (choice == WelcomeDialog::pairDevice)
        go(kSettingsIdx);
}

} // namespace vexo
