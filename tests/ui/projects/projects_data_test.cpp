/*
 * Checks the plain functions behind the projects list, then the load that feeds them. Filtering,
 * platform tags, labels and count texts are tried on Project values built in memory, with no
 * database. The last test goes the other way: it writes projects, to-dos and a style setting to a
 * test store, and reads the result back through loadProjectsSnapshot, so the counts there come
 * from stored rows.
 */
#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "support/case_name.h"
#include "support/test_env.h"
#include "ui/projects/projects_data.h"

using namespace vexo;

namespace {
// Leaves id and status at their defaults. A test that links to-dos to the project has to store it
// first and keep the id that saveProject returns.
Project named(const QString &name, const QString &platform = {}, const QString &category = QStringLiteral("app"))
{
    Project p;
    p.name = name;
    p.platform = platform;
    p.category = category;
    return p;
}

QStringList names(const QList<Project> &ps)
{
    QStringList out;
    for (const Project &p : ps)
        out << p.name;
    return out;
}
} // namespace

TEST(ProjectFilters, CategoryIsExactPlatformIgnoresCase)
{
    const QList<Project> all{named(QStringLiteral("A"), QStringLiteral("Android \u00B7 Steam"), QStringLiteral("game")),
                             named(QStringLiteral("B"), QStringLiteral("iOS"), QStringLiteral("app")),
                             named(QStringLiteral("C"), QString(), QStringLiteral("Game"))};
    // The letter case decides: "Game" finds C but not A, whose category is "game". The next line
    // asks the same the other way round.
    EXPECT_EQ(names(filterProjects(all, {QStringLiteral("Game"), {}})), QStringList{QStringLiteral("C")});
    EXPECT_EQ(names(filterProjects(all, {QStringLiteral("game"), {}})), QStringList{QStringLiteral("A")});
    // A's platform text holds two tags, and the filter matches one whole tag of them without
    // regard to case.
    EXPECT_EQ(names(filterProjects(all, {{}, QStringLiteral("steam")})), QStringList{QStringLiteral("A")});
    // Both conditions must hold for the same project. B is an app without Steam and A has Steam
    // but is a game, so nothing is left.
    EXPECT_EQ(names(filterProjects(all, {QStringLiteral("app"), QStringLiteral("steam")})), QStringList());
    EXPECT_EQ(filterProjects(all, {}).size(), 3);
}

TEST(ProjectFilters, FiveSeparatedPartsGiveFiveTagsAndTheListIsSortedByCodes)
{
    // Comma, slash, bar and middle dot all separate tags. The tail " ,, /" yields nothing but
    // blank pieces, which are dropped, so five tags remain.
    const Project p = named(QStringLiteral("X"), QStringLiteral("PC, Mac / Linux | Web \u00B7 Steam ,, /"));
    EXPECT_EQ(p.platformTags(), (QStringList{QStringLiteral("PC"), QStringLiteral("Mac"), QStringLiteral("Linux"),
                                             QStringLiteral("Web"), QStringLiteral("Steam")}));
    const QList<Project> all{p, named(QStringLiteral("Y"), QStringLiteral("steam, android, PC"))};
    // PC is in both projects and listed once, while "Steam" and "steam" count as two tags. Sorting
    // by character codes puts capitals first, so "android" comes after "Web".
    EXPECT_EQ(allPlatforms(all), (QStringList{QStringLiteral("Linux"), QStringLiteral("Mac"), QStringLiteral("PC"),
                                              QStringLiteral("Steam"), QStringLiteral("Web"), QStringLiteral("android"),
                                              QStringLiteral("steam")}));
}

namespace {
struct LabelCase {
    const char *name;
    const char *value;
    const char *label;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// LabelCase.
void PrintTo(const LabelCase &c, std::ostream *os) { *os << '"' << c.value << '"'; }
} // namespace

class CategoryLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CategoryLabel, WordsWithCapitals)
{
    EXPECT_EQ(ProjectCat::label(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().label));
}

// Blank pieces between underscores vanish, so "__a__b_" gives "A B". Just the first letter of a
// word is raised and the rest is kept: "mY_tOOL" gives "MY TOOL".
INSTANTIATE_TEST_SUITE_P(Values, CategoryLabel,
                         ::testing::Values(LabelCase{"two_words", "third_party", "Third Party"},
                                           LabelCase{"repeated_underscores", "__a__b_", "A B"},
                                           LabelCase{"empty", "", ""}, LabelCase{"one_word", "game", "Game"},
                                           LabelCase{"mixed_case", "mY_tOOL", "MY TOOL"}),
                         vexo::test::caseName);

TEST(ProjectTexts, CountsAndStyles)
{
    EXPECT_EQ(shortCountText(1), QStringLiteral("1 to-do"));
    EXPECT_EQ(shortCountText(2), QStringLiteral("2 to-dos"));
    // Zero has its own text in each form: a dash here, a sentence in openCountText and an empty
    // string in pillCountText.
    EXPECT_EQ(shortCountText(0), QStringLiteral("\u2014"));
    EXPECT_EQ(openCountText(1), QStringLiteral("1 open to-do"));
    EXPECT_EQ(openCountText(2), QStringLiteral("2 open to-dos"));
    EXPECT_EQ(openCountText(0), QStringLiteral("No to-dos"));
    EXPECT_TRUE(pillCountText(0).isEmpty());
    EXPECT_EQ(parseCardStyle(QStringLiteral("spotlight")), CardStyle::spotlight);
    // An unknown name, an empty one and one in the wrong case all fall back to the card style
    // rather than fail.
    EXPECT_EQ(parseCardStyle(QStringLiteral("grid")), CardStyle::card);
    EXPECT_EQ(parseCardStyle(QString()), CardStyle::card);
    EXPECT_EQ(parseCardStyle(QStringLiteral("Squared")), CardStyle::card);
}

class ProjectsLoad : public test::StoreTest {};

TEST_F(ProjectsLoad, CountsOnlyOpenToDosOfEachProject)
{
    Project a = named(QStringLiteral("A")), b = named(QStringLiteral("B"));
    a.status = ProjectStatus::live;
    a.id = blockOn(ops::saveProject(store(), a));
    b.id = blockOn(ops::saveProject(store(), b));
    // With no project the to-do belongs to nobody, and it must not turn up in the count of A or B.
    auto todo = [&](std::optional<qint64> project, bool done) {
        Todo t;
        t.title = QStringLiteral("t");
        t.projectId = project;
        if (done)
            t.completedAt = QDateTime::currentDateTime();
        blockOn(ops::saveTodo(store(), t));
    };
    // A gets two open and one finished to-do and so counts 2; B has a finished one alone and
    // counts 0.
    todo(a.id, false);
    todo(a.id, false);
    todo(a.id, true);
    todo(std::nullopt, false);
    todo(b.id, true);
    test::storeText(projects::kCardStyle, QStringLiteral("spotlight"));

    const ProjectsSnapshot s = blockOn(loadProjectsSnapshot(true));
    ASSERT_EQ(s.projects.size(), 2);
    EXPECT_EQ(s.openCount(s.projects[0]), 2);
    EXPECT_EQ(s.openCount(s.projects[1]), 0);
    EXPECT_EQ(s.liveCount(), 1);
    EXPECT_EQ(s.style, QStringLiteral("spotlight"));
    EXPECT_EQ(s.categories.size(), 4); // the seeded vocabulary
    // The argument decides whether the style is read at all. With false it stays unset, although a
    // value is stored.
    EXPECT_FALSE(blockOn(loadProjectsSnapshot(false)).style.has_value());

    // The index is looked up by name in SQLite's own schema table, so renaming it fails here even
    // when the counts are right.
    const bool indexed = sql([](Sql &q) {
        return q.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_todos_project_open'"))
                   .toInt() == 1;
    });
    EXPECT_TRUE(indexed);
}
