#include "ui/frame/root_window.h"

#include "core/app_db.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"
#include "services/alerts_service.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "services/lock_service.h"
#include "services/sync_service.h"
#include "ui/frame/lock_screen.h"
#include "ui/frame/shell_factory.h"
#include "ui/frame/startup.h"
#include "ui/kit/exit_steps.h"
#include "ui/kit/restart.h"
#include "ui/kit/theme.h"
#include "ui/shell/restart_banner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <chrono>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace vexo {

QIcon appIcon()
{
    static QIcon icon = [] {
        loadVexoFonts(); // also registers the bundled resources
        // Drawn at the sizes asked for, when they are asked for: rendering every size up front
        // held back the first frame.
        return QIcon(QStringLiteral(":/vexo/icons/app.svg"));
    }();
    return icon;
}

namespace {

// Awaits a task to its end and ignores what it yields or throws; reports through `done`.
QCoro::Task<> finishInto(QCoro::Task<std::optional<QString>> task, std::shared_ptr<QFutureInterface<void>> done)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    done->reportFinished();
}

} // namespace

RootWindow::RootWindow(QWidget *parent)
    : QMainWindow(parent), quit([] { QApplication::exit(0); }), restart(&restartApplication)
{
    setObjectName(QStringLiteral("vexoRoot"));
    setWindowTitle(QStringLiteral("VeXo Portal"));
    // The window's icon is set once the first frame is out (see startup): its engine is a plugin
    // loaded on first use, milliseconds the first frame need not wait for.
    setMinimumSize(360, 420);
    resize(1280, 800);
    auto *central = new QWidget(this);
    auto *col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_banner = new RestartBanner(
        [this] {
            if (restart)
                restart();
        },
        central);
    col->addWidget(m_banner);
    m_gate = new LockGate([](QWidget *parent) { return createHomeShell(parent); }, central);
    col->addWidget(m_gate, 1);
    setCentralWidget(central);
    // A notification click brings the window forward at once, also while locked and before any
    // shell exists; the shell opens the centre once it can.
    connect(&AlertsService::instance().openCenter, &ObservableInt::valueChanged, this, [this](int v) {
        if (!v)
            return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });

    m_boundsTimer.setSingleShot(true);
    m_boundsTimer.setInterval(kBoundsSaveDelayMs);
    connect(&m_boundsTimer, &QTimer::timeout, this, &RootWindow::saveBoundsNow);
    initTray();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (answerSessionEnd(manager.allowsInteraction()))
            manager.cancel();
        manager.release();
    });
}

bool RootWindow::answerSessionEnd(bool mayAsk)
{
    if (!ExitSteps::anyUnsaved())
        return false;
    // The session waits for this answer: the question and the saves run here, in a loop of
    // their own.
    if (!mayAsk) {
        auto saving = ExitSteps::saveUnsaved();
        QCoro::waitFor(saving);
        return false;
    }
    showAndFocus();
    auto asking = ExitSteps::settleUnsaved(this);
    return !QCoro::waitFor(asking);
}

RootWindow::~RootWindow()
{
    if (m_tray)
        m_tray->hide();
}

void RootWindow::initTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qDebug().noquote() << "tray init failed: no system tray on this desktop";
        return;
    }
    m_tray = new QSystemTrayIcon(appIcon(), this);
    m_tray->setToolTip(QStringLiteral("VeXo Portal"));
    m_trayMenu = new QMenu(this);
    QAction *show = m_trayMenu->addAction(QStringLiteral("Open VeXo Portal"));
    show->setData(QStringLiteral("show"));
    m_trayMenu->addSeparator();
    QAction *exit = m_trayMenu->addAction(QStringLiteral("Exit"));
    exit->setData(QStringLiteral("exit"));
    connect(show, &QAction::triggered, this, &RootWindow::showAndFocus);
    connect(exit, &QAction::triggered, this, [this] { QCoro::connect(exitApp(), this, [] {}); });
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
            showAndFocus();
    });
    m_tray->show();
}

void RootWindow::showAndFocus()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QCoro::Task<> RootWindow::exitApp()
{
    if (m_exiting)
        co_return;
    m_exiting = true;
    QPointer<RootWindow> self(this);
    // Nothing typed is lost to Exit: one question for every open editor and section text.
    if (ExitSteps::anyUnsaved()) {
        showAndFocus();
        auto settling = ExitSteps::settleUnsaved(this);
        const bool go = co_await std::move(settling);
        if (!self)
            co_return;
        if (!go) {
            m_exiting = false;
            co_return;
        }
    }
    // What is running is kept before the last sync carries it away: a focus session is logged
    // as "Finish & log" logs it, a recording kept as its Stop keeps it.
    FocusService &focus = FocusService::instance();
    for (int wait = 0; focus.saving() && wait < 250; ++wait) // a log under way ends first (at most 5 s)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (focus.active()) {
        try {
            co_await focus.finish();
        } catch (const std::exception &e) {
            ErrorLog::instance().write(QStringLiteral("exit"), QStringLiteral("could not log the focus session: ") +
                                                                   QString::fromUtf8(e.what()));
        }
    }
    co_await ExitSteps::runAll();
    if (!self)
        co_return;
    // The window stays usable while the last sync runs.
    auto done = std::make_shared<QFutureInterface<void>>();
    done->reportStarted();
    finishInto(SyncService::instance().autoSyncIfEnabled(), done);
    if (!done->isFinished()) {
        QFutureWatcher<void> watcher;
        watcher.setFuture(done->future());
        co_await qCoro(&watcher, &QFutureWatcher<void>::finished, std::chrono::milliseconds(kExitSyncTimeoutMs));
    }
    if (m_boundsTimer.isActive()) {
        m_boundsTimer.stop();
        try {
            co_await settings::set(shell_settings::kWindowBounds, formatWindowBounds(currentBounds()));
        } catch (...) {
        }
    }
    if (m_tray)
        m_tray->hide();
    hide();
    deleteLater();
    if (quit)
        quit();
}

void RootWindow::closeEvent(QCloseEvent *e)
{
    e->ignore();
    if (m_exiting)
        return;
    if (!m_tray) {
        // Without a tray a hidden window could never be reached again: closing means Exit.
        QCoro::connect(exitApp(), this, [] {});
        return;
    }
    hide();
}

WindowBounds RootWindow::currentBounds() const
{
    // Position of the frame, size of the client area: what move() and resize() take back.
    return WindowBounds{double(x()), double(y()), double(width()), double(height())};
}

bool RootWindow::applyBounds(const WindowBounds &b)
{
    const QRect r(int(std::lround(b.l)), int(std::lround(b.t)), int(std::lround(b.w)), int(std::lround(b.h)));
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    // A rectangle on no screen (a monitor since unplugged) would open the window out of reach.
    bool onScreen = false;
    for (QScreen *s : QGuiApplication::screens())
        onScreen = onScreen || s->availableGeometry().intersects(r);
    if (!onScreen && !QGuiApplication::screens().isEmpty())
        return false;
    m_restoring = true;
    move(r.topLeft());
    resize(r.size());
    m_restoring = false;
    m_lastBounds = formatWindowBounds(currentBounds());
    return true;
}

void RootWindow::placeByDefault()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QSize size = QSize(1280, 800).boundedTo(avail.size() * 0.9);
    m_restoring = true;
    resize(size);
    move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    m_restoring = false;
}

void RootWindow::scheduleBoundsSave()
{
    if (m_restoring || !isVisible() || isMinimized())
        return;
    m_boundsTimer.start();
}

void RootWindow::saveBoundsNow()
{
    const QString text = formatWindowBounds(currentBounds());
    if (text == m_lastBounds)
        return;
    m_lastBounds = text;
    // Best effort: a failed write keeps the previous bounds.
    QCoro::connect(settings::set(shell_settings::kWindowBounds, text), this, [] {});
}

void RootWindow::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    scheduleBoundsSave();
}

void RootWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    scheduleBoundsSave();
}

void RootWindow::noteBackgrounded()
{
    if (m_background)
        return;
    m_background = true;
    LockService::instance().noteBackgrounded();
}

void RootWindow::noteResumed()
{
    if (!m_background)
        return;
    m_background = false;
    QCoro::connect(LockService::instance().maybeRelock(), this, [] {});
}

void RootWindow::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        if (isMinimized())
            noteBackgrounded();
        else if (isVisible())
            noteResumed();
    }
}

void RootWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!isMinimized())
        noteResumed();
}

void RootWindow::hideEvent(QHideEvent *e)
{
    QMainWindow::hideEvent(e);
    noteBackgrounded();
}

} // namespace vexo
