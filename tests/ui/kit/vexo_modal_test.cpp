// The modal card's barrier: the covered window's picture as it stands, dimmed, in its place; over
// another modal, that modal's picture (its own barrier and card) dimmed once more.
#include "ui/kit/vexo_modal.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace vexo {
namespace {

constexpr double kBarrier = 0.5;

QWidget *block(const QColor &c)
{
    auto *w = new QWidget;
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    return w;
}

// One channel of `c` under the barrier, `layers` times.
int dimmed(int channel, int layers)
{
    double v = channel;
    for (int i = 0; i < layers; ++i)
        v *= 1.0 - kBarrier;
    return int(v + 0.5);
}

void expectColor(const QImage &shot, QPoint at, const QColor &base, int layers)
{
    const QColor got = shot.pixelColor(at);
    const QColor want(dimmed(base.red(), layers), dimmed(base.green(), layers), dimmed(base.blue(), layers));
    EXPECT_NEAR(got.red(), want.red(), 2) << at.x() << "," << at.y();
    EXPECT_NEAR(got.green(), want.green(), 2) << at.x() << "," << at.y();
    EXPECT_NEAR(got.blue(), want.blue(), 2) << at.x() << "," << at.y();
}

TEST(VexoModal, TheBarrierShowsTheCoveredWindowDimmedInItsPlace)
{
    const QColor left(200, 40, 40), right(40, 180, 90), card(30, 60, 220);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(block(left));
    row->addWidget(block(right));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    auto *outer = new VexoModal(&window, kBarrier);
    outer->setCardWidth(240);
    outer->card()->setLayout(new QHBoxLayout);
    QWidget *inside = block(card);
    inside->setFixedSize(200, 120);
    outer->card()->layout()->addWidget(inside);
    outer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(outer));
    QApplication::processEvents();

    const QImage once = outer->grab().toImage();
    ASSERT_EQ(once.size(), QSize(600, 400));
    expectColor(once, {10, 10}, left, 1);
    expectColor(once, {590, 390}, right, 1);
    expectColor(once, outer->cardRect().center(), card, 0);

    // A picker over the editor: the editor's barrier and card, dimmed again.
    auto *inner = new VexoModal(outer, kBarrier);
    inner->setCardWidth(200);
    inner->setTopPlacement(4);
    inner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inner));
    QApplication::processEvents();
    const QImage twice = inner->grab().toImage();
    expectColor(twice, {10, 390}, left, 2);
    expectColor(twice, {590, 390}, right, 2);
    expectColor(twice, outer->cardRect().center() + QPoint(0, 40), card, 1);

    delete inner;
    delete outer;
}

} // namespace
} // namespace vexo
