#include "core/clock.h"
#include "services/lock_service.h"
#include "support/test_env.h"
#include "ui/root_window.h"
#include "ui/theme.h"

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
    std::optional<QString> setting(const char *key) { return blockOn(store().getSetting(QString::fromLatin1(key))); }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return setting("window_bounds").has_value(); }, 3000));
    EXPECT_EQ(setting("window_bounds"), QStringLiteral(R"({"l":40.0,"t":30.0,"w":1000.0,"h":700.0})"));
}

TEST_F(RootWindowTest, BoundsOnNoScreenKeepTheDefaultPlacement)
{
    RootWindow win;
    win.quit = [] {};
    const QPoint before = win.pos();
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
    EXPECT_TRUE(win->isExiting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit; }, 3000));
    EXPECT_EQ(win->tray(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RootWindowTest, ComingBackAfterTheTimeOutShowsTheLock)
{
    blockOn(store().setSetting(QStringLiteral("lock_enabled"), QStringLiteral("1")));
    auto clock = fixClock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    RootWindow win;
    win.quit = [] {};
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    win.hide();
    clock->advanceMs(4 * 60 * 1000);
    win.show();
    QTest::qWait(100);
    EXPECT_FALSE(LockService::instance().isLocked());
    win.hide();
    clock->advanceMs(5 * 60 * 1000);
    win.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return LockService::instance().isLocked(); }, 3000));
}
