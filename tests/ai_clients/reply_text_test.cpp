// Splitting a reply into reasoning and answer.
#include "ai/reply_text.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Runs sample replies through ReplyText::split and compares the reasoning and the answer exactly,
// with one test per row of the table below. A separate test covers ReplyText::from, which also
// takes reasoning delivered beside the content and must merge the two.
struct SplitCase {
    const char *name;
    const char *text;
    const char *reasoning;
    const char *answer;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesReasoningAndAnswer)
{
    const SplitCase &c = GetParam();
    const ReplyText r = ReplyText::split(QString::fromUtf8(c.text));
    EXPECT_EQ(r.reasoning, QString::fromUtf8(c.reasoning));
    EXPECT_EQ(r.answer, QString::fromUtf8(c.answer));
    // An empty expected reasoning also means that hasReasoning() must be false, so the rows need
    // no column for it.
    EXPECT_EQ(r.hasReasoning(), *c.reasoning != 0);
}

// Reasoning pieces are joined by a line break, while the text around them closes up without one:
// "one" and "two" become two lines, "x" and "y" become "xy".
const SplitCase kSplitCases[] = {
    {"ClosedThenAnswer", "<think>plan</think>Hello", "plan", "Hello"},
    {"TagsIgnoreCaseAndMixForms", "<THINKING> a </think>b<think>c</Thinking>", "a\nc", "b"},
    {"UnclosedTakesTheRest", "<think>still going\nmore", "still going\nmore", ""},
    {"ClosedAndUnclosedAroundText", "x<think>one</think>y<think>two", "one\ntwo", "xy"},
    {"ChannelForm",
     "<|channel|>analysis<|message|>Let me check.<|end|><|start|>assistant<|channel|>final<|message|>Done.",
     "Let me check.", "Done."},
    {"PlainTextTrimmed", "  just an answer \n", "", "just an answer"},
    {"MarkerLinesLoseTheirWord", "analysis\nThe answer.\nto=functions.search", "", "The answer."},
    {"Empty", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(ReplyText, Split, ::testing::ValuesIn(kSplitCases), vexo::test::caseName);

TEST(ReplyText, FromPutsTheProvidersReasoningFirst)
{
    const QString content = QStringLiteral("<think>b</think>Hi");
    const ReplyText withApart = ReplyText::from(content, QStringLiteral(" a "));
    EXPECT_EQ(withApart.reasoning, QStringLiteral("a\n\nb"));
    EXPECT_EQ(withApart.answer, QStringLiteral("Hi"));

    // Absent and blank reasoning must give the same result: only the tagged text, with no empty
    // lines in front of it.
    for (const std::optional<QString> &blank :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        const ReplyText r = ReplyText::from(content, blank);
        EXPECT_EQ(r.reasoning, QStringLiteral("b"));
        EXPECT_EQ(r.answer, QStringLiteral("Hi"));
    }
    EXPECT_EQ(ReplyText::from(QStringLiteral("Hi"), QStringLiteral("a")).reasoning, QStringLiteral("a"));
}

} // namespace
