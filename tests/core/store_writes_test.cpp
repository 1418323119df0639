// A write's notice names the tables SQLite saw it change, so that a screen reading none of them
// stays as it is; and a write of many rows is all or nothing.
#include "core/ops/finance_ops.h"
#include "core/ops/meeting_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/section_ops.h"
#include "core/ops/settings_ops.h"
#include "core/ops/tag_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/store_changes.h"
#include "core/testing/fail_next_write.h"
#include "support/change_notices.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;

namespace {

// One write and the names its notice must carry. A plain name stands for a whole table; a slash
// narrows it to one setting or one habit's days, as in `habit_log/7`. The order of `tables` does
// not matter, since both sides are sorted before they are compared.
struct NamedWrite {
    const char *name;
    // Kept as a function because the list is built before any test has a store; the write starts
    // when a test calls it with one.
    std::function<QCoro::Task<>(AppDb &)> write;
    QStringList tables;
};

// The ops return different results, and these overloads await each and drop it, so that every
// write fits the one signature in `NamedWrite`. The task is taken by value, which keeps it in the
// coroutine's frame while the wait is suspended.
QCoro::Task<> done(QCoro::Task<qint64> t) { co_await std::move(t); }
QCoro::Task<> done(QCoro::Task<QString> t) { co_await std::move(t); }
QCoro::Task<> done(QCoro::Task<Tag> t) { co_await std::move(t); }
QCoro::Task<> done(QCoro::Task<RemovedRows> t) { co_await std::move(t); }

// Ids in the writes have to meet existing rows, or no notice comes. Most are put there by
// `seedRows`; tag 1 is not, so a new store must already have it. `toggleDoneToday` expects
// `habit_log/1` because no habit is seeded and the one it makes gets id 1. Saving an empty list of
// sets deletes the seeded set, hence its tombstone.
const QList<NamedWrite> &namedWrites()
{
    static const QList<NamedWrite> writes = {
        {"deleteExercise",
         [](AppDb &db) { return done(ops::deleteExercise(db, 1)); },
         {QStringLiteral("routine_items"), QStringLiteral("exercises"), QStringLiteral("tombstones")}},
        {"toggleWorkoutDay",
         [](AppDb &db) { return ops::toggleWorkoutDay(db, QStringLiteral("2026-03-14")); },
         {QStringLiteral("workout_log")}},
        {"toggleDoneToday",
         [](AppDb &db) { return ops::toggleDoneToday(db, QStringLiteral("2026-03-14")); },
         {QStringLiteral("workout_log"), QStringLiteral("habits"), QStringLiteral("habit_log/1")}},
        {"saveSets",
         [](AppDb &db) { return ops::saveSets(db, 1, QStringLiteral("2026-03-14"), {}); },
         {QStringLiteral("set_log"), QStringLiteral("tombstones")}},
        {"setExerciseKg",
         [](AppDb &db) { return ops::setExerciseKg(db, 1, QStringLiteral("2026-03-14"), 40.0); },
         {QStringLiteral("exercise_log")}},
        {"copyRoutineDay",
         [](AppDb &db) { return ops::copyRoutineDay(db, 1, {2}); },
         {QStringLiteral("routine_items"), QStringLiteral("settings/workout_routine_since")}},
        {"saveTranscript",
         [](AppDb &db) { return ops::saveTranscript(db, 1, QStringLiteral("text"), QStringLiteral("Title")); },
         {QStringLiteral("meetings")}},
        {"deleteFinProfile",
         [](AppDb &db) { return ops::deleteFinProfile(db, 1); },
         {QStringLiteral("fin_entries"), QStringLiteral("fin_profiles"), QStringLiteral("tombstones")}},
        {"deleteFinProfile_selected",
         [](AppDb &db) { return ops::deleteFinProfile(db, 1, true); },
         {QStringLiteral("fin_entries"), QStringLiteral("fin_profiles"), QStringLiteral("settings/fin_profile"),
          QStringLiteral("tombstones")}},
        {"saveFinProfile_selected",
         [](AppDb &db) { return done(ops::saveFinProfile(db, FinProfile(), true)); },
         {QStringLiteral("fin_profiles"), QStringLiteral("settings/fin_profile")}},
        {"saveSectionRule",
         [](AppDb &db) { return ops::saveSectionRule(db, PortalSection::events, SectionRule{}); },
         {QStringLiteral("settings/events_enabled"), QStringLiteral("settings/events_from"),
          QStringLiteral("settings/events_to")}},
        {"saveTemplate",
         [](AppDb &db) {
             return done(
                 ops::saveTemplate(db, std::nullopt, QStringLiteral("T"), QStringLiteral("note"), QStringLiteral("x")));
         },
         {QStringLiteral("templates")}},
        {"deleteTemplate",
         [](AppDb &db) { return done(ops::deleteTemplate(db, 1)); },
         {QStringLiteral("templates"), QStringLiteral("tombstones")}},
        {"addProjectFile",
         [](AppDb &db) {
             return ops::addProjectFile(db, 1, QStringLiteral("plan.pdf"), QStringLiteral("/tmp/plan.pdf"));
         },
         {QStringLiteral("project_files")}},
        {"deleteProjectFile",
         [](AppDb &db) { return done(ops::deleteProjectFile(db, 1)); },
         {QStringLiteral("project_files"), QStringLiteral("tombstones")}},
        {"addTag",
         [](AppDb &db) { return done(ops::addTag(db, QStringLiteral("project_category"), QStringLiteral("Tools"))); },
         {QStringLiteral("tags")}},
        {"renameTag",
         [](AppDb &db) { return ops::renameTag(db, 1, QStringLiteral("Renamed")); },
         {QStringLiteral("tags")}},
        // A deleted row leaves a tombstone for sync.
        {"removeTag",
         [](AppDb &db) { return ops::deleteTag(db, 1); },
         {QStringLiteral("tags"), QStringLiteral("tombstones")}},
        {"toggleHabitDay",
         [](AppDb &db) { return ops::toggleHabitDay(db, 7, QStringLiteral("2026-03-14")); },
         {QStringLiteral("habit_log/7")}},
        {"restoreHabit",
         [](AppDb &db) {
             // The kept day is written along with a new habit, and the notice names the whole
             // `habit_log`, without the habit's id that `toggleHabitDay` gives.
             return done(ops::restoreHabit(db, Habit(QStringLiteral("Read")), {QStringLiteral("2026-03-14")}));
         },
         {QStringLiteral("habits"), QStringLiteral("habit_log")}},
        {"completeTodos",
         [](AppDb &db) {
             // Both ids are seeded, so two rows change, yet the table is named once and in a
             // single notice.
             return ops::completeTodos(db, {1, 2}, QDateTime::currentDateTime());
         },
         {QStringLiteral("todos")}},
    };
    return writes;
}

// GoogleTest wants one fixture class per suite, so the tests run once per `NamedWrite` and those
// that bring their own writes have separate classes.
class StoreWriteNames : public test::StoreTest, public ::testing::WithParamInterface<NamedWrite> {};
class StoreNoticeNames : public test::StoreTest {};

} // namespace

// The rows the writes change: a write that changes no row sends no notice.
void seedRows(Sql &s)
{
    // The ids match those in `namedWrites`. The routine item on day 1 gives `copyRoutineDay`
    // something to copy to day 2. `OR IGNORE` lets a row that a new store already holds under the
    // same id stand.
    s.execScript(
        QStringLiteral("INSERT OR IGNORE INTO exercises (id, name) VALUES (1, 'Squat');"
                       "INSERT OR IGNORE INTO routine_items (exerciseId, day) VALUES (1, 1);"
                       "INSERT OR IGNORE INTO set_log (exerciseId, day, idx) VALUES (1, '2026-03-14', 0);"
                       "INSERT OR IGNORE INTO meetings (id, title) VALUES (1, '');"
                       "INSERT OR IGNORE INTO fin_profiles (id, name) VALUES (1, 'Home');"
                       "INSERT OR IGNORE INTO fin_entries (title, profileId) VALUES ('Rent', 1);"
                       "INSERT OR IGNORE INTO templates (id, name) VALUES (1, 'T');"
                       "INSERT OR IGNORE INTO project_files (id, projectId, name, path) VALUES (1, 1, 'a', '/tmp/a');"
                       "INSERT OR IGNORE INTO todos (id, title) VALUES (1, 'a'), (2, 'b');"));
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

TEST_P(StoreWriteNames, NameTheTablesTheyTouched)
{
    blockOn(store().db());
    // Opening and seeding come before the connection below, so their own notices are not counted.
    sql(seedRows);
    QList<QStringList> heard;
    // The names are read inside the slot, while they still belong to the notice being sent.
    QObject::connect(&store().changed, &ObservableInt::valueChanged, [&] { heard << lastTouchedTables(); });
    blockOn(GetParam().write(store()));
    // A write that touches several tables must still send one notice, not one for each table.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(sorted(heard.first()), sorted(GetParam().tables));
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores, as in `deleteFinProfile_selected`.
INSTANTIATE_TEST_SUITE_P(Writes, StoreWriteNames, ::testing::ValuesIn(namedWrites()),
                         [](const auto &info) { return std::string(info.param.name); });

// A notice names what SQLite saw the job change, with no op naming it: a table a trigger writes
// and a second table of the job reach the views that read them; a finer name stands for the table
// it refines; a job that changed no row sends no notice.
TEST_F(StoreNoticeNames, NameWhatSQLiteSawTheJobWrite)
{
    blockOn(store().db());
    sql([](Sql &s) {
        // Saving a template now also writes to `journal`, which the op knows nothing about; the
        // name can reach the notice only if SQLite's own report of changes is used.
        s.execScript(QStringLiteral("CREATE TRIGGER echo AFTER INSERT ON templates BEGIN "
                                    "INSERT INTO journal (day, createdAt) VALUES ('2026-03-14', NEW.createdAt); END"));
    });
    const auto twoTables = [](AppDb &db) -> QCoro::Task<> {
        // Two inserts in one job, so one notice must name both tables.
        auto job = db.run([](Sql &s) {
            s.exec(QStringLiteral("INSERT OR IGNORE INTO todos (title) VALUES ('a')"));
            s.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('b')"));
        });
        co_await job;
    };
    const struct {
        const char *name;
        std::function<QCoro::Task<>(AppDb &)> write;
        QStringList named;
    } cases[] = {
        {"a trigger's table",
         [](AppDb &db) {
             return done(ops::saveTemplate(db, std::nullopt, QStringLiteral("T"), QStringLiteral("note"), {}));
         },
         {QStringLiteral("templates"), QStringLiteral("journal")}},
        {"a second table of the job", twoTables, {QStringLiteral("todos"), QStringLiteral("notes")}},
        {"one setting",
         [](AppDb &db) {
             // The expected name is taken from the setting itself through `change()`. The plain
             // `settings` must not appear beside it.
             return ops::saveSettings(db, {settings::row(dash_settings::kUserName, QStringLiteral("Ann"))});
         },
         {dash_settings::kUserName.change()}},
        {"one habit's days",
         [](AppDb &db) { return ops::toggleHabitDay(db, 7, QStringLiteral("2026-03-14")); },
         {QStringLiteral("habit_log/7")}},
        {"a delete that found no row", [](AppDb &db) { return done(ops::deleteTemplate(db, 999)); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that notices from earlier cases in the same store are not
        // counted.
        test::ChangeNotices notices(store());
        blockOn(c.write(store()));
        // Deleting template 999 removes no row, so there is no tombstone either and nothing to
        // announce. The `continue` keeps the code below from asking an empty list for its first
        // entry.
        if (c.named.isEmpty()) {
            EXPECT_TRUE(notices.named.isEmpty());
            continue;
        }
        ASSERT_EQ(notices.named.size(), 1);
        EXPECT_EQ(sorted(notices.named.first()), sorted(c.named));
    }
}

// The code after `co_await job` already sees the job's notice; a job that holds its notice is
// said with the next job's, and bookkeeping leaves the data counter where it was.
TEST_F(StoreNoticeNames, ReachTheAwaitingCodeBeforeItGoesOn)
{
    blockOn(store().db());
    test::ChangeNotices notices(store());
    // Opening the store may already have moved the counter, so the test compares against this
    // value and not against zero.
    const int data = store().dataChanged.value();
    const auto writes = [](AppDb &db, QList<int> *seen) -> QCoro::Task<> {
        auto held = db.run([](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('held')"));
            holdNotice();
        });
        // The insert is done but its notice is held, so the counter read next must still have its
        // old value.
        co_await held;
        *seen << db.changed.value();
        auto bookkeeping = db.run([](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO todos (title) VALUES ('a')"));
            keepDataStamp();
        });
        // Ended before the await: no turn of the event loop comes between.
        bookkeeping.waitForFinished();
        // The job has already ended, so this await has no need to suspend. A notice left to a
        // later turn of the event loop would come too late for the read that follows.
        co_await bookkeeping;
        *seen << db.changed.value();
    };
    const int before = store().changed.value();
    QList<int> seen;
    blockOn(writes(store(), &seen));
    // With a counter at 5 before the jobs, the list is 5, 6: the held job adds nothing, and the
    // second job's notice speaks for both.
    EXPECT_EQ(seen, (QList<int>{before, before + 1}));
    ASSERT_EQ(notices.named.size(), 1);
    EXPECT_EQ(sorted(notices.named.first()), (QStringList{QStringLiteral("notes"), QStringLiteral("todos")}));
    // The held insert was the user's: said with the next notice, it moves the data counter.
    EXPECT_EQ(store().dataChanged.value(), data + 1);
}

class ManyRowWrites : public test::StoreTest {
protected:
    // Makes every insert or update of `table` whose `column` holds `value` fail.
    void refuse(const char *table, const char *op, const char *column, const QString &value)
    {
        sql([&](Sql &s) {
            // `RAISE(ABORT)` undoes just the statement that failed and leaves earlier ones of the
            // same transaction in place, so all-or-nothing has to come from the op's own rollback.
            // The trigger is temporary and belongs to the connection, not the file. `op` may name
            // a column too: `UPDATE OF completedAt` fires only when that column is assigned.
            s.execScript(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 ON %2 WHEN NEW.%3 = '%4' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(QLatin1String(op), QLatin1String(table), QLatin1String(column), value));
        });
    }
};

// Undo of a deleted habit: the habit and every kept day come back, or nothing does.
TEST_F(ManyRowWrites, ARestoredHabitComesBackWithAllItsDaysOrNotAtAll)
{
    // One of the three days is refused. A `QSet` has no fixed order, so the failure may come
    // before, between or after the good days, and the result must be the same each time.
    refuse("habit_log", "INSERT", "day", QStringLiteral("2026-03-12"));
    const QSet<QString> days{QStringLiteral("2026-03-11"), QStringLiteral("2026-03-12"), QStringLiteral("2026-03-13")};
    // The message shows that the trigger stopped the write and not some other error.
    EXPECT_EQ(test::errorOf(ops::restoreHabit(store(), Habit(QStringLiteral("Read")), days)),
              QStringLiteral("refused"));
    EXPECT_TRUE(blockOn(ops::habits(store())).isEmpty());
    // Counted in the table itself, since days left behind without their habit would not show up in
    // the list of habits.
    EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM habit_log")).toInt(); }), 0);

    // The trigger is still there, but 11 March is not the day it refuses, so the same op now goes
    // through.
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
    // Only the task titled "c" is refused, and only when its completion time is set.
    refuse("todos", "UPDATE OF completedAt", "title", QStringLiteral("c"));
    const QDateTime at(QDate(2026, 3, 14), QTime(10, 0));
    EXPECT_EQ(test::errorOf(ops::completeTodos(store(), ids, at)), QStringLiteral("refused"));
    // Three open tasks mean that "a" and "b" did not stay done when "c" failed.
    EXPECT_EQ(blockOn(ops::openTodos(store())).size(), 3);
    // Without the trigger the same call with the same ids must succeed, which shows that the
    // failed try left nothing in its way.
    sql([](Sql &s) { s.execScript(QStringLiteral("DROP TRIGGER refuse")); });
    blockOn(ops::completeTodos(store(), ids, at));
    EXPECT_TRUE(blockOn(ops::openTodos(store())).isEmpty());
    const QList<Todo> doneNow = blockOn(ops::completedTodos(store()));
    ASSERT_EQ(doneNow.size(), 3);
    EXPECT_EQ(doneNow.first().completedAt, at);
}

// Marking the workout done also marks the workout habit (making it first when there is none):
// a failure at any of its writes leaves the day, the habits and the kept days as they were.
TEST_F(ManyRowWrites, MarkingTheWorkoutDoneIsAllOrNothing)
{
    const QString day = QStringLiteral("2026-03-14");
    // Puts the rows of the three tables into one text, so that a single comparison covers them
    // all. The first column is read by position because the joined habit and day has no simple
    // name.
    const auto state = [this] {
        return sql([](Sql &s) {
            QStringList out;
            for (const char *q : {"SELECT day FROM workout_log ORDER BY day", "SELECT name FROM habits ORDER BY id",
                                  "SELECT habitId || ' ' || day FROM habit_log ORDER BY habitId, day"})
                for (const Row &r : s.query(QString::fromLatin1(q)))
                    out << r.at(0).toString();
            return out.join(QLatin1Char('|')).toStdString();
        });
    };
    const std::string before = state();
    blockOn(ops::toggleDoneToday(store(), day));
    // In order: the marked day, the habit just made, and that habit's id with its kept day.
    ASSERT_EQ(state(), "2026-03-14|Workout|1 2026-03-14");
    blockOn(ops::toggleDoneToday(store(), day));
    // Taking the mark back removes the day from both logs but keeps the habit.
    ASSERT_EQ(state(), "Workout");
    // Without this the habit would still exist and the next toggle would have one write fewer than
    // the loop counts on. Clearing `sqlite_sequence` makes the ids start at 1 again.
    sql([](Sql &s) { s.execScript(QStringLiteral("DELETE FROM habits; DELETE FROM sqlite_sequence;")); });

    // The mark, the new habit and its kept day are three writes; the fourth never comes.
    for (int passing = 0; passing < 3; ++passing) {
        SCOPED_TRACE(passing);
        // `passing` writes get through before the failure: 0 stops the mark itself, 1 stops the
        // new habit, 2 stops the kept day, when the two earlier writes have to be undone.
        test::failNextWriteWhenIdle(QStringLiteral("disk full"), 0, passing);
        EXPECT_EQ(test::errorOf(ops::toggleDoneToday(store(), day)), QStringLiteral("disk full"));
        // Cleared before the cleanup below, which writes too and must not meet a failure meant for
        // the op.
        faults::clearWriteFailure();
        EXPECT_EQ(state(), before);
        // Empties the tables after each round, so that rows left by a failed rollback do not
        // change the number of writes in the next.
        sql([](Sql &s) {
            s.execScript(QStringLiteral("DELETE FROM workout_log; DELETE FROM habit_log; DELETE FROM habits; "
                                        "DELETE FROM sqlite_sequence;"));
        });
    }
}
