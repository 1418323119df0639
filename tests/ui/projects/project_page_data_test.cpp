// The project page's rules without widgets: the loader, the stored board choice, the rating
// chips, note thumbnails, build texts and the build save rules.
#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "ui/projects/project_page_data.h"
#include "ui/screen_test.h"

#include <QDir>
#include <QImage>
#include <functional>
#include <vector>

using namespace vexo;

namespace {
// Checks the rules behind the project page on records and stored rows, with no widget involved.
// Tests on the ProjectPageData fixture use the store or the data folder: they save through ops,
// then read back with the page's loader or with ops. The ProjectPageRules tests work in memory,
// where functions such as prepareBuildSave and applyBoardMove take what they need as arguments.
// That makes the inputs of a rule visible in the call, from the form to the lists of open and
// completed to-dos. This helper sets a to-do's title, project and build and leaves its other
// fields at their defaults.
Todo todo(const QString &title, qint64 projectId, std::optional<qint64> buildId = std::nullopt)
{
    Todo t;
    t.title = title;
    t.projectId = projectId;
    t.buildId = buildId;
    return t;
}
} // namespace

// Adds nothing of its own; it marks the tests that need the store or the data folder from
// ScreenTest.
class ProjectPageData : public test::ScreenTest {};

TEST_F(ProjectPageData, OneLoadReadsTheSixListsOfTheProjectOnly)
{
    // The second project gets a to-do of its own, so a loader that forgot to filter by project
    // would count three open to-dos instead of two.
    Project p, other;
    p.name = QStringLiteral("Alpha");
    other.name = QStringLiteral("Beta");
    p.id = blockOn(ops::saveProject(store(), p));
    other.id = blockOn(ops::saveProject(store(), other));
    for (const QString &t : {QStringLiteral("a"), QStringLiteral("b")}) {
        Todo x = todo(t, *p.id);
        blockOn(ops::saveTodo(store(), x));
    }
    Todo done = todo(QStringLiteral("done"), *p.id);
    // A completion time is what moves a to-do from the open list to the done list; there is no
    // separate flag to set.
    done.completedAt = Clock::current();
    blockOn(ops::saveTodo(store(), done));
    Todo elsewhere = todo(QStringLiteral("elsewhere"), *other.id);
    blockOn(ops::saveTodo(store(), elsewhere));
    Note n;
    n.text = QStringLiteral("N");
    n.projectId = p.id;
    blockOn(ops::saveNote(store(), n));
    Reminder r;
    r.title = QStringLiteral("R");
    r.projectId = p.id;
    r.remindAt = Clock::current().addDays(1);
    blockOn(ops::saveReminder(store(), r));
    AppBuild b;
    b.projectId = *p.id;
    blockOn(ops::saveBuild(store(), b));
    // No file is made at this path. The loader lists the stored row without needing the file to be
    // there.
    blockOn(ops::addProjectFile(store(), *p.id, QStringLiteral("f.txt"), QStringLiteral("/tmp/f.txt")));

    // Just the id is passed, and the one snapshot holds the lists that the checks below go
    // through.
    const ProjectPageSnapshot s = blockOn(loadProjectPage(*p.id));
    EXPECT_EQ(s.projectId, *p.id);
    EXPECT_EQ(s.openTodos.size(), 2);
    ASSERT_EQ(s.doneTodos.size(), 1);
    EXPECT_EQ(s.doneTodos[0].title, QStringLiteral("done"));
    EXPECT_EQ(s.notes.size(), 1);
    EXPECT_EQ(s.reminders.size(), 1);
    EXPECT_EQ(s.builds.size(), 1);
    EXPECT_EQ(s.files.size(), 1);
}

TEST(ProjectPageRules, OnlyTheExactTextTrueTurnsTheBoardOn)
{
    // decode turns stored text into the setting's value without reading the store, so any project
    // id will do here.
    EXPECT_TRUE(projects::kKanban(1).decode(QStringLiteral("true")));
    // Text that was stored empty and text that was not stored at all are separate inputs, and both
    // leave the board off. "True" shows that case matters.
    for (const std::optional<QString> &v :
         {std::optional<QString>(QStringLiteral("True")), std::optional<QString>(QStringLiteral("1")),
          std::optional<QString>(QString()), std::optional<QString>()})
        EXPECT_FALSE(projects::kKanban(1).decode(v)) << v.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ProjectPageRules, RatingChipsInOrderWithAndWithoutCount)
{
    StoreStatsData s;
    s.pi = QStringLiteral("10K+");
    EXPECT_TRUE(ratingChips(s).isEmpty()); // only installs: no chip (the row holds the refresh control)
    s.pr = 4.5;
    s.ir = 4.04;
    s.ic = 1200;
    const QList<RatingChipData> chips = ratingChips(s);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(ratingChipText(chips[0]), QStringLiteral("4.5  Play"));
    // 4.04 is shown with one decimal and keeps the zero, as 4.0. The count follows the dot when
    // there is one; the first chip has none, so its text has no dot either.
    EXPECT_EQ(ratingChipText(chips[1]), QStringLiteral("4.0 \u00B7 1200  App Store"));
}

TEST_F(ProjectPageData, NoteThumbnailsAreTheExistingFilesAmongTheFirstFour)
{
    QStringList paths;
    QDir().mkpath(dataDir());
    for (int i = 1; i <= 6; ++i) {
        const QString path = QDir(dataDir()).filePath(QStringLiteral("img%1.png").arg(i));
        // The second path stays in the list although its file is not written, which puts a gap
        // among the first four.
        if (i != 2) {
            QImage img(8, 8, QImage::Format_ARGB32);
            img.fill(Qt::red);
            ASSERT_TRUE(img.save(path));
        }
        paths << path;
    }
    Note n;
    n.images = paths;
    // The first four paths are taken before looking at the disk: 1, 2, 3 and 4, then 2 drops out.
    // The fifth image exists but does not move up, so three are left.
    EXPECT_EQ(noteThumbPaths(n), (QStringList{paths[0], paths[2], paths[3]}));
    // The title comes from the first line. Here that line is empty, so the title falls back to
    // "Note" while the body still starts after the break.
    n.text = QStringLiteral("\nrest of it");
    EXPECT_EQ(n.title(), QStringLiteral("Note"));
    EXPECT_EQ(n.body(), QStringLiteral("rest of it"));
}

TEST(ProjectPageRules, BuildTexts)
{
    AppBuild b;
    // With neither a version nor a build number the label still needs something to show.
    EXPECT_EQ(b.label(), QStringLiteral("v?"));
    b.version = QStringLiteral("1.4.0");
    b.buildNumber = 12;
    EXPECT_EQ(b.label(), QStringLiteral("v1.4.0+12"));
    b.version = QStringLiteral("2");
    b.buildNumber = 0;
    // Zero stands for no build number, so the label ends after the version and no "+0" appears.
    EXPECT_EQ(b.label(), QStringLiteral("v2"));

    b.changelog = QStringLiteral("a\nb\nc\nd\ne");
    const ChangelogPreview p = changelogPreview(b);
    // Five lines with two shown leaves 5 - 2 = 3 for the "more" text.
    EXPECT_EQ(p.lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(p.more, QStringLiteral("+3 more"));
    EXPECT_EQ(taskCountText(1), QStringLiteral("1 task"));
    EXPECT_EQ(taskCountText(0), QStringLiteral("0 tasks"));
    EXPECT_EQ(buildStateText(b), QStringLiteral("IN DEV"));
    // A released build may have no date. It then says so in words, and the date takes the place of
    // the word once it is set.
    b.released = true;
    EXPECT_EQ(buildStateText(b), QStringLiteral("RELEASED"));
    b.releasedAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    // The expected text is built with the same default locale, so the check holds whatever
    // language the machine uses for month names.
    EXPECT_EQ(buildStateText(b), QLocale().toString(QDate(2026, 3, 5), QStringLiteral("d MMM")));
    EXPECT_EQ(openTasksPrompt(2), QStringLiteral("2 open task(s) on this build"));
}

TEST(ProjectPageRules, SavingBuilds)
{
    const QList<Todo> none;
    QString error;
    // A build number that is not a whole number saves nothing; empty means none.
    BuildForm f{QStringLiteral(" 1.0 "), QStringLiteral("12a"), QString(), {}, false};
    // An empty result means that nothing may be saved, and the reason is left in error. The number
    // is checked as a whole, so "12a" is not read as 12.
    EXPECT_FALSE(prepareBuildSave(std::nullopt, 7, f, none, none, &error));
    EXPECT_EQ(error, QStringLiteral("Build number must be a whole number."));
    f.buildNumber = QStringLiteral("  ");
    auto plan = prepareBuildSave(std::nullopt, 7, f, none, none, &error);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->build.buildNumber, 0);
    EXPECT_EQ(plan->build.version, QStringLiteral("1.0"));
    // With no existing build to take it from, the project comes from the argument.
    EXPECT_EQ(plan->build.projectId, 7);

    // Entries keep a typed dash; blank ones go. The card shows them without it.
    f.entries = {QStringLiteral("- x"), QStringLiteral("   ")};
    plan = prepareBuildSave(std::nullopt, 7, f, none, none, &error);
    // The blank entry is dropped before the entries are joined, so it leaves no empty line behind.
    // The dash is kept in the stored text and removed by entries() when it is read.
    EXPECT_EQ(plan->build.changelog, QStringLiteral("- x"));
    EXPECT_EQ(plan->build.entries(), QStringList{QStringLiteral("x")});

    // A new build saved as released: stamped, no changelog of its own, nothing to ask.
    f.entries.clear();
    f.released = true;
    plan = prepareBuildSave(std::nullopt, 7, f, none, none, &error);
    EXPECT_TRUE(plan->newlyReleased);
    EXPECT_TRUE(plan->build.releasedAt.has_value());
    EXPECT_TRUE(plan->build.changelog.isEmpty());
    EXPECT_TRUE(plan->openTasks.isEmpty());

    // Releasing an existing build without entries: its completed tasks (newest first) fill it.
    AppBuild existing;
    existing.id = 3;
    existing.projectId = 7;
    // Build ids 3, 4 and 3 for the completed tasks: the one for build 4 has to be left out, though
    // it belongs to the same project.
    Todo d1 = todo(QStringLiteral("Fix crash"), 7, 3), d2 = todo(QStringLiteral("Other build"), 7, 4),
         d3 = todo(QStringLiteral("Polish"), 7, 3), open = todo(QStringLiteral("Still open"), 7, 3);
    plan = prepareBuildSave(existing, 7, f, {open}, {d1, d2, d3}, &error);
    // The order of the list passed in is kept, so it is up to the caller to pass the newest first.
    EXPECT_EQ(plan->build.changelog, QStringLiteral("Fix crash\nPolish"));
    ASSERT_EQ(plan->openTasks.size(), 1);
    // Open tasks of the build are handed back so that the page can ask about them. They do not
    // stop the save.
    EXPECT_EQ(plan->openTasks[0].title, QStringLiteral("Still open"));
    // Without completed tasks the changelog stays empty.
    plan = prepareBuildSave(existing, 7, f, {}, {d2}, &error);
    EXPECT_TRUE(plan->build.changelog.isEmpty());

    // Saving a released build again neither restamps nor asks.
    existing.released = true;
    existing.releasedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    plan = prepareBuildSave(existing, 7, f, {open}, {}, &error);
    // What counts is the change from not released to released, not the form's value alone: the
    // form says released here as well.
    EXPECT_FALSE(plan->newlyReleased);
    EXPECT_EQ(plan->build.releasedAt, existing.releasedAt);
    EXPECT_TRUE(plan->openTasks.isEmpty());
    // Switching back to in progress keeps the stamp.
    f.released = false;
    plan = prepareBuildSave(existing, 7, f, {}, {}, &error);
    EXPECT_FALSE(plan->build.released);
    EXPECT_EQ(plan->build.releasedAt, existing.releasedAt);
}

TEST_F(ProjectPageData, MarkAllDoneStampsWithoutMovingARepeatingToDoOn)
{
    Project p;
    p.name = QStringLiteral("P");
    p.id = blockOn(ops::saveProject(store(), p));
    Todo t = todo(QStringLiteral("daily"), *p.id);
    t.recur = QStringLiteral("daily");
    t.dueAt = Clock::current().addDays(-1);
    t.id = blockOn(ops::saveTodo(store(), t));
    // The due time is copied before the call, to compare with what the store holds afterwards.
    const QDateTime due = *t.dueAt;
    // Completing a repeating to-do would normally move its due date on and leave it open, as the
    // board move does further down. Here it has to end up among the done ones with its old date.
    blockOn(markTasksDone({t}));
    const QList<Todo> done = blockOn(ops::doneTodosForProject(store(), *p.id));
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done[0].completedAt.has_value());
    // Whole seconds are compared, so a fraction lost on the way through the store would not
    // matter.
    EXPECT_EQ(done[0].dueAt->toSecsSinceEpoch(), due.toSecsSinceEpoch());
}

TEST(ProjectPageRules, BoardMovesAndQuickAdd)
{
    Todo t;
    t.boardCol = QStringLiteral("progress");
    applyBoardMove(t, QStringLiteral("done"));
    EXPECT_TRUE(t.completedAt.has_value());
    EXPECT_EQ(t.boardCol, QStringLiteral("progress")); // comes back there when reopened
    // A move to another column clears the completion and sets the column in one step, so a to-do
    // is not left completed in the backlog.
    applyBoardMove(t, QStringLiteral("backlog"));
    EXPECT_FALSE(t.completedAt.has_value());
    EXPECT_EQ(t.boardCol, QStringLiteral("backlog"));

    Todo r;
    r.recur = QStringLiteral("daily");
    r.dueAt = Clock::current();
    // The move changes the record in place, so the old due time has to be kept for the comparison.
    const QDateTime before = *r.dueAt;
    applyBoardMove(r, QStringLiteral("done"));
    // A repeating to-do is not completed by the done column. It stays open and its due time moves
    // forward.
    EXPECT_FALSE(r.completedAt.has_value());
    EXPECT_GT(*r.dueAt, before);

    // A title of nothing but spaces gives no to-do, so callers have to check the result before
    // saving.
    EXPECT_FALSE(quickAddTodo(QStringLiteral("   "), 1));
    const std::optional<Todo> q = quickAddTodo(QStringLiteral("  Ship it "), 5);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->title, QStringLiteral("Ship it"));
    EXPECT_EQ(q->projectId, 5);
    EXPECT_EQ(q->boardCol, QStringLiteral("backlog"));
}

// Reminders and builds are compared field by field: every field that reaches the stored row
// makes two reads differ, and two reads of the same row compare equal.
TEST(ProjectPageRules, RecordsDifferWhereTheirStoredRowsDiffer)
{
    const QDateTime at(QDate(2026, 12, 3), QTime(9, 30));
    Reminder r;
    r.id = 4;
    r.title = QStringLiteral("Call");
    r.projectId = 2;
    r.remindAt = at;
    r.createdAt = at.addDays(-1);
    // Each entry changes one field and carries its name, so a failure says which field was missed.
    // The table is written by hand: a field added to the stored row needs an entry here too.
    const std::vector<std::pair<const char *, std::function<void(Reminder &)>>> reminderChanges{
        {"id", [](Reminder &x) { x.id = 5; }},
        {"title", [](Reminder &x) { x.title += QLatin1Char('!'); }},
        {"project", [](Reminder &x) { x.projectId.reset(); }},
        {"remindAt", [](Reminder &x) { x.remindAt = x.remindAt.addMSecs(1); }},
        {"notifiedAt", [&](Reminder &x) { x.notifiedAt = at; }},
        {"done", [](Reminder &x) { x.done = true; }},
        {"createdAt", [](Reminder &x) { x.createdAt = x.createdAt.addSecs(60); }},
        {"repeat", [](Reminder &x) { x.repeat = RepeatRule::weekly; }},
        {"interval", [](Reminder &x) { x.interval = 3; }},
        {"unit", [](Reminder &x) { x.unit = RepeatUnit::weeks; }},
    };
    // Comparing with a copy shows that equality goes by content and not by being the same object.
    EXPECT_TRUE(sameRecord(r, Reminder(r)));
    for (const auto &[field, change] : reminderChanges) {
        Reminder other = r;
        change(other);
        // This comes first because a change that did not reach the stored row would make the
        // checks after it meaningless.
        ASSERT_NE(other.toRow(), r.toRow()) << field;
        EXPECT_FALSE(sameRecord(r, other)) << field;
        // The list comparison is checked along with the single one, as it must notice a difference
        // in a list of equal length.
        EXPECT_FALSE(sameRecords(QList<Reminder>{r}, QList<Reminder>{other})) << field;
    }

    AppBuild b;
    b.id = 7;
    b.projectId = 2;
    b.version = QStringLiteral("1.4.0");
    b.buildNumber = 12;
    b.platform = QStringLiteral("Android");
    b.changelog = QStringLiteral("- one");
    b.createdAt = at;
    const std::vector<std::pair<const char *, std::function<void(AppBuild &)>>> buildChanges{
        {"id", [](AppBuild &x) { x.id.reset(); }},
        {"project", [](AppBuild &x) { x.projectId = 3; }},
        {"version", [](AppBuild &x) { x.version = QStringLiteral("1.4.1"); }},
        {"buildNumber", [](AppBuild &x) { x.buildNumber = 13; }},
        {"platform", [](AppBuild &x) { x.platform = QStringLiteral("iOS"); }},
        {"changelog", [](AppBuild &x) { x.changelog += QStringLiteral("\n- two"); }},
        {"released", [](AppBuild &x) { x.released = true; }},
        {"releasedAt", [&](AppBuild &x) { x.releasedAt = at; }},
        {"createdAt", [](AppBuild &x) { x.createdAt = x.createdAt.addMSecs(1); }},
    };
    EXPECT_TRUE(sameRecord(b, AppBuild(b)));
    for (const auto &[field, change] : buildChanges) {
        AppBuild other = b;
        change(other);
        // The same guard as for reminders: the rows have to differ before sameRecord is asked to
        // see it.
        ASSERT_NE(other.toRow(), b.toRow()) << field;
        EXPECT_FALSE(sameRecord(b, other)) << field;
    }
}
