#include "services/boot_trace.h"
#include "ui/kit/theme.h"
#include "ui/shell/floating_buttons.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexo;

// The assistant's button keeps the picture its shadow was drawn with: after a press and after a
// move, the window must still show the button as it now is, where it now is.
TEST(FloatingButtons, TheShadowedButtonShowsItsLookAndPlaceAfterEachChange)
{
    QWidget host;
    host.resize(240, 240);
    auto *fab = new AssistantFab(&host);
    fab->move(100, 100);
    host.show();
    (void)host.grab(); // the first paint asks for the shadow a turn later
    ASSERT_TRUE(QTest::qWaitFor([fab] { return fab->graphicsEffect() != nullptr; }, 2000));
    // A point of the round fill, clear of the glyph in its middle.
    auto fillAt = [&host](QPoint button) { return host.grab().toImage().pixelColor(button + QPoint(8, 28)).rgb(); };
    const QColor background = host.grab().toImage().pixelColor(10, 10);
    EXPECT_EQ(fillAt({100, 100}), Vexo::purple.rgb());
    fab->setDown(true);
    EXPECT_EQ(fillAt({100, 100}), Vexo::purple.darker(112).rgb());
    fab->setDown(false);
    EXPECT_EQ(fillAt({100, 100}), Vexo::purple.rgb());
    fab->move(20, 40);
    EXPECT_EQ(fillAt({20, 40}), Vexo::purple.rgb());
    EXPECT_EQ(fillAt({100, 100}), background.rgb());
}

// During a start the shadow waits until the start is over (drawing it lays out the whole window),
// and then comes without another paint of the button.
TEST(FloatingButtons, TheShadowOfAButtonPaintedDuringTheStartComesOnceItIsOver)
{
    BootTrace::resetForTests();
    const auto reset = qScopeGuard([] { BootTrace::resetForTests(); });
    BootTrace::holdUntilStarted();
    QWidget host;
    host.resize(240, 240);
    auto *fab = new AssistantFab(&host);
    host.show();
    (void)host.grab();
    QTest::qWait(50);
    EXPECT_EQ(fab->graphicsEffect(), nullptr);
    BootTrace::releaseHeld();
    EXPECT_TRUE(QTest::qWaitFor([fab] { return fab->graphicsEffect() != nullptr; }, 2000));
}
