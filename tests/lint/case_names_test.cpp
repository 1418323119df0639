// Every table of cases names its cases, so that a test list and a failure read as words rather
// than an index or a dump of the case's bytes.
#include "support/case_name.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The macros that register a table of cases, and the argument that names them.
struct TableMacro {
    const char *macro;
    // Position of the name generator, counted from 1. A call with fewer arguments has left it out:
    // INSTANTIATE_TEST_SUITE_P takes prefix, suite, values and then names, hence 4.
    int nameArgument;
};
constexpr TableMacro kTableMacros[] = {
    {"INSTANTIATE_TEST_SUITE_P", 4}, {"INSTANTIATE_TYPED_TEST_SUITE_P", 4}, {"TYPED_TEST_SUITE", 3}};

bool identifierChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The index just past the comment or literal that starts at i; i itself when none does.
qsizetype pastNonCode(const QString &t, qsizetype i)
{
    // Out of range gives a null character, so the looks at i - 1 and i + 1 need no bounds checks
    // at either end of the text.
    const auto at = [&](qsizetype k) { return k >= 0 && k < t.size() ? t.at(k) : QChar(); };
    // A comment or raw string that is never closed runs to the end of the text. Otherwise the
    // result lies `length` past the match, which steps over the closing mark; the 0 for a line
    // comment leaves its newline to be read as code.
    const auto endOr = [&](qsizetype found, qsizetype length) { return found < 0 ? t.size() : found + length; };
    if (at(i) == QLatin1Char('/') && at(i + 1) == QLatin1Char('/'))
        return endOr(t.indexOf(QLatin1Char('\n'), i), 0);
    if (at(i) == QLatin1Char('/') && at(i + 1) == QLatin1Char('*'))
        return endOr(t.indexOf(QLatin1String("*/"), i + 2), 2);
    if (at(i) == QLatin1Char('R') && at(i + 1) == QLatin1Char('"') && !identifierChar(at(i - 1))) {
        const qsizetype open = t.indexOf(QLatin1Char('('), i + 2);
        if (open < 0)
            return t.size();
        // The end of a raw string depends on its delimiter: for R"x("),(")x" the delimiter is x,
        // so only )x" closes it and the quotes, bracket and comma between are text.
        const QString close = QLatin1Char(')') + t.mid(i + 2, open - i - 2) + QLatin1Char('"');
        return endOr(t.indexOf(close, open), close.size());
    }
    // A quote after a digit or letter is a digit separator (1'000), not a character.
    if (at(i) == QLatin1Char('"') || (at(i) == QLatin1Char('\'') && !at(i - 1).isLetterOrNumber())) {
        const QChar quote = at(i);
        qsizetype k = i + 1;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal. That jump can pass the end of the text, hence the qMin below.
        while (k < t.size() && at(k) != quote)
            k += at(k) == QLatin1Char('\\') ? 2 : 1;
        return qMin(k + 1, t.size());
    }
    // Returning i unchanged tells the callers that code stands here; any other result is greater
    // than i, so their loops move on.
    return i;
}

// How many arguments the call whose '(' is at `open` passes.
int argumentCount(const QString &t, qsizetype open)
{
    // Only commas directly inside the call separate its arguments. In (Cases, T,
    // ::testing::Values(1, 2), caseName) three commas are at depth 1, giving 4; the one inside
    // Values is at depth 2. The count starts at 1, so empty brackets also give 1.
    int depth = 0, arguments = 1;
    for (qsizetype i = open; i < t.size();) {
        if (const qsizetype past = pastNonCode(t, i); past != i) {
            i = past;
            continue;
        }
        const QChar c = t.at(i++);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            break;
        else if (c == QLatin1Char(',') && depth == 1)
            ++arguments;
    }
    return arguments;
}

struct Scan {
    int tables = 0;
    QList<int> unnamedLines;
};

// The tables of cases in a source text, and the lines of those that leave their cases unnamed.
Scan scanTables(const QString &t)
{
    Scan scan;
    for (qsizetype i = 0; i < t.size();) {
        // Comments and literals go first, so a macro named inside one is never taken for a table.
        if (const qsizetype past = pastNonCode(t, i); past != i) {
            i = past;
            continue;
        }
        if (!identifierChar(t.at(i)) || (i > 0 && identifierChar(t.at(i - 1)))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // The whole identifier is read before it is compared, so MY_INSTANTIATE_TEST_SUITE_P is
        // one word that matches no macro.
        while (end < t.size() && identifierChar(t.at(end)))
            ++end;
        const QStringView word = QStringView(t).mid(i, end - i);
        // Spaces and line breaks may stand between the macro and its bracket; without a bracket
        // the word is only a mention and is not counted.
        qsizetype open = end;
        while (open < t.size() && t.at(open).isSpace())
            ++open;
        for (const TableMacro &m : kTableMacros) {
            if (word != QLatin1String(m.macro) || open >= t.size() || t.at(open) != QLatin1Char('('))
                continue;
            ++scan.tables;
            if (argumentCount(t, open) < m.nameArgument)
                scan.unnamedLines << int(t.left(i).count(QLatin1Char('\n'))) + 1;
        }
        // Scanning goes on after the word, not after the call, so the arguments are searched as
        // well.
        i = end;
    }
    return scan;
}

struct SampleCase {
    const char *name;
    const char *text;
    // Expected results of scanTables for `text`: the tables found, and the lines of the unnamed
    // ones.
    int tables;
    QList<int> unnamedLines;
};

class CaseNamesScan : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CaseNamesScan, FindsTablesWithoutANameGenerator)
{
    const Scan scan = scanTables(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(scan.tables, GetParam().tables);
    EXPECT_EQ(scan.unnamedLines, GetParam().unnamedLines);
}

// The sample sources are string literals, which the scan skips, so reading this very file finds
// the real table here and none of the samples.
INSTANTIATE_TEST_SUITE_P(
    Samples, CaseNamesScan,
    ::testing::Values(
        SampleCase{"named", "INSTANTIATE_TEST_SUITE_P(Cases, T, ::testing::Values(1, 2), caseName);", 1, {}},
        SampleCase{"unnamed", "\nINSTANTIATE_TEST_SUITE_P(Cases, T,\n    ::testing::Values(1, 2));", 1, {2}},
        SampleCase{"commas_in_texts",
                   "INSTANTIATE_TEST_SUITE_P(C, T, ::testing::Values(\"a,b\", ',', R\"x(\"),(\")x\"));",
                   1,
                   {1}},
        SampleCase{"digit_separator", "INSTANTIATE_TEST_SUITE_P(C, T, ::testing::Values(1'000, 2));", 1, {1}},
        SampleCase{"in_comments_and_texts",
                   "// INSTANTIATE_TEST_SUITE_P(C, T, V)\n/* INSTANTIATE_TEST_SUITE_P(C, T, V) */\n"
                   "auto s = \"INSTANTIATE_TEST_SUITE_P(C, T, V)\";",
                   0,
                   {}},
        SampleCase{"longer_identifier", "MY_INSTANTIATE_TEST_SUITE_P(C, T, V);", 0, {}},
        SampleCase{"typed_unnamed", "TYPED_TEST_SUITE(T, Types);", 1, {1}},
        SampleCase{"typed_named", "TYPED_TEST_SUITE(T, Types, TypeNames);", 1, {}}),
    vexo::test::caseName);

TEST(Lint, EveryTableOfCasesNamesItsCases)
{
    // Counted so that a wrong or empty directory fails the test; with no tables at all, `hits`
    // would be empty and the second check would pass.
    int tables = 0;
    QStringList hits;
    QDirIterator it(QStringLiteral(VEXO_TESTS_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const Scan scan = scanTables(QString::fromUtf8(f.readAll()));
        tables += scan.tables;
        // Hits from all the files read are gathered as path:line before the check, so one run
        // lists them together.
        for (const int line : scan.unnamedLines)
            hits << path + QLatin1Char(':') + QString::number(line);
    }
    EXPECT_GT(tables, 0) << "no table of cases found under " VEXO_TESTS_DIR;
    EXPECT_TRUE(hits.isEmpty()) << "a table of cases without a name generator (name them, e.g. with caseName):\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
}

} // namespace
