// Every write of the record operations advances both counters exactly once per stored change;
// reads advance nothing.
#include "support/test_env.h"

#include <functional>

using namespace vexo;
using vexo::test::StoreTest;

namespace {
struct CounterCase {
    const char *name;
    std::function<void(AppDb &)> op;
    int bumps;
};
void PrintTo(const CounterCase &c, std::ostream *os) { *os << c.name; }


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

class RecordCounters : public StoreTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(RecordCounters, AdvanceOncePerWrite)
{
    blockOn(store().db());
    const int changed = store().changed.value();
    const int data = store().dataChanged.value();
    GetParam().op(store());
    EXPECT_EQ(store().changed.value() - changed, GetParam().bumps);
    EXPECT_EQ(store().dataChanged.value() - data, GetParam().bumps);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RecordCounters,
    ::testing::Values(
        CounterCase{"saveProject", [](AppDb &db) { Project p; p.name = QStringLiteral("p"); blockOn(db.saveProject(p)); blockOn(db.saveProject(p)); }, 2},
        CounterCase{"deleteProject", [](AppDb &db) { blockOn(db.deleteProject(1)); }, 1},
        CounterCase{"saveBuild", [](AppDb &db) { AppBuild b; blockOn(db.saveBuild(b)); }, 1},
        CounterCase{"deleteBuild", [](AppDb &db) { blockOn(db.deleteBuild(1)); }, 1},
        CounterCase{"saveTemplate", [](AppDb &db) { blockOn(db.saveTemplate(std::nullopt, QStringLiteral("n"), QStringLiteral("todos"), {})); }, 1},
        CounterCase{"deleteTemplate", [](AppDb &db) { blockOn(db.deleteTemplate(1)); }, 1},
        CounterCase{"applyTemplate todos", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("todos", "a\nb\nc"))); }, 3},
        CounterCase{"applyTemplate empty", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("todos", " \n"))); }, 0},
        CounterCase{"applyTemplate note", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("note", "n"))); }, 1},
        CounterCase{"applyTemplate journal", [](AppDb &db) { blockOn(db.applyTemplate(tmpl("journal", "j"))); }, 1},
        CounterCase{"addProjectFile", [](AppDb &db) { blockOn(db.addProjectFile(1, QStringLiteral("f"), QStringLiteral("/f"))); }, 1},
        CounterCase{"deleteProjectFile", [](AppDb &db) { blockOn(db.deleteProjectFile(1)); }, 1},
        CounterCase{"saveTodo", [](AppDb &db) { Todo t = todo(); blockOn(db.saveTodo(t)); }, 1},
        CounterCase{"deleteTodo", [](AppDb &db) { blockOn(db.deleteTodo(1)); }, 1},
        CounterCase{"reorderTodos", [](AppDb &db) { QList<Todo> l{todo(), todo()}; blockOn(db.reorderTodos(l)); }, 1},
        CounterCase{"saveNote", [](AppDb &db) { Note n; n.text = QStringLiteral("n"); blockOn(db.saveNote(n)); }, 1},
        CounterCase{"deleteNote", [](AppDb &db) { blockOn(db.deleteNote(1)); }, 1},
        CounterCase{"addAttachment", [](AppDb &db) { blockOn(db.addAttachment(QStringLiteral("inventory"), 1, QStringLiteral("a"), QStringLiteral("/a"))); }, 1},
        CounterCase{"deleteAttachment", [](AppDb &db) { blockOn(db.deleteAttachment(1)); }, 1},
        CounterCase{"saveReminder", [](AppDb &db) { Reminder r = reminder(); blockOn(db.saveReminder(r)); }, 1},
        CounterCase{"deleteReminder", [](AppDb &db) { blockOn(db.deleteReminder(1)); }, 1},
        CounterCase{"saveEvent", [](AppDb &db) { EventItem e; e.title = QStringLiteral("e"); blockOn(db.saveEvent(e)); }, 1},
        CounterCase{"deleteEvent", [](AppDb &db) { blockOn(db.deleteEvent(1)); }, 1},
        CounterCase{"saveMeeting", [](AppDb &db) { Meeting m; blockOn(db.saveMeeting(m)); }, 1},
        CounterCase{"deleteMeeting", [](AppDb &db) { blockOn(db.deleteMeeting(1)); }, 1},
        CounterCase{"reads", [](AppDb &db) {
            blockOn(db.projects()); blockOn(db.buildsFor(1)); blockOn(db.templates()); blockOn(db.projectFiles(1));
            blockOn(db.openTodos()); blockOn(db.completedTodos()); blockOn(db.completedSince(Clock::current()));
            blockOn(db.completedBetween(Clock::current(), Clock::current())); blockOn(db.completionsPerDay());
            blockOn(db.doneTodosForProject(1)); blockOn(db.notes()); blockOn(db.attachments(QStringLiteral("x"), 1));
            blockOn(db.reminders()); blockOn(db.reminderssToFire(Clock::current())); blockOn(db.events());
            blockOn(db.eventsInRange(Clock::current(), Clock::current())); blockOn(db.meetings()); }, 0}));
