/*
 * Runs a RootWindow on the offscreen platform against a test store and checks what it saves, how
 * it exits and how it hides behind the lock. Tests replace the window's quit hook, so an exit runs
 * its whole path without ending the test process. A window that goes through Exit is made with new
 * because Exit deletes it; the others live on the stack. The lock, focus and alerts services are
 * shared by the whole process, so state left in them would reach the next test.
 */
#include "core/clock.h"
#include "core/ops/event_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/lock_settings.h"
#include "core/settings/shell_settings.h"
#include "services/alerts_service.h"
#include "services/backup.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "services/lock_service.h"
#include "support/test_env.h"
#include "ui/editors/todo_dialog.h"
#include "ui/frame/lock_screen.h"
#include "ui/frame/root_window.h"
#include "ui/kit/theme.h"
#include "ui/meetings/meetings_fakes.h"
#include "ui/meetings/meetings_state.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/restart_banner.h"
#include "ui/shell/side_panel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

using namespace vexo;

class RootWindowTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        installVexoTheme();
        LockService::instance().resetForTests();
    }
    void TearDown() override
    {
        LockService::instance().resetForTests();
        StoreTest::TearDown();
    }
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }
    // Runs the tray's Exit on a window of its own and waits until it would end the process.
    static bool exitApp()
    {
        auto *win = new RootWindow; // Exit deletes it
        bool quit = false;
        // The flag is captured by reference and the function waits on it, so a return of true
        // means that the exit reached its last step. After ten seconds without that, the result is
        // false.
        win->quit = [&] { quit = true; };
        runLogged(win->exitApp());
        const bool ended = QTest::qWaitFor([&] { return quit; }, 10000);
        // A window given to deleteLater() goes only when this event is delivered. Sending it here
        // destroys the window before the caller checks what the exit stored.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ended;
    }
};

TEST_F(RootWindowTest, MovingAndResizingStoresTheBoundsOnceSettled)
{
    RootWindow win;
    win.quit = [] {};
    ASSERT_TRUE(win.applyBounds({10, 20, 800, 600}));
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    EXPECT_EQ(win.currentBounds(), (WindowBounds{10, 20, 800, 600}));
    win.move(40, 30);
    win.resize(1000, 700);
    // The wait ends at the first stored value. Had the move been written before the resize, the
    // text would still hold a width of 800 and the comparison below would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return setting(shell_settings::kWindowBounds).has_value(); }, 3000));
    EXPECT_EQ(setting(shell_settings::kWindowBounds), QStringLiteral(R"({"l":40.0,"t":30.0,"w":1000.0,"h":700.0})"));
}

// After a move of the data folder editing waits for a restart: a banner across the window says
// so and offers it, until writes are allowed again.
TEST_F(RootWindowTest, AMovedDataFolderShowsABannerThatOffersTheRestart)
{
    RootWindow win;
    win.quit = [] {};
    int restarts = 0;
    win.restart = [&] { ++restarts; };
    win.resize(900, 600);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    RestartBanner *banner = win.findChild<RestartBanner *>(QStringLiteral("restartBanner"));
    EXPECT_FALSE(banner->isVisible());

    // A refusal of another kind (the copy still running) shows no banner.
    blockOn(store().refuseWrites(BackupService::movingMessage()));
    EXPECT_FALSE(banner->isVisible());
    blockOn(store().allowWrites());

    // The move alone has to bring up the banner; no refusal is set by hand this time. The target
    // lies under the test's own folder.
    blockOn(BackupService::migrateTo(QDir(m_tmp->path()).filePath(QStringLiteral("Cloud"))));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->findChild<QLabel *>(QStringLiteral("restartText"))->text(),
              QStringLiteral("The data folder was moved \u2014 editing is paused until VeXo Portal restarts."));
    EXPECT_EQ(banner->findChild<QPushButton *>(QStringLiteral("restartButton"))->text(), QStringLiteral("Restart now"));
    EXPECT_EQ(banner->y(), 0);
    EXPECT_GE(win.gate()->y(), banner->height()); // above the content, not over it
    // The click only calls the restart hook. The banner stays until the store allows writes, which
    // the test does by hand below.
    QTest::mouseClick(banner->findChild<QPushButton *>(QStringLiteral("restartButton")), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);

    blockOn(store().allowWrites()); // as a restart would
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(RootWindowTest, BoundsOnNoScreenKeepTheDefaultPlacement)
{
    RootWindow win;
    win.quit = [] {};
    const QPoint before = win.pos();
    // The size is valid, but the place lies on no screen. The call must report false and leave the
    // window where it was.
    EXPECT_FALSE(win.applyBounds({-50000, -50000, 800, 600}));
    EXPECT_EQ(win.pos(), before);
}

TEST_F(RootWindowTest, WithoutATrayClosingRunsExit)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // offscreen has none
    auto *win = new RootWindow;
    bool quit = false;
    win->quit = [&] { quit = true; };
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    win->close();
    // The exit has begun by the time close() returns, but quit comes later through the event loop,
    // hence the wait that follows.
    EXPECT_TRUE(win->isExiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit; }, 3000));
    EXPECT_EQ(win->tray(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RootWindowTest, ExitLogsARunningFocusSession)
{
    const auto clock = fixClock(QDateTime(QDate(2026, 3, 9), QTime(14, 0)));
    FocusService &focus = FocusService::instance();
    focus.minutes = 50;
    focus.label = QStringLiteral("Thesis");
    focus.start();
    // 25 of the 50 planned minutes pass, so the session is unfinished when the exit begins. The
    // stored entry must hold the 25 minutes that ran, not the 50 that were planned.
    clock->advanceMs(25 * 60000);
    ASSERT_TRUE(exitApp());
    EXPECT_FALSE(focus.active());
    const QList<FocusSession> sessions = blockOn(ops::focusSessions(store()));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].minutes, 25);
    EXPECT_EQ(sessions[0].startedAt, QDateTime(QDate(2026, 3, 9), QTime(14, 0)));
    EXPECT_EQ(sessions[0].label, QStringLiteral("Thesis"));
    // The focus service outlives this test, so the length and label set above are put back for the
    // tests that follow.
    focus.minutes = 25;
    focus.label.clear();
}

TEST_F(RootWindowTest, ExitKeepsAMeetingBeingRecordedWithItsAudio)
{
    // The log is shared with the fake recorder, so the test can still read the recording's path
    // after the recorder has been moved into the state.
    auto log = std::make_shared<test::RecorderLog>();
    MeetingsState state(std::make_unique<test::FakeRecorder>(log));
    fixClock(QDateTime(QDate(2026, 3, 9), QTime(15, 0)));
    blockOn(state.startRecording());
    ASSERT_TRUE(state.recording());
    // Each tick counts as one second, so 42 calls give a durationSec of 42 without waiting.
    for (int i = 0; i < 42; ++i)
        state.tick();
    // The window is never handed this state, so the exit has to reach the running recording by
    // itself.
    ASSERT_TRUE(exitApp());
    EXPECT_FALSE(state.recording());
    const QList<Meeting> meetings = blockOn(ops::meetings(store()));
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].durationSec, 42);
    // The meeting stores only the file name; audioFullPath() turns it back into a path that can be
    // opened.
    EXPECT_EQ(meetings[0].audioPath, QFileInfo(log->path).fileName());
    const auto audio = MeetingsState::audioFullPath(meetings[0]);
    ASSERT_TRUE(audio);
    EXPECT_TRUE(QFileInfo(*audio).size() > 0);
    EXPECT_TRUE(state.transcribing().isEmpty()) << "nothing is sent for transcription on the way out";
}

TEST_F(RootWindowTest, ComingBackAfterTheTimeOutShowsTheLock)
{
    // No time-out is stored, so the default applies. An absence of 4 minutes must not lock, and
    // the next one, of 5 minutes, must.
    test::storeText(lock_settings::kEnabled, QStringLiteral("1"));
    auto clock = fixClock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    RootWindow win;
    win.quit = [] {};
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    win.hide();
    clock->advanceMs(4 * 60 * 1000);
    win.show();
    // A lock set late would be missed by a check made at once, so the test gives it 100 ms to
    // appear.
    QTest::qWait(100);
    EXPECT_FALSE(LockService::instance().isLocked());
    win.hide();
    clock->advanceMs(5 * 60 * 1000);
    win.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return LockService::instance().isLocked(); }, 3000));
}

// An editor open when the lock comes back must vanish with the rest of the app and return, with
// what was typed, once the right code is in.
TEST_F(RootWindowTest, AnOpenEditorHidesBehindTheLockAndComesBackWithItsText)
{
    ASSERT_TRUE(blockOn(LockService::instance().enable(QStringLiteral("2468"))));
    // With a time-out of 0 coming back locks without any time having to pass, so this test needs
    // no fixed clock.
    test::storeText(lock_settings::kTimeout, QStringLiteral("0"));
    RootWindow win;
    win.quit = [] {};
    win.resize(1000, 700);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    // The app behind the gate is made once the gate has found it unlocked, which can come after the
    // first frame on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.gate()->child() != nullptr; }, 10000));
    // A dialog is a window of its own even with the shell as its parent, so the lock has to hide
    // it in addition to the shell's widgets.
    auto *editor = new TodoDialog(std::nullopt, std::nullopt, {}, win.gate()->child());
    editor->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    QLineEdit *field = editor->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Call the bank"));

    win.showMinimized();
    QTest::qWait(50);
    win.hide();
    win.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([] { return LockService::instance().isLocked(); }, 3000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(win.gate()->child()->isVisible());
    LockScreen *lock = win.gate()->findChild<LockScreen *>(QStringLiteral("lockScreen"));
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isVisible());
    // Looks at the whole application rather than the editor alone: while locked, the root window
    // is the only top-level widget that may be visible. A failure names the class of the one left
    // showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == &win || !w->isVisible()) << w->metaObject()->className();

    QTest::keyClicks(lock->codeField(), QStringLiteral("2468"));
    QTest::keyClick(lock->codeField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return !LockService::instance().isLocked(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, 3000));
    EXPECT_EQ(field->text(), QStringLiteral("Call the bank"));
    editor->reject();
}

// A notification clicked while locked waits for the unlock; it must not leave the request stuck
// so that later clicks do nothing.
TEST_F(RootWindowTest, ANotificationClickedWhileLockedOpensTheCentreAfterUnlockAndLaterClicksToo)
{
    ASSERT_TRUE(blockOn(LockService::instance().enable(QStringLiteral("2468"))));
    LockService::instance().locked.set(true);
    // A value of 1 asks for the centre and 0 means that the request was taken. It has to return to
    // 0, or setting 1 again would be no change.
    auto &request = AlertsService::instance().openCenter;
    RootWindow win;
    win.quit = [] {};
    win.resize(1000, 700);
    win.showMinimized();
    QTest::qWait(50);
    // The window must leave its minimised state within this call, while still locked, so that the
    // user can see where to type the code. The request itself stays pending until the unlock.
    request.set(1);
    EXPECT_FALSE(win.windowState() & Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    LockScreen *lock = win.gate()->findChild<LockScreen *>(QStringLiteral("lockScreen"));
    ASSERT_NE(lock, nullptr);
    QTest::keyClicks(lock->codeField(), QStringLiteral("2468"));
    QTest::keyClick(lock->codeField(), Qt::Key_Return);
    // Looked up anew on each call, because the shell is not there until the unlock. The cast gives
    // null for a missing child, so the wait below can run before it exists.
    auto shell = [&] { return qobject_cast<HomeShell *>(win.gate()->child()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell() && shell()->centrePanel()->isOpen(); }, 5000));
    EXPECT_EQ(request.value(), 0);
    shell()->centrePanel()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell()->centrePanel()->isOpen(); }, 3000));
    request.set(1);
    EXPECT_TRUE(shell()->centrePanel()->isOpen());
    EXPECT_EQ(request.value(), 0);
}

// The icon is drawn from its vector file when a size is asked for; a missing resource or icon
// engine would leave the window and the tray without one.
TEST(AppIconTest, DrawsTheVectorIconAtTheSizeAskedFor)
{
    for (int side : {16, 48, 256}) {
        const QImage img = appIcon().pixmap(side, side).toImage();
        // QIcon may return a pixmap smaller than the size asked for, or an empty one, so the size
        // is checked before pixels are read.
        ASSERT_EQ(img.size(), QSize(side, side));
        int painted = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                painted += qAlpha(img.pixel(x, y)) > 0;
        // More than a quarter of the pixels must be at least partly opaque: for side 16 that is
        // more than 64 of 256. A blank image of the right size fails here.
        EXPECT_GT(painted, side * side / 4) << side;
    }
}
