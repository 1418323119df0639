// The veil's cross-fade draws what opacity effects on the new content and on a picture of the
// old one draw, over a plain ground: the same frames without an offscreen copy of the content.
#include "support/case_name.h"
#include "support/image_diff.h"
#include "ui/kit/fade_veil.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace vexo {
namespace {

const QColor kGround(28, 13, 56);

// Opaque, translucent and antialiased parts, so coverage and alpha both count.
class Content : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(10, 10, 80, 40, QColor(220, 60, 90));
        p.setBrush(QColor(80, 160, 255, 140));
        p.setPen(QPen(QColor(250, 250, 250), 1.5));
        p.drawEllipse(QRectF(50.5, 20.5, 110, 70));
    }
};

QPixmap oldPicture()
{
    QPixmap pm(120, 50);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 200, 120, 200));
    p.drawRoundedRect(QRectF(2, 2, 116, 46), 12, 12);
    return pm;
}

std::unique_ptr<QWidget> ground()
{
    auto w = std::make_unique<QWidget>();
    w->resize(200, 120);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kGround);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

struct FadeCase {
    const char *name;
    double content, picture;
};

class FadeVeilFrames : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeVeilFrames, DrawWhatOpacityEffectsDraw)
{
    const FadeCase c = GetParam();
    const QPoint at(30, 40);

    auto withEffects = ground();
    auto *content = new Content(withEffects.get());
    content->setGeometry(withEffects->rect());
    auto *fx = new QGraphicsOpacityEffect(content);
    fx->setOpacity(c.content);
    content->setGraphicsEffect(fx);
    auto *ghost = new QLabel(withEffects.get());
    ghost->setPixmap(oldPicture());
    ghost->setGeometry(QRect(at, oldPicture().size()));
    auto *ghostFx = new QGraphicsOpacityEffect(ghost);
    ghostFx->setOpacity(c.picture);
    ghost->setGraphicsEffect(ghostFx);

    auto withVeil = ground();
    (new Content(withVeil.get()))->setGeometry(withVeil->rect());
    auto *veil = new FadeVeil(withVeil.get());
    veil->setGeometry(withVeil->rect());
    veil->setGround(kGround);
    veil->setPicture(oldPicture(), at);
    veil->setLevels(c.content, c.picture);
    veil->show();

    const QImage want = withEffects->grab().toImage(), got = withVeil->grab().toImage();
    ASSERT_EQ(want.size(), got.size());
    // Each way rounds its blends once or twice: a few steps per channel.
    EXPECT_LE(test::worstChannelDifference(want, got), 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, FadeVeilFrames,
                         ::testing::Values(FadeCase{"start_of_a_section_switch", 0.35, 0},
                                           FadeCase{"cross_fade_begins", 0, 1}, FadeCase{"cross_fade_midway", 0.5, 0.5},
                                           FadeCase{"cross_fade_nearly_done", 0.9, 0.1}, FadeCase{"settled", 1, 0}),
                         test::caseName);

} // namespace
} // namespace vexo
