// The formula evaluator: the grammar's examples, cell references and ranges through the callback,
// cycles, and the bounds that keep any formula from exhausting the stack or hanging.
#include "office/xls_formula.h"
#include "office/xlsx_value.h"
#include "support/case_name.h"

#include <QHash>
#include <QPoint>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

// A sheet of cell texts keyed by names such as "B2".
struct Grid {
    // A name missing from the hash reads as an empty text, so an absent cell and a blank one look
    // the same to the evaluator.
    QHash<QString, QString> cells;
    XlsFormula::CellText callback() const
    {
        // The evaluator counts rows and columns from zero, while the keys use sheet names: row 1,
        // column 1 becomes "B2". The lambda holds a pointer to this Grid and looks the text up at
        // each call, so the Grid must outlive the callback.
        return [this](int row, int column) { return cells.value(colName(column) + QString::number(row + 1)); };
    }
    // The evaluator receives the cell's text but not its name, so a cell that refers to itself is
    // noticed only while the references are being followed.
    QString show(const QString &name) const { return XlsFormula::display(cells.value(name), callback()); }
};

struct DisplayCase {
    const char *name;
    // Read as UTF-8, which the cases with typographic operators depend on.
    const char *formula;
    const char *shown;
};

class FormulaDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(FormulaDisplay, ShowsItsValue)
{
    Grid g;
    // A2 is text, A3 blank, B1 a number with a decimal comma and B2 a formula that fails. C1 and
    // C2 add up to 10, and column D stays unused for the range that is too large.
    g.cells = {{"A1", "1"}, {"A2", "abc"}, {"A3", ""}, {"B1", "2,5"}, {"B2", "=1/0"}, {"C1", "4"}, {"C2", "6"}};
    // With a std::string on the left the comparison is by characters. Two C strings would be
    // compared by address.
    EXPECT_EQ(XlsFormula::display(QString::fromUtf8(GetParam().formula), g.callback()).toStdString(), GetParam().shown)
        << GetParam().formula;
}

// Results show at most two decimals. 1/8 is exactly 0.125 in binary and rounds away from zero to
// 0.13, while 1.005 is stored slightly below its written value and gives 1. An unclosed bracket is
// accepted, an unclosed function is not. SUM over A1:A3 is 1 because text and blanks add nothing.
// The range from D1 to XFD1048576 spans 16381 columns, about 17 billion cells, and is refused when
// no list of used cells is given.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormulaDisplay,
    ::testing::Values(
        DisplayCase{"blanks_between", "= 1 + 2", "3"}, DisplayCase{"empty", "=", "#ERR"},
        DisplayCase{"unary_plus", "=+3", "#ERR"}, DisplayCase{"leading_point", "=.5", "#ERR"},
        DisplayCase{"two_points", "=1.5.2", "#ERR"}, DisplayCase{"divide_by_zero", "=2/0", "#ERR"},
        DisplayCase{"unknown_function", "=FOO(1)", "#ERR"}, DisplayCase{"unclosed_function", "=SUM(A1:A3", "#ERR"},
        DisplayCase{"unclosed_bracket", "=(1+2", "3"}, DisplayCase{"negative_factor", "=2*-3", "-6"},
        DisplayCase{"semicolon_and_comma", "=SUM(1;2,3)", "6"},
        DisplayCase{"blank_separates_arguments", "=SUM(1 2)", "3"}, DisplayCase{"max_of_nothing", "=MAX()", "0"},
        DisplayCase{"avg_of_nothing", "=AVG()", "0"}, DisplayCase{"one_eighth_rounds_up", "=1/8", "0.13"},
        DisplayCase{"two_and_a_half", "=10/4", "2.5"}, DisplayCase{"whole_quotient", "=4/2", "2"},
        DisplayCase{"one_third", "=1/3", "0.33"}, DisplayCase{"rounds_to_whole", "=2.999", "3"},
        DisplayCase{"tiny_is_zero", "=0.001", "0"}, DisplayCase{"tiny_negative_is_zero", "=-0.001", "0"},
        DisplayCase{"negative_eighth", "=-1/8", "-0.13"}, DisplayCase{"three_eighths", "=0.375", "0.38"},
        DisplayCase{"binary_half_rounds_down", "=1.005", "1"}, DisplayCase{"tab_before_operator", "=1\t+2", "#ERR"},
        DisplayCase{"times_sign", "=2×3", "#ERR"}, DisplayCase{"division_sign", "=6÷3", "#ERR"},
        DisplayCase{"minus_sign", "=3−1", "#ERR"}, DisplayCase{"lower_case", "=sum(a1:a3)", "1"},
        DisplayCase{"count_numbers", "=COUNT(A1:A3)", "1"}, DisplayCase{"text_cell_is_zero", "=A2", "0"},
        DisplayCase{"comma_decimal_cell", "=B1", "2.5"}, DisplayCase{"error_cell", "=B2", "#ERR"},
        DisplayCase{"range_with_error", "=SUM(B1:B2)", "#ERR"}, DisplayCase{"reversed_range", "=SUM(C2:C1)", "10"},
        DisplayCase{"range_and_number", "=MIN(C1:C2, -1)", "-1"}, DisplayCase{"mean", "=MEAN(C1:C2)", "5"},
        DisplayCase{"average", "=AVERAGE(1,2)", "1.5"}, DisplayCase{"tab_before_bracket", "=SUM\t(1)", "1"},
        DisplayCase{"row_zero", "=A0", "0"}, DisplayCase{"row_past_any_sheet", "=A99999999999999999999", "0"},
        DisplayCase{"huge_in_exponent_form", "=1000000*1000000*1000000*1000", "1e+21"},
        DisplayCase{"range_too_large", "=SUM(D1:XFD1048576)", "#ERR"}),
    vexo::test::caseName);

TEST(Formula, ACellThatReferencesItselfShowsAnError)
{
    Grid g;
    // There is a direct cycle in A1, one through a range in B2, whose range includes B2 itself,
    // and one of two steps between C1 and C2.
    g.cells = {{"A1", "=A1"}, {"A2", "1"}, {"B2", "=SUM(A1:B2)"}, {"C1", "=C2+1"}, {"C2", "=C1"}};
    EXPECT_EQ(g.show("A1"), "#ERR");
    EXPECT_EQ(g.show("B2"), "#ERR");
    EXPECT_EQ(g.show("C1"), "#ERR");
}

TEST(Formula, FollowsAChainOfAThousandReferences)
{
    Grid g;
    g.cells.insert("A1", "5");
    // Each cell adds 1 to the one above, so A1001 is a thousand references away from A1 and holds
    // 5 + 1000.
    for (int r = 2; r <= 1001; ++r)
        g.cells.insert(QStringLiteral("A%1").arg(r), QStringLiteral("=A%1+1").arg(r - 1));
    EXPECT_EQ(g.show("A1001"), "1005");
}

TEST(Formula, NestingBeyondTheBoundShowsAnErrorInsteadOfCrashing)
{
    Grid g;
    g.cells.insert("A1", "5");
    // Followed to its end, this chain of 2999 references would show 5. The thousand references of
    // the test above must still work, so the bound has to lie between the two.
    for (int r = 2; r <= 3000; ++r)
        g.cells.insert(QStringLiteral("A%1").arg(r), QStringLiteral("=A%1").arg(r - 1));
    EXPECT_EQ(g.show("A3000"), "#ERR");

    // With n = 2 and brackets this gives "=((1))". The last check cuts off the equals sign with
    // mid(1) to use the rest as an argument.
    const auto deep = [](int n, const QString &open, const QString &close) {
        return QLatin1Char('=') + open.repeated(n) + QLatin1Char('1') + close.repeated(n);
    };
    EXPECT_EQ(XlsFormula::display(deep(1000, "(", ")"), g.callback()), "1");
    EXPECT_EQ(XlsFormula::display(deep(100000, "(", ")"), g.callback()), "#ERR");
    // An even number of signs would give 1, so the error can come only from the bound: a sign
    // nests just as a bracket does.
    EXPECT_EQ(XlsFormula::display(deep(100000, "-", ""), g.callback()), "#ERR");
    // MIN would otherwise drop the bound's NaN and show the other value.
    EXPECT_EQ(XlsFormula::display(QStringLiteral("=MIN(1,") + deep(5000, "(", ")").mid(1) + ")", g.callback()), "#ERR");
}

TEST(Formula, NestedCallsCountTowardTheNestingBound)
{
    // Fifteen thousand nested calls once recursed until the stack ran out.
    Grid g;
    const auto nested = [](int n, const QString &call) {
        return QLatin1Char('=') + call.repeated(n) + QLatin1Char('1') + QStringLiteral(")").repeated(n);
    };
    EXPECT_EQ(XlsFormula::display(nested(15000, "SUM("), g.callback()), "#ERR");
    EXPECT_EQ(XlsFormula::display(nested(15000, "MAX(-("), g.callback()), "#ERR");
    EXPECT_EQ(XlsFormula::display(nested(15000, "FOO("), g.callback()), "#ERR");
    // Moderate nesting must still work, and the sum of a single value is that value at each level.
    EXPECT_EQ(XlsFormula::display(nested(500, "SUM("), g.callback()), "1");
}

TEST(Formula, RangesVisitOnlyTheUsedCellsTheyAreGiven)
{
    Grid g;
    g.cells = {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C7", "x"}, {"XFD1048576", "10"}};
    int reads = 0;
    const XlsFormula::CellText text = [&](int row, int column) {
        ++reads;
        return g.cells.value(colName(column) + QString::number(row + 1));
    };
    // The corners are zero-based and inclusive, row before column. This callback does not swap
    // them, so the reversed range below finds its cells only if the evaluator puts the corners in
    // order first.
    const XlsFormula::UsedCells used = [&](int r0, int c0, int r1, int c1) {
        std::vector<std::pair<int, int>> out;
        for (auto it = g.cells.cbegin(); it != g.cells.cend(); ++it) {
            const QString &name = it.key();
            // The first digit ends the column letters: "XFD1048576" splits at 3 into "XFD" and row
            // 1048576, which is index 1048575.
            const qsizetype digits = name.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
            const int column = *colIndex(QStringView(name).first(digits));
            const int row = name.mid(digits).toInt() - 1;
            if (row >= r0 && row <= r1 && column >= c0 && column <= c1)
                out.emplace_back(row, column);
        }
        // QHash iterates in no fixed order; sorting the pairs puts the cells in order of row, then
        // column.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(XlsFormula::display(QStringLiteral("=SUM(A1:A1048576)"), text, nullptr, used), "6");
    EXPECT_EQ(XlsFormula::display(QStringLiteral("=COUNT(A1:XFD1048576)"), text, nullptr, used), "4");
    // The used cells give 1 + 2 + 3 + 10, the text in C7 adds nothing, and column B has no used
    // cell, so MAX gives 0.
    EXPECT_EQ(XlsFormula::display(QStringLiteral("=SUM(XFD1048576:A1)+MAX(B1:B1048576)"), text, nullptr, used), "16");
    // At one read for each used cell the three formulas need 3, 5 and 5 reads, 13 in all. Walking
    // the ranges cell by cell would take millions.
    EXPECT_LT(reads, 20);
}

TEST(Formula, ManyCellReadsEndInAnErrorQuickly)
{
    // Each level doubles the reads: A20 would need about a million million.
    Grid g;
    g.cells.insert("A1", "1");
    // One arg() call fills both markers, so each cell names its predecessor twice and doubles its
    // value: A10 is 2 to the 9th, 512. A40 is only 39 levels deep, which the nesting bound allows,
    // but would take some 550 billion reads, so the number of reads needs a bound of its own.
    for (int r = 2; r <= 40; ++r)
        g.cells.insert(QStringLiteral("A%1").arg(r), QStringLiteral("=A%1+A%1").arg(r - 1));
    EXPECT_EQ(g.show("A10"), "512");
    EXPECT_EQ(g.show("A40"), "#ERR");
}

TEST(Formula, SeesTheCallbacksCurrentTexts)
{
    Grid g;
    g.cells = {{"A1", "2"}, {"A2", "=A1*10"}};
    EXPECT_EQ(g.show("A2"), "20");
    // A value kept from the first evaluation would still show 20 here.
    g.cells["A1"] = "3";
    EXPECT_EQ(g.show("A2"), "30");
}

TEST(Formula, ColumnLetters)
{
    EXPECT_EQ(XlsFormula::colIndex(u"A"), 0);
    EXPECT_EQ(XlsFormula::colIndex(u"Z"), 25);
    EXPECT_EQ(XlsFormula::colIndex(u"AA"), 26);
    // Letters count from 1 in base 26, and the index is one less: 24 * 676 + 6 * 26 + 4 = 16384,
    // so 16383, the last column of an xlsx sheet.
    EXPECT_EQ(XlsFormula::colIndex(u"XFD"), 16383);
}

} // namespace
