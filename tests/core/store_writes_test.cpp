// Writes name the tables they touched, so that a screen reading none of them stays as it is; and
// a write of many rows is all or nothing.
#include "core/ops/meeting_ops.h"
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

const QList<NamedWrite> &namedWrites()
{
    static const QList<NamedWrite> writes = {
        {"deleteExercise",
         [](AppDb &db) { return db.deleteExercise(1); },
         {QStringLiteral("routine_items"), QStringLiteral("exercises")}},
        {"toggleWorkoutDay",
         [](AppDb &db) { return db.toggleWorkoutDay(QStringLiteral("2026-03-14")); },
         {QStringLiteral("workout_log")}},
        {"saveSets",
         [](AppDb &db) { return db.saveSets(1, QStringLiteral("2026-03-14"), {}); },
         {QStringLiteral("set_log"), QStringLiteral("exercise_log")}},
        {"setExerciseKg",
         [](AppDb &db) { return db.setExerciseKg(1, QStringLiteral("2026-03-14"), 40.0); },
         {QStringLiteral("exercise_log")}},
        {"copyRoutineDay", [](AppDb &db) { return db.copyRoutineDay(1, {2}); }, {QStringLiteral("routine_items")}},
        {"saveTranscript",
         [](AppDb &db) { return meetingops::saveTranscript(db, 1, QStringLiteral("text"), QStringLiteral("Title")); },
         {QStringLiteral("meetings")}},
        {"deleteFinProfile",
         [](AppDb &db) { return db.deleteFinProfile(1); },
         {QStringLiteral("fin_entries"), QStringLiteral("fin_profiles")}},
        {"saveTemplate",
         [](AppDb &db) {
             return done(
                 db.saveTemplate(std::nullopt, QStringLiteral("T"), QStringLiteral("note"), QStringLiteral("x")));
         },
         {QStringLiteral("templates")}},
        {"deleteTemplate", [](AppDb &db) { return db.deleteTemplate(1); }, {QStringLiteral("templates")}},
        {"addProjectFile",
         [](AppDb &db) { return db.addProjectFile(1, QStringLiteral("plan.pdf"), QStringLiteral("/tmp/plan.pdf")); },
         {QStringLiteral("project_files")}},
        {"deleteProjectFile", [](AppDb &db) { return db.deleteProjectFile(1); }, {QStringLiteral("project_files")}},
        {"addTag",
         [](AppDb &) { return done(Taxonomy::add(QStringLiteral("project_category"), QStringLiteral("Tools"))); },
         {QStringLiteral("tags")}},
        {"renameTag", [](AppDb &) { return Taxonomy::rename(1, QStringLiteral("Renamed")); }, {QStringLiteral("tags")}},
        {"removeTag", [](AppDb &) { return Taxonomy::remove(1); }, {QStringLiteral("tags")}},
        {"toggleHabitDay",
         [](AppDb &db) { return db.toggleHabitDay(7, QStringLiteral("2026-03-14")); },
         {QStringLiteral("habit_log/7")}},
        {"restoreHabit",
         [](AppDb &db) { return done(db.restoreHabit(Habit(QStringLiteral("Read")), {QStringLiteral("2026-03-14")})); },
         {QStringLiteral("habits"), QStringLiteral("habit_log")}},
        {"completeTodos",
         [](AppDb &db) {
             return db.completeTodos({1, 2}, QDateTime::currentDateTime());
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
    EXPECT_EQ(test::errorOf(store().restoreHabit(Habit(QStringLiteral("Read")), days)), QStringLiteral("refused"));
    EXPECT_TRUE(blockOn(store().habits()).isEmpty());
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM habit_log")).toInt(); }), 0);

    const qint64 id = blockOn(store().restoreHabit(Habit(QStringLiteral("Read")), {QStringLiteral("2026-03-11")}));
    EXPECT_EQ(blockOn(store().habitDays(id)), QSet<QString>{QStringLiteral("2026-03-11")});
}

// "Mark all done" on a build: every task done, or none.
TEST_F(ManyRowWrites, MarkingTasksDoneIsAllOrNothing)
{
    QList<qint64> ids;
    for (const char *title : {"a", "b", "c"}) {
        Todo t;
        t.title = QString::fromLatin1(title);
        ids << blockOn(store().saveTodo(t));
    }
    refuse("todos", "UPDATE OF completedAt", "title", QStringLiteral("c"));
    const QDateTime at(QDate(2026, 3, 14), QTime(10, 0));
    EXPECT_EQ(test::errorOf(store().completeTodos(ids, at)), QStringLiteral("refused"));
    EXPECT_EQ(blockOn(store().openTodos()).size(), 3);
    sql([](Sql &s) { s.execScript(QStringLiteral("DROP TRIGGER refuse")); });
    blockOn(store().completeTodos(ids, at));
    EXPECT_TRUE(blockOn(store().openTodos()).isEmpty());
    const QList<Todo> doneNow = blockOn(store().completedTodos());
    ASSERT_EQ(doneNow.size(), 3);
    EXPECT_EQ(doneNow.first().completedAt, at);
}
