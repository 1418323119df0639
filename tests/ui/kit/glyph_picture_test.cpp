// Glyphs drawn from the cache of shaped lines look as the glyph drawn as text, and an icon in a
// palette colour (a view, or a button's kept picture) takes the new colour after a switch.
#include "support/case_name.h"
#include "support/image_diff.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace vexo {
namespace {

// Compares paintGlyph with the same glyph drawn by drawText, then checks that icons follow palette
// switches and changes to their own glyph or colour. The palette is global, so the tests that
// switch it start from dark and leave a guard to put dark back. Fonts are loaded before anything
// is drawn, as both ways of drawing depend on them. Pictures are compared exactly where the kit
// draws both, and within a tolerance where one side is drawn as text.
struct GlyphCase {
    const char *name;
    const char *glyph;
    QRect box;
    QColor color;
    QPoint shift; // the painter's translation
};

QImage drawn(const GlyphCase &c, bool kept)
{
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(QColor(30, 20, 50));
    QPainter p(&img);
    // The box is given in the painter's own coordinates: a box at 0,0 with a shift of 13,7 must
    // land at 13,7 in the picture, on the second drawing as well as the first.
    p.translate(c.shift);
    if (kept) {
        paintGlyph(p, c.box, QString::fromLatin1(c.glyph), c.color);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        // The shorter side sets the glyph size: a 14 by 30 box asks for 14 and a 50 by 18 box for
        // 18, with the glyph centred in the space left over.
        p.setFont(iconFont(qMin(c.box.width(), c.box.height())));
        p.setPen(c.color);
        p.drawText(c.box, Qt::AlignCenter, glyphText(QString::fromLatin1(c.glyph)));
    }
    return img;
}

class GlyphPicture : public ::testing::TestWithParam<GlyphCase> {
protected:
    static void SetUpTestSuite() { loadVexoFonts(); }
};

TEST_P(GlyphPicture, LooksAsTheGlyphDrawnAsText)
{
    const GlyphCase c = GetParam();
    const QImage want = drawn(c, false);
    EXPECT_LE(test::worstChannelDifference(want, drawn(c, true)), 3); // shaped
    EXPECT_LE(test::worstChannelDifference(want, drawn(c, true)), 3); // from the cache
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphPicture,
    ::testing::Values(GlyphCase{"square", "search", QRect(10, 10, 24, 24), QColor(240, 120, 80), {}},
                      GlyphCase{"chip_height", "filter_list_rounded", QRect(11, 0, 14, 30), QColor(255, 255, 255), {}},
                      GlyphCase{"wide_box", "check_circle", QRect(4, 6, 50, 18), QColor(120, 200, 90), {}},
                      GlyphCase{"translucent", "delete", QRect(20, 20, 18, 18), QColor(200, 200, 255, 120), {}},
                      GlyphCase{"translated_painter", "edit", QRect(0, 0, 20, 20), QColor(90, 160, 240), {13, 7}},
                      GlyphCase{"missing_name", "no_such_glyph", QRect(8, 8, 22, 22), QColor(250, 200, 40), {}}),
    vexo::test::caseName);

// Restores the dark palette from its destructor, so a test that returns early still leaves the
// global state as later tests expect it.
struct DarkAfter {
    ~DarkAfter()
    {
        if (Vexo::light)
            switchPalette(false);
    }
};

// Converting to one opaque format keeps the exact image comparisons about colours, not about the
// format the grab came in.
QImage grabbed(QWidget &w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(GlyphPicture, AnIconInAPaletteColourTakesTheNewColourAfterASwitch)
{
    DarkAfter restore;
    loadVexoFonts();
    if (Vexo::light)
        switchPalette(false);
    VIcon icon(QStringLiteral("star"), 24, VColor::text);
    const QImage dark = grabbed(icon);
    switchPalette(true);
    const QImage light = grabbed(icon);
    // An icon made after the switch gives the expected picture; the older one must match it
    // without being told of the change.
    VIcon fresh(QStringLiteral("star"), 24, VColor::text);
    EXPECT_EQ(grabbed(fresh), light);
    EXPECT_GT(test::worstChannelDifference(dark, light), 100); // light text on dark, dark on light
    switchPalette(false);
    EXPECT_EQ(grabbed(icon), dark);
}

TEST(GlyphPicture, AButtonsIconTakesTheNewColourAfterASwitchAndGreysWhenDisabled)
{
    DarkAfter restore;
    loadVexoFonts();
    if (Vexo::light)
        switchPalette(false);
    // The icon is made once, in dark, and asked for pixmaps under both palettes, so a picture kept
    // from the first request must not be handed out after the switch.
    const QIcon icon = glyphIcon(QStringLiteral("star"), VColor::purple);
    const QImage dark = icon.pixmap(QSize(24, 24)).toImage();
    switchPalette(true);
    const QImage light = icon.pixmap(QSize(24, 24)).toImage();
    EXPECT_NE(dark, light);
    EXPECT_EQ(glyphIcon(QStringLiteral("star"), Vexo::purple).pixmap(QSize(24, 24)).toImage(), light);
    // Still in the light palette here, so the disabled picture must match an enabled icon made in
    // that palette's line colour.
    EXPECT_EQ(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage(),
              glyphIcon(QStringLiteral("star"), Vexo::line).pixmap(QSize(24, 24)).toImage());
    // A glyph drawn as text into a clear picture, as the icon was drawn before it was kept.
    QImage want(24, 24, QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::transparent);
    {
        QPainter p(&want);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(iconFont(24));
        p.setPen(Vexo::purple);
        p.drawText(want.rect(), Qt::AlignCenter, glyphText(QStringLiteral("star")));
    }
    // Both pictures have transparent parts, so they are laid over the same opaque backdrop and
    // compared as they would look on screen.
    QImage under(24, 24, QImage::Format_RGB32), got(24, 24, QImage::Format_RGB32);
    for (QImage *img : {&under, &got})
        img->fill(QColor(30, 20, 50));
    // The painter is a temporary that ends with its statement, so drawing is finished before the
    // images are compared.
    QPainter(&under).drawImage(0, 0, want);
    QPainter(&got).drawImage(0, 0, light);
    EXPECT_LE(test::worstChannelDifference(under, got), 3);
}

TEST(GlyphPicture, AnIconShowsItsNewGlyphAndColour)
{
    loadVexoFonts();
    VIcon icon(QStringLiteral("star"), 24, QColor(240, 120, 80));
    const QImage star = grabbed(icon);
    icon.setGlyph(QStringLiteral("search"));
    const QImage search = grabbed(icon);
    EXPECT_NE(star, search);
    icon.setColor(QColor(90, 160, 240));
    // Built with the final glyph and colour from the start, so it shows that the two setters leave
    // nothing of the old picture behind.
    VIcon blue(QStringLiteral("search"), 24, QColor(90, 160, 240));
    EXPECT_EQ(grabbed(icon), grabbed(blue));
    EXPECT_NE(grabbed(icon), search);
}

} // namespace
} // namespace vexo
