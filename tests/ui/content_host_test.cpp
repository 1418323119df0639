// The section area's fade: a newly shown view starts faint on the host's colour and settles to
// itself; what floats over the area (made after it) never fades with the view.
#include "ui/kit/theme.h"
#include "ui/shell/content_host.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vexo {
namespace {

void fill(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

int mix(int view, int host, double opacity) { return int(view * opacity + host * (1 - opacity) + 0.5); }

TEST(ContentHost, ANewlyShownViewFadesInOnTheHostColourUnderWhatFloats)
{
    const QColor view(240, 200, 40), floating(20, 160, 220);
    ContentHost host;
    host.resize(400, 300);
    host.setCurrentIndex(1);
    fill(host.shownView(), view);
    auto *pill = new QWidget(&host); // as the shell's floating buttons are: made after the area
    fill(pill, floating);
    pill->setGeometry(300, 200, 60, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    host.startTransition();
    const QImage faint = host.grab().toImage();
    const QColor bg = Vexo::bg;
    EXPECT_EQ(faint.pixelColor(100, 4), bg); // above the view while it starts 8 px low
    const QColor mid = faint.pixelColor(100, 150);
    EXPECT_NEAR(mid.red(), mix(view.red(), bg.red(), 0.35), 3);
    EXPECT_NEAR(mid.green(), mix(view.green(), bg.green(), 0.35), 3);
    EXPECT_NEAR(mid.blue(), mix(view.blue(), bg.blue(), 0.35), 3);
    EXPECT_EQ(faint.pixelColor(330, 230), floating);

    QTest::qWait(400);
    const QImage settled = host.grab().toImage();
    EXPECT_EQ(settled.pixelColor(100, 4), view);
    EXPECT_EQ(settled.pixelColor(100, 150), view);
    EXPECT_EQ(settled.pixelColor(330, 230), floating);
}

} // namespace
} // namespace vexo
