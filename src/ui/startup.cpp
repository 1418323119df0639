/*
 * Brings the program up. runApplication() takes a lock so that one process runs at a time, then
 * drives startup(), which waits for the database before it makes the main window. A lock that
 * can't be had or a failed start ends in a plain message window instead, and the event loop then
 * runs for whichever window was shown.
 */
#include "ui/startup.h"

#include "core/app_db.h"
#include "core/async.h"
#include "services/boot_trace.h"
#include "services/error_log.h"

#include <QApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <fcntl.h>
#include <qcoro/qcorosignal.h>
#include <sys/file.h>
#include <unistd.h>

namespace vexo {

namespace {

// Held for the life of the process; the kernel drops the lock when the process ends.
int g_lockFd = -1;

// Takes an exclusive lock on a file in the data directory. The lock marks a running instance, not
// the file, so a file left by an ended process doesn't stop the next start. False also stands for
// a directory or file that could not be made or opened.
bool acquireInstanceLock()
{
    try {
        const QString base = AppDb::baseDir();
        if (!QDir().mkpath(base))
            return false;
        const QByteArray path = QDir(base).filePath(QStringLiteral("portal.lock")).toLocal8Bit();
        // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would
        // hold the lock after this process ends.
        int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for the other
        // process to end.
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

// Builds a window without a parent and leaves showing it to the caller. An empty detail drops the
// text box and makes the window 200 high instead of 420.
QWidget *messageWindow(const QString &title, const QString &body, const QString &detail, bool withOk)
{
    auto *w = new QWidget;
    w->setWindowTitle(QStringLiteral("VeXo Portal"));
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(24, 24, 24, 24);
    auto *t = new QLabel(title);
    QFont f = t->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    t->setFont(f);
    t->setAlignment(Qt::AlignCenter);
    lay->addWidget(t);
    auto *b = new QLabel(body);
    b->setWordWrap(true);
    b->setAlignment(Qt::AlignCenter);
    b->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(b);
    if (!detail.isEmpty()) {
        auto *d = new QPlainTextEdit(detail);
        d->setReadOnly(true);
        lay->addWidget(d, 1);
    }
    if (withOk) {
        auto *ok = new QPushButton(QStringLiteral("OK"));
        QObject::connect(ok, &QPushButton::clicked, qApp, [] { QApplication::exit(0); });
        lay->addWidget(ok, 0, Qt::AlignCenter);
    }
    w->resize(520, detail.isEmpty() ? 200 : 420);
    return w;
}

QCoro::Task<> openDatabase()
{
    // The job itself is empty: its future is there to tell when the database is open, or why it
    // isn't.
    QFuture<void> opening = AppDb::instance().run([](Sql &) {});
    QFutureWatcher<void> watcher;
    watcher.setFuture(opening);
    if (!opening.isFinished()) {
        auto done = co_await qCoro(&watcher, &QFutureWatcher<void>::finished, std::chrono::seconds(15));
        // An empty result means the signal didn't come in time; the second test still accepts an
        // open that ended just then. Throwing here also skips the wait below, which has no limit.
        if (!done && !opening.isFinished())
            throw SqlError(QStringLiteral("Opening the database took longer than 15 seconds."));
    }
    opening.waitForFinished(); // rethrows the open's error
}

QCoro::Task<> startup()
{
    co_await BootTrace::step(QStringLiteral("db open"), openDatabase());
    BootTrace::mark(QStringLiteral("theme"));
    BootTrace::mark(QStringLiteral("money"));
    BootTrace::mark(QStringLiteral("units"));
    BootTrace::mark(QStringLiteral("lock"));
    ErrorLog::instance().install();
    auto *win = new QMainWindow;
    win->setWindowTitle(QStringLiteral("VeXo Portal"));
    auto *label = new QLabel(QStringLiteral("VeXo Portal"));
    label->setAlignment(Qt::AlignCenter);
    win->setCentralWidget(label);
    win->resize(1100, 720);
    BootTrace::mark(QStringLiteral("window manager"));
    win->show();
    // A zero timer fires once control is back in the event loop. With win as its context, the call
    // is dropped if the window is destroyed first.
    QTimer::singleShot(0, win, [] {
        BootTrace::mark(QStringLiteral("first frame"));
        BootTrace::flush();
    });
}

} // namespace

int runApplication(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VeXo Portal"));
    QApplication::setOrganizationName(QStringLiteral("VeXo"));

    // Comes before startup(), so a copy that fails to get the lock never starts opening the
    // database.
    if (!acquireInstanceLock()) {
        QWidget *w = messageWindow(QStringLiteral("VeXo Portal is already running"),
                                   QStringLiteral("Switch to the open window \u2014 this copy will close."), {}, true);
        w->show();
        return app.exec();
    }
    try {
        blockOn(startup());
    } catch (const std::exception &e) {
        // The same stack goes to the log and into the detail box of the window.
        const QString stack = ErrorLog::currentStack();
        ErrorLog::instance().write(QStringLiteral("startup"), QString::fromUtf8(e.what()), stack);
        QWidget *w = messageWindow(QStringLiteral("VeXo Portal couldn't start"), QString::fromUtf8(e.what()), stack, false);
        w->show();
    }
    return app.exec();
}

} // namespace vexo
