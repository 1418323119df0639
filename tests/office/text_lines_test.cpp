// Line ends of a text file through an editor that knows only "\n": what was not edited keeps its
// ends, what was added takes the file's own.
#include "office/text_lines.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

struct LineEndCase {
    const char *name;
    const char *original;
    const char *edited; // as the editor gives it back, lines joined with "\n"
    const char *saved;
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, KeepTheFilesOwn)
{
    const LineEndCase &c = GetParam();
    EXPECT_EQ(withOriginalLineEnds(QString::fromUtf8(c.original), QString::fromUtf8(c.edited)).toStdString(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineEnds,
    ::testing::Values(
        LineEndCase{"Untouched", "a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
        LineEndCase{"OneLineEdited", "a\r\nb\r\nc\r\n", "a\nbx\nc\n", "a\r\nbx\r\nc\r\n"},
        LineEndCase{"LinesAdded", "a\r\nb", "a\nnew\nmore\nb", "a\r\nnew\r\nmore\r\nb"},
        LineEndCase{"LinesRemoved", "a\r\nb\r\nc", "a\nc", "a\r\nc"},
        LineEndCase{"AppendedAtTheEnd", "a\r\nb\r\n", "a\nb\nc", "a\r\nb\r\nc"},
        LineEndCase{"MixedKeepEach", "a\nb\r\nc\rd\r\n", "a\nb\nc!\nd\n", "a\nb\r\nc!\rd\r\n"},
        LineEndCase{"MixedTakeTheCommonest", "a\r\nb\r\nc\n", "a\nb\nx\ny\nc\n", "a\r\nb\r\nx\r\ny\r\nc\n"},
        LineEndCase{"NoLineEnd", "one", "one\ntwo", "one\ntwo"}, LineEndCase{"Emptied", "a\r\nb\r\n", "", ""},
        LineEndCase{"NoBreakSpacesAreText", "Mr.\u00A0Smith\r\n", "Mr.\u00A0Smith!\n", "Mr.\u00A0Smith!\r\n"}),
    vexo::test::caseName);

} // namespace
