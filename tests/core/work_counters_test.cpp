// Every write of the record operations advances both counters exactly once per stored change;
// reads advance nothing.
#include "core/ops/event_ops.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;
using vexo::test::StoreTest;

namespace {
// One row of the table below. `op` runs against a store that already holds row 1 of the seeded
// tables, and `bumps` is the advance expected of both counters, so a case cannot expect different
// numbers for `changed` and `dataChanged`.
struct WorkCounterCase {
    const char *name;
    std::function<void(AppDb &)> op;
    int bumps;
};
// GoogleTest finds this by argument-dependent lookup and uses it when it prints a parameter.
// Without it the struct, which holds a `std::function`, would be shown as raw bytes in listings
// and failure messages.
void PrintTo(const WorkCounterCase &c, std::ostream *os) { *os << c.name; }

Todo todo()
{
    Todo t;
    t.title = QStringLiteral("t");
    return t;
}
Reminder reminder()
{
    Reminder r;
    r.title = QStringLiteral("r");
    r.remindAt = Clock::current();
    return r;
}
QVariantMap tmpl(const char *kind, const char *body)
{
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("body"), QString::fromLatin1(body)}};
}
} // namespace

// `StoreTest` already brings in the GoogleTest base class, so the parameter comes from
// `WithParamInterface`. `TestWithParam` would add a second `Test` base.
class WorkCounters : public StoreTest, public ::testing::WithParamInterface<WorkCounterCase> {};

TEST_P(WorkCounters, AdvanceOncePerWrite)
{
    blockOn(store().db());
    // Row 1 of each table, for the deletes: a write that changes no row sends no notice.
    sql([](Sql &s) {
        // Parents come before the rows that refer to them: project 1 precedes build 1 and project
        // file 1, and note 1 precedes its attachment. OR IGNORE leaves a row 1 that is already
        // there in place instead of failing the script. A new delete case needs its table added
        // here, or its delete finds no row and the expected 1 becomes 0.
        s.execScript(QStringLiteral(
            "INSERT OR IGNORE INTO projects (id, name) VALUES (1, 'p');"
            "INSERT OR IGNORE INTO builds (id, projectId) VALUES (1, 1);"
            "INSERT OR IGNORE INTO notes (id, text) VALUES (1, 'n');"
            "INSERT OR IGNORE INTO attachments (id, entityType, entityId, name, path) VALUES (1, 'note', 1, 'a', '/a');"
            "INSERT OR IGNORE INTO reminders (id, title, remindAt) VALUES (1, 'r', '2026-03-01T09:00:00');"
            "INSERT OR IGNORE INTO events (id, title, startAt) VALUES (1, 'e', '2026-03-01T09:00:00');"
            "INSERT OR IGNORE INTO templates (id, name) VALUES (1, 't');"
            "INSERT OR IGNORE INTO project_files (id, projectId, name, path) VALUES (1, 1, 'f', '/f');"
            "INSERT OR IGNORE INTO todos (id, title) VALUES (1, 't');"
            "INSERT OR IGNORE INTO meetings (id) VALUES (1);"));
    });
    // Sampled after the seeding, and only differences are compared below, so neither the starting
    // values nor anything the setup did to the counters affects the result.
    const int changed = store().changed.value();
    const int data = store().dataChanged.value();
    // Each `op` wraps its calls in `blockOn`, so the work has finished when the counters are read
    // again. An operation started without waiting could advance them after the check.
    GetParam().op(store());
    EXPECT_EQ(store().changed.value() - changed, GetParam().bumps);
    EXPECT_EQ(store().dataChanged.value() - data, GetParam().bumps);
}

// The name of each case becomes part of the test's name through `caseName`, so names must be
// unique and hold only characters GoogleTest accepts there, hence the underscores.
INSTANTIATE_TEST_SUITE_P(
    Writes, WorkCounters,
    ::testing::Values(
        WorkCounterCase{"saveProject",
                        [](AppDb &db) {
                            Project p;
                            p.name = QStringLiteral("p");
                            // The returned id goes back into `p`, so the second save addresses the
                            // row the first one made. One insert plus one update gives 2.
                            p.id = blockOn(ops::saveProject(db, p));
                            blockOn(ops::saveProject(db, p));
                        },
                        2},
        WorkCounterCase{"deleteProject", [](AppDb &db) { blockOn(ops::deleteProject(db, 1)); }, 1},
        WorkCounterCase{"saveBuild",
                        [](AppDb &db) {
                            // No field is set: a build with default values is still one stored
                            // change.
                            AppBuild b;
                            blockOn(ops::saveBuild(db, b));
                        },
                        1},
        WorkCounterCase{"deleteBuild", [](AppDb &db) { blockOn(ops::deleteBuild(db, 1)); }, 1},
        WorkCounterCase{"saveTemplate",
                        [](AppDb &db) {
                            blockOn(
                                ops::saveTemplate(db, std::nullopt, QStringLiteral("n"), QStringLiteral("todos"), {}));
                        },
                        1},
        WorkCounterCase{"deleteTemplate", [](AppDb &db) { blockOn(ops::deleteTemplate(db, 1)); }, 1},
        WorkCounterCase{"applyTemplate_todos",
                        [](AppDb &db) { blockOn(ops::applyTemplate(db, tmpl("todos", "a\nb\nc"))); }, 3},
        WorkCounterCase{"applyTemplate_empty", [](AppDb &db) { blockOn(ops::applyTemplate(db, tmpl("todos", " \n"))); },
                        0},
        WorkCounterCase{"applyTemplate_note", [](AppDb &db) { blockOn(ops::applyTemplate(db, tmpl("note", "n"))); }, 1},
        WorkCounterCase{"applyTemplate_journal",
                        [](AppDb &db) { blockOn(ops::applyTemplate(db, tmpl("journal", "j"))); }, 1},
        WorkCounterCase{
            "addProjectFile",
            [](AppDb &db) { blockOn(ops::addProjectFile(db, 1, QStringLiteral("f"), QStringLiteral("/f"))); }, 1},
        WorkCounterCase{"deleteProjectFile", [](AppDb &db) { blockOn(ops::deleteProjectFile(db, 1)); }, 1},
        WorkCounterCase{"saveTodo",
                        [](AppDb &db) {
                            Todo t = todo();
                            blockOn(ops::saveTodo(db, t));
                        },
                        1},
        WorkCounterCase{"deleteTodo", [](AppDb &db) { blockOn(ops::deleteTodo(db, 1)); }, 1},
        WorkCounterCase{"reorderTodos",
                        [](AppDb &db) {
                            Todo first = todo();
                            first.id = 1;
                            QList<Todo> l{todo(), first};
                            blockOn(ops::reorderTodos(db, l));
                        },
                        1},
        WorkCounterCase{"saveNote",
                        [](AppDb &db) {
                            Note n;
                            n.text = QStringLiteral("n");
                            blockOn(ops::saveNote(db, n));
                        },
                        1},
        WorkCounterCase{"deleteNote", [](AppDb &db) { blockOn(ops::deleteNote(db, 1)); }, 1},
        WorkCounterCase{"addAttachment",
                        [](AppDb &db) {
                            // No inventory row is seeded, so this also expects an attachment to be
                            // stored from the type text and id alone.
                            blockOn(ops::addAttachment(db, QStringLiteral("inventory"), 1, QStringLiteral("a"),
                                                       QStringLiteral("/a")));
                        },
                        1},
        WorkCounterCase{"deleteAttachment", [](AppDb &db) { blockOn(ops::deleteAttachment(db, 1)); }, 1},
        WorkCounterCase{"saveReminder",
                        [](AppDb &db) {
                            Reminder r = reminder();
                            blockOn(ops::saveReminder(db, r));
                        },
                        1},
        WorkCounterCase{"deleteReminder", [](AppDb &db) { blockOn(ops::deleteReminder(db, 1)); }, 1},
        WorkCounterCase{"saveEvent",
                        [](AppDb &db) {
                            // Only the title is given; the start time keeps its default, and the
                            // save still has to count once.
                            EventItem e;
                            e.title = QStringLiteral("e");
                            blockOn(ops::saveEvent(db, e));
                        },
                        1},
        WorkCounterCase{"deleteEvent", [](AppDb &db) { blockOn(ops::deleteEvent(db, 1)); }, 1},
        WorkCounterCase{"saveMeeting",
                        [](AppDb &db) {
                            Meeting m;
                            blockOn(ops::saveMeeting(db, m));
                        },
                        1},
        WorkCounterCase{"deleteMeeting", [](AppDb &db) { blockOn(ops::deleteMeeting(db, 1)); }, 1},
        WorkCounterCase{"reads",
                        [](AppDb &db) {
                            // The reads share one case and an expected sum of 0, so an advance by
                            // any of them fails it, though the message will not tell which.
                            // Results are ignored: empty lists are fine here, since only the
                            // counters matter. A new read operation belongs in this list.
                            blockOn(ops::projects(db));
                            blockOn(ops::buildsFor(db, 1));
                            blockOn(ops::templates(db));
                            blockOn(ops::projectFiles(db, 1));
                            blockOn(ops::openTodos(db));
                            blockOn(ops::completedTodos(db));
                            blockOn(ops::completedSince(db, Clock::current()));
                            blockOn(ops::completedBetween(db, Clock::current(), Clock::current()));
                            blockOn(ops::completionsPerDay(db));
                            blockOn(ops::doneTodosForProject(db, 1));
                            blockOn(ops::notes(db));
                            blockOn(ops::attachments(db, QStringLiteral("x"), 1));
                            blockOn(ops::reminders(db));
                            blockOn(ops::reminderssToFire(db, Clock::current()));
                            blockOn(ops::events(db));
                            blockOn(ops::eventsInRange(db, Clock::current(), Clock::current()));
                            blockOn(ops::meetings(db));
                        },
                        0}),
    vexo::test::caseName);
