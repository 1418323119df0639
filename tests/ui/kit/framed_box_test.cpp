// The cached framed box draws what stroking the rounded outline draws: whole for a row, and put
// together from a small box's corners and edges for a panel the height of a page.
#include "support/case_name.h"
#include "ui/kit/framed_box.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>

namespace vexo {
namespace {

// Paints one box twice over the same backdrop, through paintFramedBox and through a direct
// drawRoundedRect, then scans both pictures for the largest colour difference. The direct drawing
// is the reference, so a case needs only its inputs and no stored image. The cases vary size,
// radius, translucency and pen width, including a radius larger than the box can hold, a fill
// without a visible border and a border without a fill.
struct BoxCase {
    const char *name;
    int w, h;
    qreal radius;
    QColor fill, border;
    qreal pen = 1;
};

QImage drawn(const BoxCase &c, bool cached)
{
    // Leaves 10 pixels around the box, so a 140 by 30 box gets a 160 by 50 picture and paint
    // spilling past its edges is compared too.
    QImage img(c.w + 20, c.h + 20, QImage::Format_ARGB32_Premultiplied);
    // The backdrop is opaque, so translucent fills and borders blend to definite colours and
    // comparing red, green and blue is enough.
    img.fill(QColor(30, 20, 50));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform); // as some callers have it on
    const QRect box(10, 10, c.w, c.h);
    if (cached) {
        paintFramedBox(p, box, c.radius, c.fill, c.border, c.pen);
    } else {
        p.setPen(QPen(c.border, c.pen));
        p.setBrush(c.fill);
        // A pen is centred on its path, so the path moves in by half the pen: at 1.4 the inset is
        // 0.7, and the stroke's outer edge meets the box's edge.
        const qreal in = c.pen / 2;
        p.drawRoundedRect(QRectF(box).adjusted(in, in, -in, -in), c.radius, c.radius);
    }
    return img;
}

class FramedBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FramedBox, DrawsWhatTheStrokedOutlineDraws)
{
    const BoxCase c = GetParam();
    const QImage want = drawn(c, false), got = drawn(c, true);
    int worst = 0;
    QPoint at;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QColor a = want.pixelColor(x, y), b = got.pixelColor(x, y);
            const int d =
                std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            // The strict comparison keeps the first of equally bad pixels in row order; with no
            // difference at all, the point stays at 0,0.
            if (d > worst) {
                worst = d;
                at = {x, y};
            }
        }
    // Compositing through a transparent picture rounds once more: a step or two per channel.
    EXPECT_LE(worst, 3) << "at " << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramedBox,
    ::testing::Values(BoxCase{"chip", 140, 30, 9, QColor(40, 30, 70), QColor(240, 120, 80)},
                      BoxCase{"row_translucent_line", 1200, 52, 10, QColor(40, 30, 70), QColor(120, 110, 160, 150)},
                      BoxCase{"page_panel", 600, 900, 16, QColor(40, 30, 70, 140), QColor(160, 90, 240, 56)},
                      BoxCase{"panel_fractional_radius", 500, 400, 12.5, QColor(40, 30, 70, 140),
                              QColor(160, 90, 240, 56)},
                      BoxCase{"radius_larger_than_the_box", 30, 12, 20, QColor(40, 30, 70), QColor(200, 200, 200)},
                      BoxCase{"card_opaque", 400, 196, 14, QColor(40, 30, 70), QColor(120, 110, 160)},
                      BoxCase{"outline_only", 400, 196, 14, Qt::transparent, QColor(120, 110, 160)},
                      BoxCase{"fill_only", 400, 196, 14, QColor(40, 30, 70), Qt::transparent},
                      BoxCase{"pill_wider_outline", 90, 26, 12.3, QColor(240, 120, 80, 77), QColor(240, 120, 80), 1.4},
                      BoxCase{"panel_wider_outline", 600, 300, 12, QColor(40, 30, 70), QColor(160, 90, 240, 90), 1.4}),
    vexo::test::caseName);

} // namespace
} // namespace vexo
