// The program's entry: the instance lock and the store's open first (the open runs while the
// toolkit starts), then palette, lock state, window, and the background services once the first
// frame is on screen.
#pragma once

#include <QApplication>
#include <functional>

namespace vexo {

class RootWindow;

// Logs an exception that escapes an event handler under the toolkit's tag instead of ending
// the process.
class VexoApplication : public QApplication {
    Q_OBJECT
public:
    VexoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Runs start-up and the event loop; the process's exit code. `onFirstFrame`, when given, runs
// with the main window once its first frame is on screen, before the background services start
// (the random-input soak drives the real window from there).
int runApplication(int argc, char **argv, std::function<void(QWidget *window)> onFirstFrame = {});

// Image cache limits: images are bounded by bytes in the pixmap cache.
inline constexpr int kImageCacheMaxImages = 2000;
inline constexpr qint64 kImageCacheBytes = 536870912;

// Takes "portal.lock" in the base folder (created when missing, never deleted) with an
// exclusive, non-waiting flock held for the life of the process. False on any failure.
bool acquireInstanceLock();

// The same, waiting up to `waitMs` for the lock (a restart, ui/kit/restart.h).
bool acquireInstanceLock(int waitMs);

} // namespace vexo
