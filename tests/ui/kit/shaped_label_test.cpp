// A shaped label looks as a QLabel set up the same way looks: its own one-line paint for plain
// text in each alignment, colour and state, and QLabel's paint for everything else.
#include "support/case_name.h"
#include "support/image_diff.h"
#include "ui/kit/shaped_label.h"
#include "ui/kit/theme.h"

#include <QImage>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace vexo {
namespace {

// One way of setting up a label. setUp takes a QLabel reference so that the very same steps run on
// the plain label and on the shaped one.
struct LabelCase {
    const char *name;
    const char *text;
    std::function<void(QLabel &)> setUp;
};

// Sets the shared defaults first and runs the case's setUp last, so a case can replace the font or
// alignment. Both labels get 240 by 40 pixels, which keeps the two pictures comparable. setText is
// not virtual in QLabel, so the call here is QLabel's own even for a ShapedLabel, while grab()
// does reach the paint of the actual class.
QImage picture(QLabel &l, const LabelCase &c)
{
    l.setText(QString::fromUtf8(c.text));
    l.setFont(vFont(13, QFont::DemiBold));
    l.setFixedSize(240, 40);
    c.setUp(l);
    l.grab(); // a shaped label keeps its line on the first paint; the second draws from the cache
    return l.grab().toImage();
}

class ShapedLabelLooks : public ::testing::TestWithParam<LabelCase> {
protected:
    // Runs once before the first case: text drawn before the fonts are loaded could come out in a
    // fallback font.
    static void SetUpTestSuite() { loadVexoFonts(); }
};

TEST_P(ShapedLabelLooks, AsAQLabelDoes)
{
    const LabelCase c = GetParam();
    QLabel plain;
    ShapedLabel shaped;
    const QImage want = picture(plain, c), got = picture(shaped, c);
    // The pictures need not be identical: a worst difference of 3 passes, 4 fails.
    EXPECT_LE(test::worstChannelDifference(want, got), 3);
}

// The text with a <b> tag becomes rich text through QLabel's default format detection, so that
// case needs no set-up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapedLabelLooks,
    ::testing::Values(
        LabelCase{"left", "Deep work", [](QLabel &) {}},
        LabelCase{"centred", "45m", [](QLabel &l) { l.setAlignment(Qt::AlignCenter); }},
        LabelCase{"right", "12 recorded", [](QLabel &l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        LabelCase{"top_aligned", "Tuesday 3 March", [](QLabel &l) { l.setAlignment(Qt::AlignLeft | Qt::AlignTop); }},
        LabelCase{"top_aligned_emoji", "🙂",
                  [](QLabel &l) {
                      l.setFont(vFont(20));
                      l.setAlignment(Qt::AlignTop);
                  }},
        LabelCase{"bottom_aligned", "12 sets", [](QLabel &l) { l.setAlignment(Qt::AlignLeft | Qt::AlignBottom); }},
        LabelCase{"sheet_colour_and_padding", "🔥 12 days",
                  [](QLabel &l) { l.setStyleSheet(QStringLiteral("QLabel{color:#ff8800;padding:4px 10px;}")); }},
        LabelCase{"text_role", "this week", [](QLabel &l) { setTextRole(&l, TextRole::muted); }},
        LabelCase{"disabled", "Nothing specific", [](QLabel &l) { l.setEnabled(false); }},
        LabelCase{"spaced_capitals", "THIS WEEK BY PROJECT",
                  [](QLabel &l) {
                      // The extra 1.2 pixels of spacing widen the line, so its width must come
                      // from this font and not from the default one given in picture().
                      QFont f = vFont(11, QFont::Bold);
                      f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
                      l.setFont(f);
                  }},
        LabelCase{"wider_than_the_label", "A title far longer than the two hundred and forty pixels it gets here",
                  [](QLabel &) {}},
        LabelCase{"wrapped", "A title that wraps onto a second line inside the label's width",
                  [](QLabel &l) { l.setWordWrap(true); }},
        LabelCase{"rich_text", "<b>bold</b> and plain", [](QLabel &) {}},
        LabelCase{"right_to_left", "שלום עולם", [](QLabel &) {}},
        LabelCase{"framed", "In a box", [](QLabel &l) { l.setFrameShape(QFrame::Box); }}),
    vexo::test::caseName);

} // namespace
} // namespace vexo
