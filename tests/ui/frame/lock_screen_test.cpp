/*
 * Drives a LockGate and its LockScreen through a refused code, an unlock with its reveal, and a
 * second lock. The gate follows the locked value of LockService: it calls the shell builder after
 * the first unlock and later hides that same shell. The service is shared by the whole process, so
 * the fixture resets it before and after each test, and it sets the code and the lock before a
 * gate is made. The size of the reveal circle is checked apart from this, without a window.
 */
#include "services/lock_service.h"
#include "support/test_env.h"
#include "ui/frame/lock_screen.h"
#include "ui/kit/theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vexo;

class LockScreenTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        installVexoTheme();
        LockService::instance().resetForTests();
        ASSERT_TRUE(blockOn(LockService::instance().enable(QStringLiteral("2468"))));
        LockService::instance().locked.set(true);
    }
    void TearDown() override
    {
        LockService::instance().resetForTests();
        StoreTest::TearDown();
    }
    // The clicks are counted in a dynamic property, so a test can read them through a plain
    // QWidget pointer. The property is unset at first and reads as 0, so one click gives 1.
    static QWidget *makeShell(QWidget *parent)
    {
        auto *b = new QPushButton(QStringLiteral("shell"), parent);
        b->setObjectName(QStringLiteral("shell"));
        QObject::connect(b, &QPushButton::clicked, b,
                         [b] { b->setProperty("clicks", b->property("clicks").toInt() + 1); });
        return b;
    }
};

TEST_F(LockScreenTest, WrongCodeIsRefusedAndRightCodeRevealsTheShell)
{
    int built = 0;
    LockGate gate([&](QWidget *p) {
        ++built;
        return makeShell(p);
    });
    gate.resize(800, 600);
    gate.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gate));
    LockScreen *screen = gate.findChild<LockScreen *>(QStringLiteral("lockScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(built, 0); // nothing of the shell exists behind the lock

    QTest::keyClicks(screen->codeField(), QStringLiteral("1357"));
    QTest::keyClick(screen->codeField(), Qt::Key_Return);
    // The check runs in the background; the error text and the emptied field are only there once
    // it is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 3000));
    EXPECT_EQ(screen->errorText(), QStringLiteral("That code does not match."));
    EXPECT_TRUE(screen->codeField()->text().isEmpty());
    EXPECT_TRUE(LockService::instance().isLocked());

    // Typed with a trailing blank; a second press while the first check runs does nothing.
    QTest::keyClicks(screen->codeField(), QStringLiteral("2468 "));
    // The refused code was counted too, so the count is taken relative to here. Two clicks and a
    // direct submit() may add only one.
    const int checks = screen->checksStarted();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("unlock")), Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("unlock")), Qt::LeftButton);
    screen->submit();
    EXPECT_EQ(screen->checksStarted(), checks + 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !LockService::instance().isLocked(); }, 3000));

    // The reveal covers the new shell and swallows clicks until it is done.
    ASSERT_TRUE(gate.isRevealing());
    ASSERT_NE(gate.child(), nullptr);
    EXPECT_EQ(built, 1);
    // (400, 300) is the middle of the 800 by 600 gate. childAt returns the topmost widget there,
    // which is where a real click would land.
    EXPECT_EQ(gate.childAt(400, 300)->objectName(), QStringLiteral("lock-reveal-cover"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.isRevealing(); }, 3000));
    QWidget *hit = gate.childAt(400, 300);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->objectName(), QStringLiteral("shell"));
    QTest::mouseClick(hit, Qt::LeftButton);
    EXPECT_EQ(hit->property("clicks").toInt(), 1);
    EXPECT_EQ(built, 1);

    // Locking again hides the shell (kept, so nothing typed in it is lost) behind the lock screen.
    LockService::instance().locked.set(true);
    // There is no wait here: the gate has to swap the shell for the lock screen within the set()
    // call.
    ASSERT_NE(gate.findChild<LockScreen *>(QStringLiteral("lockScreen")), nullptr);
    EXPECT_TRUE(gate.findChild<LockScreen *>(QStringLiteral("lockScreen"))->isVisible());
    ASSERT_NE(gate.child(), nullptr);
    EXPECT_FALSE(gate.child()->isVisible());
    EXPECT_EQ(gate.childAt(400, 300) == gate.child(), false);
}

TEST(RevealCoverTest, CircleReachesTheCorners)
{
    // The full radius is half the diagonal: the square root of 400² + 300² is 500. Progress scales
    // it evenly, so 0.5 gives 250.
    EXPECT_DOUBLE_EQ(RevealCover::radiusFor(1.0, QSizeF(800, 600)), 500.0);
    EXPECT_DOUBLE_EQ(RevealCover::radiusFor(0.5, QSizeF(800, 600)), 250.0);
}
