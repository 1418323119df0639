// The main window: the lock gate with the shell inside, the tray icon and its menu, hiding to
// the tray on close, the stored window bounds, and the way out through "Exit".
#pragma once

#include "ui/frame/window_bounds.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QSystemTrayIcon;
class QMenu;

namespace vexo {

class LockGate;
class RestartBanner;

class RootWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RootWindow(QWidget *parent = nullptr);
    ~RootWindow() override;

    static constexpr int kExitSyncTimeoutMs = 20000;
    // Moves and resizes come in bursts while dragging; each write also wakes every view that
    // listens to the store, so the bounds are written once the burst settles.
    static constexpr int kBoundsSaveDelayMs = 400;

    LockGate *gate() const { return m_gate; }
    QSystemTrayIcon *tray() const { return m_tray; }

    // Restores the stored rectangle when it is usable on one of the screens.
    bool applyBounds(const WindowBounds &b);
    WindowBounds currentBounds() const;
    // Without stored bounds: a size that fits the primary screen, centred on it.
    void placeByDefault();

    void showAndFocus();
    // The tray menu's "Exit": what is typed and not saved is asked about once ("Save changes?";
    // Cancel, or a save that fails, stops the exit), a running or paused focus session is
    // logged, the steps of ExitSteps run (a recording is kept), a last automatic sync (at most
    // 20 s), then the process ends.
    QCoro::Task<> exitApp();
    // The desktop session ends: what is not saved is asked about when the session lets us ask
    // (true: the user cancelled, the session should not end), else stored without a question.
    bool answerSessionEnd(bool mayAsk);
    bool isExiting() const { return m_exiting; }
    // What ends the process after Exit; tests put a recorder here.
    std::function<void()> quit;
    // What the banner's "Restart now" does (shown while editing waits for a restart); tests put
    // a recorder here.
    std::function<void()> restart;

protected:
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void initTray();
    void scheduleBoundsSave();
    void saveBoundsNow();
    void noteBackgrounded();
    void noteResumed();

    LockGate *m_gate;
    RestartBanner *m_banner;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QTimer m_boundsTimer;
    QString m_lastBounds; // the text stored last, so an unchanged rectangle is not written again
    bool m_restoring = false;
    bool m_exiting = false;
    bool m_background = false;
};

QIcon appIcon();

} // namespace vexo
