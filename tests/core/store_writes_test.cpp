// Writes name the tables they touched, so that a screen reading none of them stays as it is; and
// a write of many rows is all or nothing.
#include "core/ops/finance_ops.h"
#include "core/ops/meeting_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/store_changes.h"
#include "core/taxonomy.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;

namespace {

struct NamedWrite {
    const char *name;
    std::function<QCoro::Task<>(AppDb &)> write;
    QStringList tables;
};

QCoro::Task<> done(QCoro::Task<qint64> t) { co_await std::move(t); }
QCoro::Task<> done(QCoro::Task<QString> t) { co_await std::move(t); }
QCoro::Task<> done(QCoro::Task<Tag> t) { co_await std::move(t); }
QCoro::Task<> done(QCoro::Task<RemovedRows> t) { co_await std::move(t); }

const QList<NamedWrite> &namedWrites()
{
    static const QList<NamedWrite> writes = {
        {"deleteExercise",
         [](AppDb &db) { return done(ops::deleteExercise(db, 1)); },
         {QStringLiteral("routine_items"), QStringLiteral("exercises")}},
        {"toggleWorkoutDay",
         [](AppDb &db) { return ops::toggleWorkoutDay(db, QStringLiteral("2026-03-14")); },
         {QStringLiteral("workout_log")}},
        {"saveSets",
         [](AppDb &db) { return ops::saveSets(db, 1, QStringLiteral("2026-03-14"), {}); },
         {QStringLiteral("set_log"), QStringLiteral("exercise_log")}},
        {"setExerciseKg",
         [](AppDb &db) { return ops::setExerciseKg(db, 1, QStringLiteral("2026-03-14"), 40.0); },
         {QStringLiteral("exercise_log")}},
        {"copyRoutineDay",
         [](AppDb &db) { return ops::copyRoutineDay(db, 1, {2}); },
         {QStringLiteral("routine_items")}},
        {"saveTranscript",
         [](AppDb &db) { return meetingops::saveTranscript(db, 1, QStringLiteral("text"), QStringLiteral("Title")); },
         {QStringLiteral("meetings")}},
        {"deleteFinProfile",
         [](AppDb &db) { return ops::deleteFinProfile(db, 1); },
         {QStringLiteral("fin_entries"), QStringLiteral("fin_profiles")}},
        {"saveTemplate",
         [](AppDb &db) {
             return done(
                 ops::saveTemplate(db, std::nullopt, QStringLiteral("T"), QStringLiteral("note"), QStringLiteral("x")));
         },
         {QStringLiteral("templates")}},
        {"deleteTemplate", [](AppDb &db) { return ops::deleteTemplate(db, 1); }, {QStringLiteral("templates")}},
        {"addProjectFile",
         [](AppDb &db) {
             return ops::addProjectFile(db, 1, QStringLiteral("plan.pdf"), QStringLiteral("/tmp/plan.pdf"));
         },
         {QStringLiteral("project_files")}},
        {"deleteProjectFile",
         [](AppDb &db) { return ops::deleteProjectFile(db, 1); },
         {QStringLiteral("project_files")}},
        {"addTag",
         [](AppDb &) { return done(Taxonomy::add(QStringLiteral("project_category"), QStringLiteral("Tools"))); },
         {QStringLiteral("tags")}},
        {"renameTag", [](AppDb &) { return Taxonomy::rename(1, QStringLiteral("Renamed")); }, {QStringLiteral("tags")}},
        {"removeTag", [](AppDb &) { return Taxonomy::remove(1); }, {QStringLiteral("tags")}},
        {"toggleHabitDay",
         [](AppDb &db) { return ops::toggleHabitDay(db, 7, QStringLiteral("2026-03-14")); },
         {QStringLiteral("habit_log/7")}},
        {"restoreHabit",
         [](AppDb &db) {
             return done(ops::restoreHabit(db, Habit(QStringLiteral("Read")), {QStringLiteral("2026-03-14")}));
         },
         {QStringLiteral("habits"), QStringLiteral("habit_log")}},
        {"completeTodos",
         [](AppDb &db) {
             return ops::completeTodos(db, {1, 2}, QDateTime::currentDateTime());
         },
         {QStringLiteral("todos")}},
    };
    return writes;
}

class StoreWriteNames : public test::StoreTest, public ::testing::WithParamInterface<NamedWrite> {};

} // namespace

TEST_P(StoreWriteNames, NameTheTablesTheyTouched)
{
    blockOn(store().db());
    QList<QStringList> heard;
    QObject::connect(&store().changed, &ObservableInt::valueChanged, [&] { heard << lastTouchedTables(); });
    blockOn(GetParam().write(store()));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first(), GetParam().tables);
}

INSTANTIATE_TEST_SUITE_P(Writes, StoreWriteNames, ::testing::ValuesIn(namedWrites()),
                         [](const auto &info) { return std::string(info.param.name); });

class ManyRowWrites : public test::StoreTest {
protected:
    // Makes every insert or update of `table` whose `column` holds `value` fail.
    void refuse(const char *table, const char *op, const char *column, const QString &value)
    {
        sql([&](Sql &s) {
            s.execScript(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 ON %2 WHEN NEW.%3 = '%4' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(QLatin1String(op), QLatin1String(table), QLatin1String(column), value));
        });
    }
};

// Undo of a deleted habit: the habit and every kept day come back, or nothing does.
TEST_F(ManyRowWrites, ARestoredHabitComesBackWithAllItsDaysOrNotAtAll)
{
    refuse("habit_log", "INSERT", "day", QStringLiteral("2026-03-12"));
    const QSet<QString> days{QStringLiteral("2026-03-11"), QStringLiteral("2026-03-12"), QStringLiteral("2026-03-13")};
    EXPECT_EQ(test::errorOf(ops::restoreHabit(store(), Habit(QStringLiteral("Read")), days)),
              QStringLiteral("refused"));
    EXPECT_TRUE(blockOn(ops::habits(store())).isEmpty());
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM habit_log")).toInt(); }), 0);

    const qint64 id =
        blockOn(ops::restoreHabit(store(), Habit(QStringLiteral("Read")), {QStringLiteral("2026-03-11")}));
    EXPECT_EQ(blockOn(ops::habitDays(store(), id)), QSet<QString>{QStringLiteral("2026-03-11")});
}

// "Mark all done" on a build: every task done, or none.
TEST_F(ManyRowWrites, MarkingTasksDoneIsAllOrNothing)
{
    QList<qint64> ids;
    for (const char *title : {"a", "b", "c"}) {
        Todo t;
        t.title = QString::fromLatin1(title);
        ids << blockOn(ops::saveTodo(store(), t));
    }
    refuse("todos", "UPDATE OF completedAt", "title", QStringLiteral("c"));
    const QDateTime at(QDate(2026, 3, 14), QTime(10, 0));
    EXPECT_EQ(test::errorOf(ops::completeTodos(store(), ids, at)), QStringLiteral("refused"));
    EXPECT_EQ(blockOn(ops::openTodos(store())).size(), 3);
    sql([](Sql &s) { s.execScript(QStringLiteral("DROP TRIGGER refuse")); });
    blockOn(ops::completeTodos(store(), ids, at));
    EXPECT_TRUE(blockOn(ops::openTodos(store())).isEmpty());
    const QList<Todo> doneNow = blockOn(ops::completedTodos(store()));
    ASSERT_EQ(doneNow.size(), 3);
    EXPECT_EQ(doneNow.first().completedAt, at);
}
