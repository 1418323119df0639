#include "ui/frame/startup.h"

#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"
#include "core/settings/sync_settings.h"
#include "core/start_heap.h"
#include "core/units.h"
#include "services/backup.h"
#include "services/boot_trace.h"
#include "services/error_log.h"
#include "services/folder_sync.h"
#include "services/gcal_service.h"
#include "services/lock_service.h"
#include "services/reminder_service.h"
#include "services/sync_service.h"
#include "ui/frame/root_window.h"
#include "ui/frame/startup_views.h"
#include "ui/frame/tray_notifier.h"
#include "ui/frame/window_bounds.h"
#include "ui/kit/restart.h"
#include "ui/kit/theme.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLocale>
#include <QPixmapCache>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <qcoro/qcorosignal.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace vexo {

namespace {

// Held for the life of the process; the kernel drops the lock when the process ends.
int g_lockFd = -1;
RootWindow *g_root = nullptr;
std::function<void(QWidget *)> g_onFirstFrame;

QCoro::Task<> initReminders()
{
    ReminderService &reminders = ReminderService::instance();
    if (!reminders.notifier())
        reminders.setNotifier(makeDesktopNotifier(g_root ? g_root->tray() : nullptr));
    co_await reminders.init();
}
void startReminders() { ReminderService::instance().start(); }

void centreOnScreen(QWidget *w)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

// The store's first job: it opens the file and reads the settings that start-up needs (none
// when that read fails: each step then reads its own and ignores its failure).
using Opening = QFuture<std::optional<settings::Stored>>;

Opening openStore()
{
    const QStringList keys = QStringList{shell_settings::kLightTheme.name(), shell_settings::kWindowBounds.name()} +
                             Money::loadKeys() + Units::loadKeys() + LockService::initialLockKeys();
    return AppDb::instance().run([keys](Sql &sql) -> std::optional<settings::Stored> {
        try {
            return settings::getAll(sql, keys);
        } catch (...) {
            return std::nullopt;
        }
    });
}

// Awaits the store's open, which runApplication started before the application object existed:
// it runs on the store's worker while the toolkit sets itself up, with nothing else starting then.
QCoro::Task<> openDatabase(Opening opening)
{
    QFutureWatcher<std::optional<settings::Stored>> watcher;
    watcher.setFuture(opening);
    if (!opening.isFinished()) {
        auto done = co_await qCoro(&watcher, &QFutureWatcher<std::optional<settings::Stored>>::finished,
                                   std::chrono::seconds(15));
        if (!done && !opening.isFinished())
            throw SqlError(QStringLiteral("Opening the database took longer than 15 seconds."));
    }
    opening.waitForFinished(); // rethrows the open's error
}

// After the first frame: the background services, then the trace goes to disk.
QCoro::Task<> afterFirstFrame()
{
    // The flush lets the held work go; a step that throws first must not keep it waiting.
    struct Release {
        ~Release() { BootTrace::releaseHeld(); }
    } release;
    BootTrace::mark(QStringLiteral("first frame"));
    if (g_onFirstFrame && g_root)
        g_onFirstFrame(g_root);
    co_await initReminders();
    BootTrace::mark(QStringLiteral("reminders")); // lint: not a table (trace label)
    startReminders();
    BackupService::startSchedule(); // 5 s from now, then hourly
    // Awaited from a local: g++ 12 destroys a task awaited inside a condition twice.
    auto serverReading = settings::get(sync_settings::kServerOn);
    if (co_await std::move(serverReading))
        runLogged(SyncService::instance().start());
    runLogged(SyncService::instance().autoSyncIfEnabled());
    SyncService::instance().startLive();
    runLogged(FolderSync::instance().autoSyncIfEnabled());
    runLogged(GCalService::refresh());
    BootTrace::mark(QStringLiteral("background services"));
    BootTrace::flush();
    if (g_root)
        g_root->setWindowIcon(appIcon());
    // What only the start needed (the font files read, the first loads' rows) is free now.
    releaseFreeHeap();
}

// Calls `fn` once, on the event-loop turn after the window's first expose has been painted.
class FirstFrame : public QObject {
public:
    FirstFrame(QWindow *w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = static_cast<QWindow *>(o);
        if (e->type() == QEvent::Expose && w->isExposed()) {
            w->removeEventFilter(this);
            // Queued: runs after the expose has been painted and flushed.
            QTimer::singleShot(0, this, [this] {
                auto fn = std::move(m_fn);
                deleteLater();
                fn();
            });
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

QCoro::Task<> startup(Opening opening)
{
    QPixmapCache::setCacheLimit(int(kImageCacheBytes / 1024));
    // The fonts (and the toolkit's font database behind them) load on a thread meanwhile; only the
    // style sheet waits for them, so the store's small reads go first.
    (void)QtConcurrent::run(loadVexoFonts);
    // The first text widget asks the session bus whether an accessibility bus is there; connecting
    // to the session bus (or starting one, where none runs) takes tens of milliseconds. Connected
    // here, meanwhile, it is ready by then.
    (void)QtConcurrent::run([] { (void)QDBusConnection::sessionBus().isConnected(); });

    co_await BootTrace::step(QStringLiteral("db open"), openDatabase(opening));

    // Every setting the steps below read came with the open, in the same job on the store's
    // worker: no second wait for that thread, and read before the window exists, whose first
    // section queues its data loads there.
    const std::optional<settings::Stored> read = opening.result();
    // Without the rows, each step reads its own and a failure is ignored step by step. (No
    // await inside a condition: g++ 12 destroys such a task twice.)
    try {
        if (read) {
            Vexo::use(read->get(shell_settings::kLightTheme));
        } else {
            auto light = settings::get(shell_settings::kLightTheme);
            Vexo::use(co_await std::move(light));
        }
    } catch (...) {
    }
    BootTrace::mark(QStringLiteral("theme"));
    try {
        if (read)
            Money::load(*read);
        else
            co_await Money::load();
    } catch (...) {
    }
    BootTrace::mark(QStringLiteral("money"));
    try {
        if (read)
            Units::load(*read);
        else
            co_await Units::load();
    } catch (...) {
    }
    BootTrace::mark(QStringLiteral("units"));
    try {
        if (read)
            LockService::instance().initialLock(*read);
        else
            co_await LockService::instance().initialLock();
    } catch (...) {
    }
    BootTrace::mark(QStringLiteral("lock"));

    ErrorLog::instance().install();

    std::optional<QString> stored;
    try {
        if (!read) {
            auto bounds = settings::find(shell_settings::kWindowBounds);
            stored = co_await std::move(bounds);
        } else if (const std::optional<QString> text = read->text(shell_settings::kWindowBounds.name())) {
            stored = shell_settings::kWindowBounds.decode(text);
        }
    } catch (...) {
    }

    // Before the first widget: the first install wraps the application's style, which is not
    // safe under live widgets; later palette switches only regenerate the sheet and palette.
    installVexoTheme();
    // What the window's views can read later waits for the trace: the first frame needs none of it.
    BootTrace::holdUntilStarted();
    g_root = new RootWindow;
    const std::optional<WindowBounds> bounds = stored ? parseWindowBounds(*stored) : std::nullopt;
    if (!bounds || !g_root->applyBounds(*bounds))
        g_root->placeByDefault();
    BootTrace::mark(QStringLiteral("window manager"));

    (void)g_root->winId(); // the native window now, so its first expose can be watched
    new FirstFrame(g_root->windowHandle(), [] { runLogged(afterFirstFrame()); });
    g_root->show();
}

} // namespace

VexoApplication::VexoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool VexoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ErrorLog::instance().write(ErrorLog::kToolkitTag, QString::fromUtf8(e.what()), ErrorLog::currentStack());
    } catch (...) {
        ErrorLog::instance().write(ErrorLog::kToolkitTag, QStringLiteral("unknown exception"),
                                   ErrorLog::currentStack());
    }
    return false;
}

bool acquireInstanceLock()
{
    try {
        const QString base = AppDb::baseDir();
        if (!QDir().mkpath(base))
            return false;
        const QByteArray path = QDir(base).filePath(QStringLiteral("portal.lock")).toLocal8Bit();
        int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        g_lockFd = fd;
        return true;
    } catch (...) {
        return false;
    }
}

bool acquireInstanceLock(int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!acquireInstanceLock()) {
        if (waited.elapsed() >= waitMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

void restartApplication()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {kWaitForLockArg});
    std::_Exit(0);
}

int runApplication(int argc, char **argv, std::function<void(QWidget *window)> onFirstFrame)
{
    g_onFirstFrame = std::move(onFirstFrame);
    prepareStartHeap();
    // The first text needs the system's font configuration: its files parsed and its caches
    // loaded, milliseconds on the interface thread once the toolkit asks. Read here, it is ready
    // by the time the application object has connected to the display.
    std::thread fontConfig([] { FcInit(); });
    pinLocalTimeZone();
    QApplication::setApplicationName(QStringLiteral("VeXo Portal"));
    QApplication::setOrganizationName(QStringLiteral("VeXo"));
    QApplication::setDesktopFileName(QStringLiteral("vexo-portal"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    bool waitForLock = false;
    for (int i = 1; i < argc; ++i)
        waitForLock = waitForLock || QString::fromLocal8Bit(argv[i]) == kWaitForLockArg;
    const bool onlyCopy = acquireInstanceLock(waitForLock ? kWaitForLockMs : 0);
    Opening opening;
    if (onlyCopy)
        opening = openStore();

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    VexoApplication app(argc, argv);
    fontConfig.join(); // before any text: the toolkit then finds the configuration loaded
    if (!onlyCopy) {
        installVexoTheme();
        auto *w = new AlreadyRunningView;
        centreOnScreen(w);
        w->show();
        return app.exec();
    }
    try {
        blockOn(startup(std::move(opening)));
        // Closing the main window only hides it; the tray's Exit ends the process.
        QApplication::setQuitOnLastWindowClosed(false);
    } catch (const std::exception &e) {
        const QString stack = ErrorLog::currentStack();
        ErrorLog::instance().write(QStringLiteral("startup"), QString::fromUtf8(e.what()), stack);
        BootTrace::releaseHeld();
        installVexoTheme();
        delete g_root;
        g_root = nullptr;
        auto *w = new StartupErrorView(QString::fromUtf8(e.what()), stack);
        centreOnScreen(w);
        w->show();
    } catch (...) {
        const QString stack = ErrorLog::currentStack();
        ErrorLog::instance().write(QStringLiteral("startup"), QStringLiteral("unknown exception"), stack);
        installVexoTheme();
        auto *w = new StartupErrorView(QStringLiteral("unknown exception"), stack);
        centreOnScreen(w);
        w->show();
    }
    const int code = app.exec();
    // A load still queued when the loop ended (a screen's read of 100k rows) finishes now, and the
    // file is let go, not while static destruction takes away the clock and caches the job uses.
    AppDb::instance().shutDown();
    return code;
}

} // namespace vexo
