// A tile without a cover, copied from the picture cache, draws what filling it through its
// rounded clip draws, also when a grid cell starts at a fraction of a pixel.
#include "support/case_name.h"
#include "support/image_diff.h"
#include "ui/kit/cover_tile.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace vexo {
namespace {

struct TileCase {
    const char *name;
    QRectF r;
    QColor base, tint;
};

QImage drawn(const TileCase &c, bool cached)
{
    QImage img(260, 340, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(12, 6, 24));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform); // as the tiles have it on
    constexpr double radius = 12, band = 43;
    constexpr int alpha = 209;
    if (cached) {
        paintBareTile(p, c.r, radius, c.base, c.tint, band, alpha);
        return img;
    }
    QPainterPath clip;
    clip.addRoundedRect(c.r, radius, radius);
    p.setClipPath(clip);
    p.fillRect(c.r, c.base);
    QLinearGradient wash(c.r.topLeft(), c.r.bottomRight());
    wash.setColorAt(0, c.tint);
    wash.setColorAt(1, c.base);
    p.fillRect(c.r, wash);
    QLinearGradient fade(0, c.r.bottom() - band, 0, c.r.bottom());
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, alpha));
    p.fillRect(QRectF(c.r.left(), c.r.bottom() - band, c.r.width(), band), fade);
    return img;
}

class BareTile : public ::testing::TestWithParam<TileCase> {};

TEST_P(BareTile, DrawsWhatFillingThroughTheRoundedClipDraws)
{
    const TileCase c = GetParam();
    // Twice cached: the second comes from the picture the first kept.
    (void)drawn(c, true);
    const QImage want = drawn(c, false), got = drawn(c, true);
    const int worst = test::worstChannelDifference(want, got);
    // Compositing through a transparent picture rounds once more: a step or two per channel.
    EXPECT_LE(worst, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, BareTile,
                         ::testing::Values(TileCase{"whole_pixels", QRectF(10, 10, 200, 300), QColor(40, 30, 70),
                                                    QColor(120, 60, 200, 89)},
                                           TileCase{"cell_at_a_fraction", QRectF(10.4, 12.75, 187.6, 281.4),
                                                    QColor(40, 30, 70), QColor(120, 60, 200, 89)},
                                           TileCase{"pale_set", QRectF(3.5, 5.5, 150.25, 225.5), QColor(244, 238, 251),
                                                    QColor(22, 163, 74, 89)}),
                         vexo::test::caseName);

} // namespace
} // namespace vexo
