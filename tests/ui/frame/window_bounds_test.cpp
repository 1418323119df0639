/*
 * Checks the text form of the window bounds in both directions: a table of texts for the parser,
 * exact strings for the formatter, and one value sent through both. The parser takes a JSON object
 * with the numbers l, t, w and h in any order and otherwise returns nothing.
 */
#include "support/case_name.h"
#include "support/test_env.h"
#include "ui/frame/window_bounds.h"

using namespace vexo;

struct ParseCase {
    const char *name;
    const char *text;
    // Empty when the text must be refused as a whole; no partly filled bounds are expected.
    std::optional<WindowBounds> expected;
};

class ParseBounds : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseBounds, ReadsFourNumbersOrNothing)
{
    const ParseCase c = GetParam();
    EXPECT_EQ(parseWindowBounds(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Negative positions are accepted, as in l = -1910, but a width of 0 is refused, and so is a
// number given as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBounds,
    ::testing::Values(ParseCase{"whole_numbers", R"({"l":10,"t":20,"w":800,"h":600})", WindowBounds{10, 20, 800, 600}},
                      ParseCase{"decimal_points", R"({"l":10.0,"t":20.0,"w":1280.0,"h":800.0})",
                                WindowBounds{10, 20, 1280, 800}},
                      ParseCase{"other_order_fractions_negatives", R"({"h":600.5,"w":800.25,"t":-20,"l":-1910})",
                                WindowBounds{-1910, -20, 800.25, 600.5}},
                      ParseCase{"height_missing", R"({"l":10,"t":20,"w":800})", std::nullopt},
                      ParseCase{"number_as_text", R"({"l":"10","t":20,"w":800,"h":600})", std::nullopt},
                      ParseCase{"zero_width", R"({"l":10,"t":20,"w":0,"h":600})", std::nullopt},
                      ParseCase{"array", R"([10,20,800,600])", std::nullopt},
                      ParseCase{"not_json", "not json", std::nullopt}, ParseCase{"empty", "", std::nullopt}),
    vexo::test::caseName);

TEST(FormatBounds, KeysInOrderWithDecimalPoint)
{
    EXPECT_EQ(formatWindowBounds({10, 20, 1280, 800}), QStringLiteral(R"({"l":10.0,"t":20.0,"w":1280.0,"h":800.0})"));
    EXPECT_EQ(formatWindowBounds({-8, 0, 800.5, 600.25}), QStringLiteral(R"({"l":-8.0,"t":0.0,"w":800.5,"h":600.25})"));
    const WindowBounds b{12.75, -3, 1024, 768};
    // 12.75 has an exact binary form, so the round trip can be compared with == and no tolerance.
    EXPECT_EQ(parseWindowBounds(formatWindowBounds(b)), b);
}
