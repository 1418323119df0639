// A file under src is named for what it holds. A name such as `view_kit` or `project_page_bits`
// says only that several things share the file, and such a file takes in whatever has no better
// home until every screen includes it for one piece.
#include "support/case_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Endings of a base name that name a grab bag rather than what the file holds.
const QStringList kGrabBagEndings{QStringLiteral("_bits"),   QStringLiteral("_parts"), QStringLiteral("_widgets"),
                                  QStringLiteral("_kit"),    QStringLiteral("_misc"),  QStringLiteral("_utils"),
                                  QStringLiteral("_helpers")};

// The grab-bag ending of the file at `path` (its name up to the first dot), empty when it has none.
QString grabBagEnding(const QString &path)
{
    const QString base = QFileInfo(path).baseName();
    for (const QString &ending : kGrabBagEndings)
        if (base.endsWith(ending))
            return ending;
    return {};
}

struct NameCase {
    const char *name;
    const char *path;
    const char *ending; // empty: the name passes
};

class GrabBagName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GrabBagName, Table)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(grabBagEnding(QString::fromLatin1(c.path)), QString::fromLatin1(c.ending));
}

INSTANTIATE_TEST_SUITE_P(Lint, GrabBagName,
                         ::testing::Values(NameCase{"bits", "ui/projects/project_page_bits.cpp", "_bits"},
                                           NameCase{"parts", "ui/dashboard/blocks/block_parts.h", "_parts"},
                                           NameCase{"widgets", "ui/widgets/vexo_widgets.h", "_widgets"},
                                           NameCase{"kit", "ui/kit/view_kit.cpp", "_kit"},
                                           NameCase{"misc", "core/ops/store_misc.cpp", "_misc"},
                                           NameCase{"utils", "services/net_utils.h", "_utils"},
                                           NameCase{"helpers", "ai/prompt_helpers.h", "_helpers"},
                                           NameCase{"ending_before_a_second_dot", "ui/kit/view_kit.inc.h", "_kit"},
                                           NameCase{"named_for_its_control", "ui/widgets/filter_chip.h", ""},
                                           NameCase{"folder_named_kit", "ui/kit/tint.h", ""},
                                           NameCase{"ending_without_underscore", "ui/settings/toolkit.h", ""},
                                           NameCase{"word_inside_the_name", "ui/widgets/widgets_row.cpp", ""}),
                         vexo::test::caseName);

TEST(FileNames, NoGrabBagUnderSrc)
{
    const QDir src(QStringLiteral(VEXO_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << VEXO_SOURCE_DIR;
    QStringList hits;
    QDirIterator it(src.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (const QString ending = grabBagEnding(path); !ending.isEmpty())
            hits << QStringLiteral("%1 (ends in %2)").arg(src.relativeFilePath(path), ending);
    }
    hits.sort();
    EXPECT_TRUE(hits.isEmpty()) << "files named as a grab bag; split them into files named for what each holds:\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
}

} // namespace
