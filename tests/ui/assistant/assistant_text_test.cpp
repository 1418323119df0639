// The assistant screen's texts and timings: what a bubble shows, the word reveal, the folded
// reasoning, chat ages, attachment sizes and the floating panel's size.
#include "support/case_name.h"
#include "ui/assistant/assistant_text.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

TEST(AssistantText, LongUserMessagesShowCutWithTheCountLeftOut)
{
    // A user bubble holds 1200 UTF-16 units uncut. One unit more brings the note, which says "1
    // more characters": it has no singular form.
    const QString whole(1200, QLatin1Char('a'));
    EXPECT_EQ(assistantDisplayText(AiMessage::user(whole)), whole);
    EXPECT_EQ(assistantDisplayText(AiMessage::user(whole + QLatin1Char('b'))),
              whole + QStringLiteral("\n\n[\u2026 1 more characters, sent in full]"));
    // a reply is never cut
    EXPECT_EQ(assistantDisplayText(AiMessage::assistant(whole + QLatin1Char('b'))), whole + QLatin1Char('b'));
    // trailing blanks before the cut go
    const QString spaced = QString(1190, QLatin1Char('a')) + QString(20, QLatin1Char(' ')) + QStringLiteral("zz");
    // The text is 1190 + 20 + 2 = 1212 units. The cut at 1200 leaves ten blanks at the end, and
    // these go too, yet the note counts 1212 - 1200 = 12: the dropped blanks are not in it.
    EXPECT_TRUE(
        assistantDisplayText(AiMessage::user(spaced)).startsWith(QString(1190, QLatin1Char('a')) + "\n\n[\u2026 12 "));
}

TEST(AssistantText, TheCutNeverSplitsASurrogatePair)
{
    // unit 1200 is the second half of an emoji: the cut keeps 1199 and counts the rest
    const QString text = QString(1199, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("xy");
    const QString shown = assistantDisplayText(AiMessage::user(text));
    EXPECT_TRUE(shown.startsWith(QString(1199, QLatin1Char('a')) + QStringLiteral("\n\n")));
    // The text is 1199 + 2 + 2 = 1203 units and 1199 stay, so 4 are left out. The count is in
    // UTF-16 units, where the emoji makes two.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("[\u2026 4 more characters, sent in full]"))) << shown.toStdString();
}

TEST(AssistantText, OnlyUserMessagesAndPlainRepliesShow)
{
    // A user message shows even when empty, while a reply needs text.
    EXPECT_TRUE(isShownMessage(AiMessage::user(QString())));
    EXPECT_TRUE(isShownMessage(AiMessage::assistant(QStringLiteral("Done."))));
    // A tool call hides the reply although it has text of its own.
    EXPECT_FALSE(isShownMessage(AiMessage::assistant(QStringLiteral("Looking"), {AiToolCall{"c", "list_todos", {}}})));
    // Blanks do not count as text, and reasoning beside them does not make the reply show.
    EXPECT_FALSE(isShownMessage(AiMessage::assistant(QStringLiteral("  "), {}, QStringLiteral("only thoughts"))));
    EXPECT_FALSE(isShownMessage(AiMessage::tool({})));
}

// The expected times fit 260 ms plus 14 ms a piece, held at 1400: 81 pieces give 260 + 1134 =
// 1394, while 82 would give 1408 and so meet the cap.
struct RevealCase {
    const char *name;
    QString text;
    qsizetype pieces;
    int ms;
};

class Reveal : public ::testing::TestWithParam<RevealCase> {};

TEST_P(Reveal, LastsByItsPieces)
{
    const QStringList pieces = replyPieces(GetParam().text);
    EXPECT_EQ(pieces.size(), GetParam().pieces);
    // The pieces carry their own blanks: joined with nothing between them they must give the reply
    // back unchanged.
    EXPECT_EQ(pieces.join(QString()), GetParam().text);
    EXPECT_EQ(revealMs(pieces.size()), GetParam().ms);
}

// Single blanks make n words split into n pieces. A doubled blank would add a piece and shift the
// expected time.
QString words(int n)
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << QStringLiteral("w%1").arg(i);
    return w.join(QLatin1Char(' '));
}

INSTANTIATE_TEST_SUITE_P(AssistantText, Reveal,
                         ::testing::Values(RevealCase{"one_word", QStringLiteral("Done"), 1, 274},
                                           RevealCase{"words_81", words(81), 81, 1394},
                                           RevealCase{"words_82_reach_the_cap", words(82), 82, 1400},
                                           RevealCase{"words_300_stay_at_the_cap", words(300), 300, 1400},
                                           // two blanks make an extra one-character piece
                                           RevealCase{"two_blanks", QStringLiteral("a  b"), 3, 302}),
                         vexo::test::caseName);

TEST(AssistantText, PiecesFadeInOneAfterAnotherAndAllAreInAtTheEnd)
{
    // The arguments are the progress from 0 to 1, the piece's index and the number of pieces. A
    // quarter of the way in, the first of four is full and the second has already begun, at 0.25.
    EXPECT_DOUBLE_EQ(pieceAlpha(0, 0, 4), 0);
    EXPECT_DOUBLE_EQ(pieceAlpha(0.25, 0, 4), 1);
    EXPECT_DOUBLE_EQ(pieceAlpha(0.25, 1, 4), 0.25);
    EXPECT_DOUBLE_EQ(pieceAlpha(1, 3, 4), 1);
    // 0.875 is 1 - 0.5 cubed, an ease-out that is mostly done by half time. The tolerance leaves
    // room for a curve that only comes near it.
    EXPECT_NEAR(appearCurve(0.5), 0.875, 0.02);
    EXPECT_DOUBLE_EQ(revealCurve(1), 1);
}

TEST(AssistantText, ReasoningFoldsToAWordCount)
{
    // Blank lines go and lines lose their outer blanks, but the two blanks inside "first  step"
    // stay.
    const QString shown = reasoningShown(QStringLiteral("  \n first  step\n\n   \nsecond\n "));
    EXPECT_EQ(shown, QStringLiteral("first  step\nsecond"));
    // A run of blanks or a line break parts words once, so the doubled blank adds none.
    EXPECT_EQ(reasoningWords(shown), 3);
    EXPECT_EQ(reasoningLabel(false, 1), QStringLiteral("Thought for 1 word"));
    EXPECT_EQ(reasoningLabel(false, 3), QStringLiteral("Thought for 3 words"));
    // While the reasoning is open the label names the action and leaves the count out.
    EXPECT_EQ(reasoningLabel(true, 3), QStringLiteral("Hide thinking"));
    EXPECT_TRUE(reasoningShown(QStringLiteral(" \n  \n")).isEmpty());
}

TEST(AssistantText, ChatAgesAndLines)
{
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    // Ages round down: 59 seconds are not yet a minute, 61 minutes are 1h, and 6 days 23 hours are
    // still 6d.
    EXPECT_EQ(chatAgo(now.addSecs(-59), now), QStringLiteral("just now"));
    // A time ahead of now, as after a clock change, must not give a negative age.
    EXPECT_EQ(chatAgo(now.addSecs(30), now), QStringLiteral("just now"));
    EXPECT_EQ(chatAgo(now.addSecs(-5 * 60), now), QStringLiteral("5m ago"));
    EXPECT_EQ(chatAgo(now.addSecs(-61 * 60), now), QStringLiteral("1h ago"));
    EXPECT_EQ(chatAgo(now.addSecs(-(6 * 86400 + 23 * 3600)), now), QStringLiteral("6d ago"));
    // An older chat shows its day instead: 20 March less 8 days.
    EXPECT_EQ(chatAgo(now.addDays(-8), now), QStringLiteral("12 Mar"));
    EXPECT_EQ(chatLine(1, QStringLiteral("just now")), QStringLiteral("1 message \u00b7 just now"));
    // Zero takes the plural.
    EXPECT_EQ(chatLine(0, QStringLiteral("3h ago")), QStringLiteral("0 messages \u00b7 3h ago"));
}

TEST(AssistantText, AttachmentSizesAndFailures)
{
    // The sizes fit 5.5 characters a word: 2750 / 5.5 = 500, 20000 / 5.5 is about 3636 and shows
    // as 3.6k, and 60000 / 5.5 is about 10909 and shows as 11k, without a decimal.
    EXPECT_EQ(attachmentSize(2750), QStringLiteral("~500 words"));
    EXPECT_EQ(attachmentSize(11000), QStringLiteral("~2.0k words"));
    EXPECT_EQ(attachmentSize(20000), QStringLiteral("~3.6k words"));
    EXPECT_EQ(attachmentSize(60000), QStringLiteral("~11k words"));
    DocExtract good{QStringLiteral("a.txt"), QStringLiteral("/a.txt"), QString(2750, QLatin1Char('x')), true, {}};
    EXPECT_EQ(attachmentLabel(good), QStringLiteral("a.txt  \u00b7  ~500 words (cut)"));
    // For a failed file the reason takes the place of the size.
    DocExtract bad{QStringLiteral("b.pdf"), QStringLiteral("/b.pdf"), {}, false, QStringLiteral("it is empty")};
    EXPECT_EQ(attachmentLabel(bad), QStringLiteral("b.pdf  \u00b7  it is empty"));
    EXPECT_EQ(attachFailureText({good}), QString());
    // A single failure is named with its reason, and the good file is passed over. Two are just
    // counted.
    EXPECT_EQ(attachFailureText({good, bad}), QStringLiteral("Couldn't read b.pdf \u2014 it is empty"));
    EXPECT_EQ(attachFailureText({bad, bad}), QStringLiteral("2 of those files couldn't be read; see the chips below."));
}

TEST(AssistantText, ProvidersAndSavedCounts)
{
    EXPECT_EQ(providerLabel(QStringLiteral("ollama")), QStringLiteral("Local model (Ollama)"));
    EXPECT_EQ(providerLabel(QStringLiteral("anthropic")), QStringLiteral("Anthropic (Claude)"));
    EXPECT_EQ(providerLabel(QStringLiteral("openai")), QStringLiteral("OpenAI"));
    // An unknown id is shown as it stands, so the label is not blank.
    EXPECT_EQ(providerLabel(QStringLiteral("other")), QStringLiteral("other"));
    EXPECT_EQ(savedItemsText(1), QStringLiteral("Saved 1 item"));
    EXPECT_EQ(savedItemsText(3), QStringLiteral("Saved 3 items"));
}

// The panel takes a share of the window within limits and stands 20 from the right and bottom
// edges. For 1000 x 800 that is 62% = 620 and 82% = 656. For 700 x 450 the shares, 434 and 369,
// are raised to 520 and 420; for 2000 x 1400 both are lowered to 900. At 639 wide it fills the
// window instead.
struct PanelCase {
    const char *name;
    QSize window;
    QRect panel;
};

class PanelSize : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelSize, StandsAtTheBottomRightWithinItsLimits)
{
    EXPECT_EQ(assistantPanelRect(GetParam().window), GetParam().panel);
}

INSTANTIATE_TEST_SUITE_P(
    AssistantText, PanelSize,
    ::testing::Values(PanelCase{"medium_window", {1000, 800}, {1000 - 20 - 620, 800 - 20 - 656, 620, 656}},
                      PanelCase{"smallest_panel", {700, 450}, {700 - 20 - 520, 450 - 20 - 420, 520, 420}},
                      PanelCase{"largest_panel", {2000, 1400}, {2000 - 20 - 900, 1400 - 20 - 900, 900, 900}},
                      PanelCase{"narrow_window_filled", {600, 800}, {0, 0, 600, 800}},
                      PanelCase{"just_too_narrow_filled", {639, 500}, {0, 0, 639, 500}}),
    vexo::test::caseName);

} // namespace
