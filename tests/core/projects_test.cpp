/*
 * Checks how project, build and template records behave, from plain text functions up to the rows
 * left in the database. The first tests need no store: tables of cases drive the title and label
 * functions, and a row map goes through Project::fromRow and back out through toRow. The
 * ProjectStore tests write through the ops functions, waiting on each call with blockOn because
 * later steps use the ids and rows it leaves, then read back through ops or through SQL of their
 * own. Totals depend on what a test has saved so far, so an extra save shifts the counts below it.
 */
#include "core/iso_time.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/records/projects.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;
using vexo::test::StoreTest;

namespace {
struct TitleCase {
    const char *name;
    const char *line;
    const char *title;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TitleCase. Without it a failing case would be printed as raw bytes instead of the line being
// tested.
void PrintTo(const TitleCase &c, std::ostream *os) { *os << '"' << c.line << '"'; }
} // namespace

class TemplateLineTitle : public ::testing::TestWithParam<TitleCase> {};

// Markers are dropped from the front until the first character that is not one, so "- [ ] Write
// tests" loses the dash, the box and the spaces between them. "Plain - x" starts with an ordinary
// letter and keeps its later dash and x. White space goes at the end too, as the case with a
// carriage return shows, and a line of markers alone gives an empty title.
TEST_P(TemplateLineTitle, LosesItsLeadingMarkers)
{
    EXPECT_EQ(templateLineTitle(QString::fromUtf8(GetParam().line)), QString::fromUtf8(GetParam().title));
}

// The letter x is one of the marker characters, so a leading x goes too.
INSTANTIATE_TEST_SUITE_P(Lines, TemplateLineTitle,
                         ::testing::Values(TitleCase{"dash_open_box", "- [ ] Write tests", "Write tests"},
                                           TitleCase{"star_ticked_box", "* [x] Ship", "Ship"},
                                           TitleCase{"x_dash_word", "x-ray review", "ray review"},
                                           TitleCase{"x_word", "xray", "ray"},
                                           TitleCase{"indented_dash", "  -  Indented  ", "Indented"},
                                           TitleCase{"marks_inside_kept", "Plain - x", "Plain - x"},
                                           TitleCase{"only_a_box", "[ ]", ""},
                                           TitleCase{"tab_and_carriage_return", "\t* task\r", "task"}),
                         vexo::test::caseName);

namespace {
struct BuildLabelCase {
    const char *name;
    const char *version;
    // 0 stands for no build number: the label then has no "+" part.
    int build;
    const char *label;
};
void PrintTo(const BuildLabelCase &c, std::ostream *os) { *os << '"' << c.version << "\" " << c.build; }
} // namespace

class BuildLabel : public ::testing::TestWithParam<BuildLabelCase> {};

// The label is "v", then the version or "?" when that is empty, then "+" and the build number
// unless it is 0. An empty version with build 3 therefore reads "v?+3".
TEST_P(BuildLabel, ShowsVersionAndBuildNumber)
{
    AppBuild b;
    b.version = QString::fromLatin1(GetParam().version);
    b.buildNumber = GetParam().build;
    EXPECT_EQ(b.label(), QString::fromLatin1(GetParam().label));
}

// The four rows are the four combinations of a version present or empty and a build number set or
// 0.
INSTANTIATE_TEST_SUITE_P(Builds, BuildLabel,
                         ::testing::Values(BuildLabelCase{"version_and_build", "1.4.0", 12, "v1.4.0+12"},
                                           BuildLabelCase{"version_only", "1.4.0", 0, "v1.4.0"},
                                           BuildLabelCase{"build_only", "", 3, "v?+3"},
                                           BuildLabelCase{"neither", "", 0, "v?"}),
                         vexo::test::caseName);

TEST(ProjectRecord, RowsReadWithTheirDefaults)
{
    // Each value here is off in its own way: a status that is not known, a blank category, a run
    // type in the wrong case and an empty part between two bars. The colour is left out
    // altogether, so its default is tested as well.
    QVariantMap row{{QStringLiteral("name"), QStringLiteral("Vexo")},
                    {QStringLiteral("status"), QStringLiteral("archived")},
                    {QStringLiteral("category"), QStringLiteral("  ")},
                    {QStringLiteral("runType"), QStringLiteral("WebServer")},
                    {QStringLiteral("platform"), QStringLiteral("Web | | Windows")}};
    Project p = Project::fromRow(Row::fromMap(row));
    // Unknown text in a row does not fail the read; it falls back to dev here and to RunType::none
    // below.
    EXPECT_EQ(p.status, ProjectStatus::dev);
    EXPECT_EQ(p.category, QStringLiteral("app"));
    // Run types match by exact case: "WebServer" is not recognised, while "webServer" is accepted
    // further down.
    EXPECT_EQ(p.runType, RunType::none);
    EXPECT_EQ(p.colorValue, 4288499421);
    // The blank part between the two bars is dropped, leaving two tags rather than three.
    EXPECT_EQ(p.platformTags(), (QStringList{"Web", "Windows"}));
    // The middle dot and the slash split tags just as the bar does, even when mixed in one string.
    p.platform = QStringLiteral("Windows \u00B7 Android/iOS");
    EXPECT_EQ(p.platformTags(), (QStringList{"Windows", "Android", "iOS"}));
    // Known values must survive a read and a write with their text unchanged, or saving a project
    // would alter its row.
    row[QStringLiteral("status")] = QStringLiteral("review");
    row[QStringLiteral("runType")] = QStringLiteral("webServer");
    p = Project::fromRow(Row::fromMap(row));
    EXPECT_EQ(p.toRow().value(QStringLiteral("status")), QVariant(QStringLiteral("review")));
    EXPECT_EQ(p.toRow().value(QStringLiteral("runType")), QVariant(QStringLiteral("webServer")));
    // A null status is treated more strictly than an unknown one: the read throws RowError instead
    // of falling back to dev.
    row[QStringLiteral("status")] = QVariant();
    EXPECT_THROW(Project::fromRow(Row::fromMap(row)), RowError);
}

class ProjectStore : public StoreTest {
protected:
    // Counts rows with plain SQL, so a check does not lean on the ops functions under test. The
    // default condition "1" is true for each row and counts the whole table. Both arguments are
    // pasted in as text, because SQL cannot bind a table name; callers pass literals or a
    // condition built from a numeric id.
    qint64 count(const char *table, const char *where = "1")
    {
        const QString q =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where));
        // The lambda takes its own copy of the finished query, so it holds none of the caller's
        // pointers. That matters for callers that pass the temporary result of toLatin1().
        return sql([q](Sql &s) { return s.scalar(q).toLongLong(); });
    }
};

TEST_F(ProjectStore, DeletingAProjectRemovesWhatBelongsToItOnly)
{
    Project keep, gone;
    keep.name = QStringLiteral("Keep");
    gone.name = QStringLiteral("Gone");
    keep.id = blockOn(ops::saveProject(store(), keep));
    gone.id = blockOn(ops::saveProject(store(), gone));
    const qint64 g = *gone.id, k = *keep.id;
    // Both projects get the same set of one to-do, one note, one reminder and one attachment, so a
    // delete that reaches too far shows up as a missing row of Keep.
    for (qint64 pid : {g, k}) {
        Todo t;
        t.title = QStringLiteral("t");
        t.projectId = pid;
        blockOn(ops::saveTodo(store(), t));
        Note n;
        n.text = QStringLiteral("n");
        n.projectId = pid;
        blockOn(ops::saveNote(store(), n));
        Reminder r;
        r.title = QStringLiteral("r");
        r.projectId = pid;
        r.remindAt = Clock::current();
        blockOn(ops::saveReminder(store(), r));
        blockOn(ops::addAttachment(store(), QStringLiteral("project"), pid, QStringLiteral("a"), QStringLiteral("/a")));
    }
    // This to-do has no project, which catches a delete that also sweeps up rows whose projectId
    // is null.
    Todo general;
    general.title = QStringLiteral("general");
    blockOn(ops::saveTodo(store(), general));

    blockOn(ops::deleteProject(store(), g));
    const QString ofG = QStringLiteral("projectId = %1").arg(g);
    EXPECT_EQ(count("projects"), 1);
    EXPECT_EQ(count("todos", ofG.toLatin1()), 0);
    EXPECT_EQ(count("notes", ofG.toLatin1()), 0);
    // Three to-dos were saved; the one of Keep and the general one remain.
    EXPECT_EQ(count("todos"), 2);
    EXPECT_EQ(count("notes"), 1);
    // Its reminders and attachments go with it: none is left pointing at a missing project.
    EXPECT_EQ(count("reminders", ofG.toLatin1()), 0);
    EXPECT_EQ(count("reminders"), 1);
    EXPECT_EQ(count("attachments"), 1);
    EXPECT_EQ(blockOn(ops::projects(store())).size(), 1);
    // Filtering by project leaves out the general to-do, hence 1 and not 2.
    EXPECT_EQ(blockOn(ops::openTodos(store(), k)).size(), 1);
}

TEST_F(ProjectStore, BuildsSortAndDeletingOneUnlinksItsTodos)
{
    // Saves one build and returns its id. An empty releasedAt leaves the date unset, while
    // createdAt is dereferenced at once and so must be a valid local ISO time. The test saves no
    // project; 1 is just the id that the builds and the to-do share.
    auto build = [&](const char *version, bool released, const char *releasedAt, const char *createdAt) {
        AppBuild b;
        b.projectId = 1;
        b.version = QString::fromLatin1(version);
        b.released = released;
        if (*releasedAt)
            b.releasedAt = parseLocalIso(QString::fromLatin1(releasedAt));
        b.createdAt = *parseLocalIso(QString::fromLatin1(createdAt));
        b.id = blockOn(ops::saveBuild(store(), b));
        return *b.id;
    };
    build("1.0", true, "2026-01-01T00:00:00.000", "2025-12-01T00:00:00.000");
    const qint64 b11 = build("1.1", true, "2026-02-01T00:00:00.000", "2025-12-02T00:00:00.000");
    build("2.0", false, "", "2026-03-01T00:00:00.000");
    build("2.1", false, "", "2026-03-05T00:00:00.000");
    QStringList order;
    for (const AppBuild &b : blockOn(ops::buildsFor(store(), 1)))
        order << b.version;
    // Unreleased builds come before released ones, newest first within each group. Saving them in
    // the opposite order makes sure that insertion order cannot pass for the sort.
    EXPECT_EQ(order, (QStringList{"2.1", "2.0", "1.1", "1.0"}));

    Todo t;
    t.title = QStringLiteral("task");
    t.projectId = 1;
    t.buildId = b11;
    blockOn(ops::saveTodo(store(), t));
    blockOn(ops::deleteBuild(store(), b11));
    EXPECT_EQ(count("builds"), 3);
    // The to-do outlives its build: the row is still there with buildId set to null, where a
    // cascading delete would give 0.
    EXPECT_EQ(count("todos", "buildId IS NULL"), 1);
}

TEST_F(ProjectStore, TodosTemplateAddsOneTodoPerLine)
{
    const QVariantMap tmpl{{QStringLiteral("kind"), QStringLiteral("todos")},
                           {QStringLiteral("body"), QStringLiteral("- [ ] Write tests\n\n* [x] Ship\n   \n")}};
    // The body has two lines with text and several blank ones. Blank lines, including the one made
    // of spaces, add nothing and are not counted in the message.
    EXPECT_EQ(blockOn(ops::applyTemplate(store(), tmpl)), QStringLiteral("2 tasks added"));
    QStringList titles;
    for (const Todo &t : blockOn(ops::openTodos(store()))) {
        titles << t.title;
        EXPECT_FALSE(t.projectId.has_value());
        EXPECT_EQ(t.boardCol, QStringLiteral("backlog"));
    }
    // The ticked box on "Ship" is only stripped as a marker: the to-do is still open, since
    // openTodos returns it. The titles keep the order of the lines.
    EXPECT_EQ(titles, (QStringList{"Write tests", "Ship"}));
    // A capitalised kind is not "note": its body becomes to-dos.
    EXPECT_EQ(blockOn(ops::applyTemplate(store(), {{QStringLiteral("kind"), QStringLiteral("Note")},
                                                   {QStringLiteral("body"), QStringLiteral("one")}})),
              QStringLiteral("1 task added"));
    // Null kind and body are accepted: the kind is handled as to-dos and the body as empty. The
    // message uses the plural for 0, and the singular for 1 as above.
    EXPECT_EQ(blockOn(ops::applyTemplate(store(),
                                         {{QStringLiteral("kind"), QVariant()}, {QStringLiteral("body"), QVariant()}})),
              QStringLiteral("0 tasks added"));
    EXPECT_EQ(count("notes"), 0);
}

TEST_F(ProjectStore, NoteAndJournalTemplates)
{
    // The journal entry is filed under the current day, so the clock is fixed to make the day
    // checked below predictable.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(8, 0)));
    EXPECT_EQ(blockOn(ops::applyTemplate(store(), {{QStringLiteral("kind"), QStringLiteral("note")},
                                                   {QStringLiteral("body"), QStringLiteral("Title\nbody")}})),
              QStringLiteral("Note created"));
    // ASSERT ends the test here if the list is empty, because calling first() on an empty QList is
    // not allowed.
    ASSERT_EQ(blockOn(ops::notes(store())).size(), 1);
    EXPECT_EQ(blockOn(ops::notes(store())).first().title(), QStringLiteral("Title"));

    const QVariantMap journal{{QStringLiteral("kind"), QStringLiteral("journal")},
                              {QStringLiteral("body"), QStringLiteral("Grateful for tea")}};
    EXPECT_EQ(blockOn(ops::applyTemplate(store(), journal)), QStringLiteral("Added to today's journal"));
    // Applying the template again on the same day must extend the existing entry, not add a second
    // row. The two texts are joined by a newline.
    blockOn(ops::applyTemplate(store(), journal));
    const auto rows = sql([](Sql &s) { return s.query(QStringLiteral("SELECT day, text FROM journal")); });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text(u"day"), QStringLiteral("2026-05-04"));
    EXPECT_EQ(rows[0].text(u"text"), QStringLiteral("Grateful for tea\nGrateful for tea"));
}

TEST_F(ProjectStore, TemplatesAndFilesAreRowMaps)
{
    // Passing nullopt as the id inserts a template and returns its new id; passing that id again
    // below updates the same row and returns it unchanged.
    const qint64 b = blockOn(ops::saveTemplate(store(), std::nullopt, QStringLiteral("  beta "), QStringLiteral("note"),
                                               QStringLiteral("x")));
    blockOn(ops::saveTemplate(store(), std::nullopt, QStringLiteral("Alpha"), QStringLiteral("todos"),
                              QStringLiteral("y")));
    EXPECT_EQ(
        blockOn(ops::saveTemplate(store(), b, QStringLiteral("Beta"), QStringLiteral("note"), QStringLiteral("z"))), b);
    auto list = blockOn(ops::templates(store()));
    ASSERT_EQ(list.size(), 2);
    // Alpha was saved second but is listed first, so the order is by name and not by id.
    EXPECT_EQ(list[0].value(QStringLiteral("name")), QVariant(QStringLiteral("Alpha")));
    EXPECT_EQ(list[1].value(QStringLiteral("body")), QVariant(QStringLiteral("z")));
    blockOn(ops::deleteTemplate(store(), b));
    EXPECT_EQ(blockOn(ops::templates(store())).size(), 1);

    blockOn(ops::addProjectFile(store(), 3, QStringLiteral("b.pdf"), QStringLiteral("/f/b.pdf")));
    blockOn(ops::addProjectFile(store(), 3, QStringLiteral("a.pdf"), QStringLiteral("/f/a.pdf")));
    // This file belongs to another project and must not appear in the list for project 3.
    blockOn(ops::addProjectFile(store(), 4, QStringLiteral("c.pdf"), QStringLiteral("/f/c.pdf")));
    auto files = blockOn(ops::projectFiles(store(), 3));
    ASSERT_EQ(files.size(), 2);
    // The files come back by name too: a.pdf was added after b.pdf.
    EXPECT_EQ(files[0].value(QStringLiteral("name")), QVariant(QStringLiteral("a.pdf")));
    blockOn(ops::deleteProjectFile(store(), files[0].value(QStringLiteral("id")).toLongLong()));
    EXPECT_EQ(blockOn(ops::projectFiles(store(), 3)).size(), 1);
}
