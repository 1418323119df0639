// The Settings page's wrapped labels answer heightForWidth from measured pieces of their text:
// never shorter than QLabel's own answer (no line cut off), at most one line taller where a line
// holds a few words, exactly QLabel's once painted at that width, and QLabel's own wherever the
// pieces cannot tell.
#include "ui/kit/theme.h"
#include "ui/settings/wrap_label.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

struct Look {
    const char *name;
    double points;
    int margin;
    QMargins pad;
};

const QStringList &texts()
{
    static const QStringList list{
        QStringLiteral("Backups are copies of the whole data folder, made every day at the hour you pick, kept "
                       "ten at a time; a restore puts one back and starts the portal again."),
        QStringLiteral("Point two devices at one shared folder (a network share, http://127.0.0.1:8080/sync) "
                       "and each writes its changes there — nothing leaves this machine otherwise."),
        QStringLiteral("Weights are in kg — switch kg/lb in Settings → Appearance."),
        QStringLiteral("Averyveryveryverylongwordwithoutanyspaceinsideitatall then short words after it"),
        QStringLiteral("Short."),
    };
    return list;
}

const Look kLooks[] = {
    {"plain 12.5", 12.5, 0, {}},
    {"small with margin", 11, 3, {}},
    {"large with padding", 14, 0, {6, 2, 10, 4}},
};

// A label QLabel measures itself, dressed as `w` is.
std::unique_ptr<QLabel> twin(const WrapLabel &w)
{
    auto l = std::make_unique<QLabel>(w.text());
    l->setWordWrap(true);
    l->setFont(w.font());
    l->setMargin(w.margin());
    l->setContentsMargins(w.contentsMargins());
    return l;
}

} // namespace

TEST(WrapLabel, NeverShorterThanQLabelAndAtMostOneLineTaller)
{
    for (const Look &look : kLooks)
        for (const QString &text : texts()) {
            WrapLabel label(text);
            label.setFont(vFont(look.points));
            label.setMargin(look.margin);
            label.setContentsMargins(look.pad);
            const auto ref = twin(label);
            label.ensurePolished();
            // One line as the label stacks them: the font's height on a whole pixel after its leading.
            const int line = QFontMetrics(label.font()).lineSpacing() + 1;
            for (int width = 30; width <= 720; ++width) {
                const int quick = label.heightForWidth(width), exact = ref->heightForWidth(width);
                ASSERT_GE(quick, exact) << look.name << ", width " << width << ": " << text.toStdString();
                // Narrower than a few words a line, every line may end a pixel from full.
                if (width >= 160)
                    ASSERT_LE(quick, exact + line) << look.name << ", width " << width << ": " << text.toStdString();
            }
        }
}

TEST(WrapLabel, PaintedAtAWidthAnswersExactlyAsQLabel)
{
    for (const QString &text : texts()) {
        WrapLabel label(text);
        label.setFont(vFont(12.5));
        label.ensurePolished();
        const auto ref = twin(label);
        for (int width = 60; width <= 480; width += 7) {
            (void)label.heightForWidth(width);
            label.resize(width, label.heightForWidth(width));
            (void)label.grab();
            EXPECT_EQ(label.heightForWidth(width), ref->heightForWidth(width)) << width << ": " << text.toStdString();
        }
    }
}

TEST(WrapLabel, TextsThePiecesCannotMeasureGetQLabelsOwnAnswer)
{
    const QStringList own{
        QStringLiteral("<b>Bold</b> words in a rich text that wraps over a few lines of the card"),
        QStringLiteral("A first line that goes on for a while\nand a second line after a break"),
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd and some words \U0001F600 in other fonts"),
    };
    for (const QString &text : own) {
        WrapLabel label(text);
        label.setFont(vFont(12.5));
        const auto ref = twin(label);
        for (int width = 30; width <= 500; width += 3)
            ASSERT_EQ(label.heightForWidth(width), ref->heightForWidth(width)) << width << ": " << text.toStdString();
    }
}

TEST(WrapLabel, ANewTextOrFontIsMeasuredAgain)
{
    WrapLabel label(texts().at(0));
    label.setFont(vFont(12.5));
    (void)label.heightForWidth(200);
    label.setText(texts().at(4));
    EXPECT_EQ(label.heightForWidth(200), twin(label)->heightForWidth(200));
    label.setText(texts().at(1));
    const int small = label.heightForWidth(200);
    label.setFont(vFont(16));
    const int large = label.heightForWidth(200);
    EXPECT_GE(large, twin(label)->heightForWidth(200));
    EXPECT_GT(large, small);
}
