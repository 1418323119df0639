// Every write of the record operations advances both counters exactly once per stored change;
// reads advance nothing.
#include "support/case_name.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;
using vexo::test::StoreTest;

namespace {
struct WorkCounterCase {
    const char *name;
    std::function<void(AppDb &)> op;
    int bumps;
};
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

class WorkCounters : public StoreTest, public ::testing::WithParamInterface<WorkCounterCase> {};

TEST_P(WorkCounters, AdvanceOncePerWrite)
{
    blockOn(store().db());
    const int changed = store().changed.value();
    const int data = store().dataChanged.value();
    GetParam().op(store());
    EXPECT_EQ(store().changed.value() - changed, GetParam().bumps);
    EXPECT_EQ(store().dataChanged.value() - data, GetParam().bumps);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WorkCounters,
    ::testing::Values(
        WorkCounterCase{"saveProject",
                        [](AppDb &db) {
                            Project p;
                            p.name = QStringLiteral("p");
                            p.id = blockOn(db.saveProject(p));
                            blockOn(db.saveProject(p));
                        },
                        2},
        WorkCounterCase{"deleteProject", [](AppDb &db) { blockOn(db.deleteProject(1)); }, 1},
        WorkCounterCase{"saveBuild",
                        [](AppDb &db) {
                            AppBuild b;
                            blockOn(db.saveBuild(b));
                        },
                        1},
        WorkCounterCase{"deleteBuild", [](AppDb &db) { blockOn(db.deleteBuild(1)); }, 1},
        WorkCounterCase{
            "saveTemplate",
            [](AppDb &db) { blockOn(db.saveTemplate(std::nullopt, QStringLiteral("n"), QStringLiteral("todos"), {})); },
            1},
        WorkCounterCase{"deleteTemplate", [](AppDb &db) { blockOn(db.deleteTemplate(1)); }, 1},
        WorkCounterCase{"applyTemplate_todos", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("todos", "a\nb\nc"))); },
                        3},
        WorkCounterCase{"applyTemplate_empty", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("todos", " \n"))); }, 0},
        WorkCounterCase{"applyTemplate_note", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("note", "n"))); }, 1},
        WorkCounterCase{"applyTemplate_journal", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("journal", "j"))); }, 1},
        WorkCounterCase{"addProjectFile",
                        [](AppDb &db) { blockOn(db.addProjectFile(1, QStringLiteral("f"), QStringLiteral("/f"))); }, 1},
        WorkCounterCase{"deleteProjectFile", [](AppDb &db) { blockOn(db.deleteProjectFile(1)); }, 1},
        WorkCounterCase{"saveTodo",
                        [](AppDb &db) {
                            Todo t = todo();
                            blockOn(db.saveTodo(t));
                        },
                        1},
        WorkCounterCase{"deleteTodo", [](AppDb &db) { blockOn(db.deleteTodo(1)); }, 1},
        WorkCounterCase{"reorderTodos",
                        [](AppDb &db) {
                            QList<Todo> l{todo(), todo()};
                            blockOn(db.reorderTodos(l));
                        },
                        1},
        WorkCounterCase{"saveNote",
                        [](AppDb &db) {
                            Note n;
                            n.text = QStringLiteral("n");
                            blockOn(db.saveNote(n));
                        },
                        1},
        WorkCounterCase{"deleteNote", [](AppDb &db) { blockOn(db.deleteNote(1)); }, 1},
        WorkCounterCase{"addAttachment",
                        [](AppDb &db) {
                            blockOn(db.addAttachment(QStringLiteral("inventory"), 1, QStringLiteral("a"),
                                                     QStringLiteral("/a")));
                        },
                        1},
        WorkCounterCase{"deleteAttachment", [](AppDb &db) { blockOn(db.deleteAttachment(1)); }, 1},
        WorkCounterCase{"saveReminder",
                        [](AppDb &db) {
                            Reminder r = reminder();
                            blockOn(db.saveReminder(r));
                        },
                        1},
        WorkCounterCase{"deleteReminder", [](AppDb &db) { blockOn(db.deleteReminder(1)); }, 1},
        WorkCounterCase{"saveEvent",
                        [](AppDb &db) {
                            EventItem e;
                            e.title = QStringLiteral("e");
                            blockOn(db.saveEvent(e));
                        },
                        1},
        WorkCounterCase{"deleteEvent", [](AppDb &db) { blockOn(db.deleteEvent(1)); }, 1},
        WorkCounterCase{"saveMeeting",
                        [](AppDb &db) {
                            Meeting m;
                            blockOn(db.saveMeeting(m));
                        },
                        1},
        WorkCounterCase{"deleteMeeting", [](AppDb &db) { blockOn(db.deleteMeeting(1)); }, 1},
        WorkCounterCase{"reads",
                        [](AppDb &db) {
                            blockOn(db.projects());
                            blockOn(db.buildsFor(1));
                            blockOn(db.templates());
                            blockOn(db.projectFiles(1));
                            blockOn(db.openTodos());
                            blockOn(db.completedTodos());
                            blockOn(db.completedSince(Clock::current()));
                            blockOn(db.completedBetween(Clock::current(), Clock::current()));
                            blockOn(db.completionsPerDay());
                            blockOn(db.doneTodosForProject(1));
                            blockOn(db.notes());
                            blockOn(db.attachments(QStringLiteral("x"), 1));
                            blockOn(db.reminders());
                            blockOn(db.reminderssToFire(Clock::current()));
                            blockOn(db.events());
                            blockOn(db.eventsInRange(Clock::current(), Clock::current()));
                            blockOn(db.meetings());
                        },
                        0}),
    vexo::test::caseName);
