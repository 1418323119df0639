// A kept, shaped line draws what drawing the text into its box draws, in each alignment, and
// the kept elision is the font's.
#include "support/case_name.h"
#include "support/image_diff.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace vexo {
namespace {

// One line to draw, its box in the coordinates of the picture. The alignment is horizontal only,
// as both ways of drawing put the line at mid-height.
struct LineCase {
    const char *name;
    QRectF box;
    Qt::Alignment align;
    const char *text;
    bool icons;
    bool struck = false;
};

// Draws the case through drawShapedLine or through QPainter's drawText. AlignVCenter is added for
// drawText alone, so drawShapedLine has to centre the line in height by itself: a box from 5 with
// height 40 has its middle at 25.
void draw(QImage &img, const LineCase &c, bool shaped)
{
    // Filling the whole picture also wipes the first pass made by drawn(); without it the soft
    // glyph edges would be blended twice and look heavier.
    img.fill(QColor(30, 20, 50));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(240, 230, 255));
    QFont font = c.icons ? iconFont(18) : vFont(13.5, QFont::DemiBold);
    font.setStrikeOut(c.struck);
    p.setFont(font);
    const QString text = QString::fromUtf8(c.text);
    if (shaped)
        drawShapedLine(p, c.box, c.align, text);
    else
        p.drawText(c.box, c.align | Qt::AlignVCenter, text);
}

QImage drawn(const LineCase &c, bool shaped)
{
    QImage img(360, 60, QImage::Format_ARGB32_Premultiplied);
    if (shaped)
        draw(img, c, true); // the picture compared comes from what this first draw kept
    draw(img, c, shaped);
    return img;
}

class ShapedLine : public ::testing::TestWithParam<LineCase> {
protected:
    // The text and icon fonts must be there before a line is shaped, as a kept line holds the
    // glyphs of the font it was shaped with.
    static void SetUpTestSuite() { loadVexoFonts(); }
};

TEST_P(ShapedLine, DrawsWhatDrawingTheTextInItsBoxDraws)
{
    const LineCase c = GetParam();
    const QImage want = drawn(c, false), got = drawn(c, true);
    const int worst = test::worstChannelDifference(want, got);
    EXPECT_LE(worst, 3);
}

// The fractional box starts at 10.5 and runs from 7.25 for 19.5, so its middle is at 17; it shows
// whether a line is placed by the exact box or by a rounded one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapedLine,
    ::testing::Values(LineCase{"left_in_a_tall_box", QRectF(10, 5, 300, 40), Qt::AlignLeft, "Quarterly planning",
                               false},
                      LineCase{"left_fractional", QRectF(10.5, 7.25, 300, 19.5), Qt::AlignLeft, "3 open to-dos", false},
                      LineCase{"right", QRectF(10, 10, 300, 24), Qt::AlignRight, "IN REVIEW", false},
                      LineCase{"centred", QRectF(10, 10, 300, 24), Qt::AlignHCenter, "A", false},
                      LineCase{"right_to_left", QRectF(10, 10, 300, 24), Qt::AlignLeft, "שלום עולם", false},
                      LineCase{"emoji_and_accents", QRectF(10, 10, 300, 24), Qt::AlignLeft, "café 🎉 naïve", false},
                      LineCase{"struck_out", QRectF(10, 10, 300, 24), Qt::AlignLeft, "Cancelled plan", false, true},
                      LineCase{"icon_glyph_centred", QRectF(100, 10, 24, 24), Qt::AlignHCenter, "\uE5CA", true}),
    vexo::test::caseName);

TEST(ElidedLine, IsTheFontsElisionForEachWidthAndTheAdvanceIsTheFonts)
{
    loadVexoFonts();
    const QFont font = vFont(12.5);
    const QString text = QStringLiteral("Long tagline that goes on and on, more than the card holds");
    // 120 comes back after other widths, so an elision kept for one width must neither answer for
    // another nor be spoilt by it.
    for (qreal width : {400.0, 120.0, 60.5, 4.0, 120.0})
        EXPECT_EQ(elidedLine(font, text, width), QFontMetricsF(font).elidedText(text, Qt::ElideRight, width)) << width;
    // The same text and width as above in another font: what was kept for the first font must not
    // be returned here.
    EXPECT_EQ(elidedLine(vFont(20, QFont::Bold), text, 120),
              QFontMetricsF(vFont(20, QFont::Bold)).elidedText(text, Qt::ElideRight, 120));
    EXPECT_EQ(lineAdvance(font, text), QFontMetricsF(font).horizontalAdvance(text));
    EXPECT_EQ(lineAdvance(font, QString()), 0);
}

} // namespace
} // namespace vexo
