// An editor's save writes only what its edit changed: a column another write (a merge, a picker,
// another window) stored while the editor was open keeps that value. A save into a record that
// was deleted meanwhile is refused as gone and leaves no row behind; so is a cover stored for a
// record that is gone.
#include "core/ops/backlog_cover_ops.h"
#include "core/ops/collection_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/launcher_cover_ops.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/media_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/record_io.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;

namespace {

// One row of the edit table: how to create a record, how to edit it, and which two columns to look
// at afterwards. For a row to prove anything, the edit must not touch otherColumn, and otherValue
// must differ from what the record was created with; otherwise an overwritten column would look
// the same as a kept one.
struct EditCase {
    const char *name;
    QString table;
    // Stores a new record and answers its id.
    std::function<qint64(AppDb &)> store;
    // Reads the record as an editor opens it, lets `meanwhile` run, then saves the edit.
    std::function<qint64(AppDb &, qint64 id, const std::function<void()> &meanwhile)> edit;
    QString editedColumn;
    // Compared with the column's text form, so a bool set to true is written here as "1" and a
    // count of five as "5".
    QString editedValue;
    // A column the edit leaves alone, and what another write stores in it meanwhile.
    QString otherColumn;
    QString otherValue;
};

// Reads a row through the record's own fromRow, as the base for an edit. The size check is an
// EXPECT because ASSERT returns without a value and cannot be used in a function that returns T.
// If no row is found, value(0) hands back a default T, so the failure is reported without reading
// past the list.
template <typename T>
T readRecord(AppDb &db, const QString &table, qint64 id)
{
    const QList<T> found = db.runBlocking([&](Sql &sql) {
        // A table name cannot be bound as a parameter, so it is put into the text; the id is
        // bound.
        return queryRecords<T>(sql, table, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id},
                               &T::fromRow);
    });
    EXPECT_EQ(found.size(), 1) << table.toStdString() << " #" << id;
    return found.value(0);
}

// Hides the record type: T appears just inside the closures built here, so cases for different
// records fit in one list of EditCase. The caller has to name T, since a lambda passed for a
// std::function parameter does not let the compiler deduce it.
template <typename T>
EditCase editCase(const char *name, QString table, std::function<qint64(AppDb &)> store,
                  std::function<void(T &)> change,
                  std::function<QCoro::Task<qint64>(AppDb &, T, std::optional<T>)> save, QString editedColumn,
                  QString editedValue, QString otherColumn, QString otherValue)
{
    // Captures by copy, because the closure is kept in the case list long after this function's
    // parameters are gone.
    auto edit = [table, change, save](AppDb &db, qint64 id, const std::function<void()> &meanwhile) {
        // The order is the point of the test. The record is read first, then the other write runs,
        // so `loaded` is out of date by the time of the save, as it is for an editor left open.
        const T loaded = readRecord<T>(db, table, id);
        meanwhile();
        // The change goes into a copy, so `loaded` stays as it was read. The save gets both and
        // can tell by comparing them which columns the edit touched.
        T edited = loaded;
        change(edited);
        // An exception thrown in the save task comes out of blockOn here, which the deleted-record
        // test relies on.
        return blockOn(save(db, edited, loaded));
    };
    return {name,
            table,
            std::move(store),
            edit,
            std::move(editedColumn),
            std::move(editedValue),
            std::move(otherColumn),
            std::move(otherValue)};
}

// Parent for the build case. Saved with no loaded record, so it is stored as new and the id
// returned is the one it was given.
qint64 newProject(AppDb &db)
{
    Project p;
    p.name = QStringLiteral("Lamp");
    return blockOn(ops::saveProject(db, p));
}

// Serves twice: as the record under edit in the exercise case and as the parent of a routine item.
qint64 newExercise(AppDb &db)
{
    Exercise e;
    e.name = QStringLiteral("Squat");
    e.muscles = {QStringLiteral("legs")};
    return blockOn(ops::saveExercise(db, e));
}

const QList<EditCase> &editCases()
{
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const QList<EditCase> cases = {
        editCase<Meeting>(
            "meeting", QStringLiteral("meetings"),
            [](AppDb &db) {
                Meeting m;
                m.title = QStringLiteral("Standup");
                return blockOn(ops::saveMeeting(db, m));
            },
            [](Meeting &m) { m.title = QStringLiteral("Planning"); },
            [](AppDb &db, Meeting m, std::optional<Meeting> loaded) { return ops::saveMeeting(db, m, loaded); },
            QStringLiteral("title"), QStringLiteral("Planning"), QStringLiteral("notes"), QStringLiteral("Agenda")),
        editCase<AppBuild>(
            "build", QStringLiteral("builds"),
            [](AppDb &db) {
                AppBuild b;
                b.projectId = newProject(db);
                b.version = QStringLiteral("1.0");
                return blockOn(ops::saveBuild(db, b));
            },
            [](AppBuild &b) { b.version = QStringLiteral("1.1"); },
            [](AppDb &db, AppBuild b, std::optional<AppBuild> loaded) { return ops::saveBuild(db, b, loaded); },
            QStringLiteral("version"), QStringLiteral("1.1"), QStringLiteral("platform"), QStringLiteral("Android")),
        editCase<GoalMilestone>(
            "milestone", QStringLiteral("goal_milestones"),
            [](AppDb &db) {
                GoalMilestone m;
                // The goal is saved first because the milestone carries its id.
                m.goalId = blockOn(ops::saveGoal(db, Goal(QStringLiteral("Run a marathon"))));
                m.title = QStringLiteral("Half marathon");
                return blockOn(ops::saveMilestone(db, m));
            },
            [](GoalMilestone &m) { m.done = true; },
            [](AppDb &db, GoalMilestone m, std::optional<GoalMilestone> loaded) {
                return ops::saveMilestone(db, m, loaded);
            },
            QStringLiteral("done"), QStringLiteral("1"), QStringLiteral("title"), QStringLiteral("Run 21 km")),
        editCase<Exercise>(
            "exercise", QStringLiteral("exercises"), newExercise,
            [](Exercise &e) { e.name = QStringLiteral("Front squat"); },
            [](AppDb &db, Exercise e, std::optional<Exercise> loaded) { return ops::saveExercise(db, e, loaded); },
            QStringLiteral("name"), QStringLiteral("Front squat"), QStringLiteral("imagePath"),
            QStringLiteral("/pictures/squat.png")),
        editCase<RoutineItem>(
            "routine_item", QStringLiteral("routine_items"),
            [](AppDb &db) {
                RoutineItem r;
                r.exerciseId = newExercise(db);
                // Day 1 is what the editor opens with; the other write stores 3. If the save put
                // back the whole record, the column would read 1 again.
                r.day = 1;
                return blockOn(ops::saveRoutineItem(db, r));
            },
            [](RoutineItem &r) { r.sets = 5; },
            [](AppDb &db, RoutineItem r, std::optional<RoutineItem> loaded) {
                return ops::saveRoutineItem(db, r, loaded);
            },
            QStringLiteral("sets"), QStringLiteral("5"), QStringLiteral("day"), QStringLiteral("3")),
        editCase<FinProfile>(
            "finance_profile", QStringLiteral("fin_profiles"),
            [](AppDb &db) {
                FinProfile p;
                p.name = QStringLiteral("Shop");
                return blockOn(ops::saveFinProfile(db, p));
            },
            [](FinProfile &p) { p.name = QStringLiteral("Webshop"); },
            [](AppDb &db, FinProfile p, std::optional<FinProfile> loaded) {
                return ops::saveFinProfile(db, p, false, loaded);
            },
            QStringLiteral("name"), QStringLiteral("Webshop"), QStringLiteral("sortOrder"), QStringLiteral("4")),
        editCase<FinProfile>(
            "finance_profile_selected", QStringLiteral("fin_profiles"),
            [](AppDb &db) {
                FinProfile p;
                p.name = QStringLiteral("Shop");
                return blockOn(ops::saveFinProfile(db, p));
            },
            [](FinProfile &p) { p.name = QStringLiteral("Webshop"); },
            [](AppDb &db, FinProfile p, std::optional<FinProfile> loaded) {
                // Same record and same edit as the case above, with the bool set to true, so both
                // ways through the save are held to the same two rules.
                return ops::saveFinProfile(db, p, true, loaded);
            },
            QStringLiteral("name"), QStringLiteral("Webshop"), QStringLiteral("sortOrder"), QStringLiteral("4")),
    };
    return cases;
}

// Uses WithParamInterface, not TestWithParam, since StoreTest already brings in GoogleTest's Test
// base and a second one would make the fixture ambiguous.
class EditSave : public test::StoreTest, public ::testing::WithParamInterface<EditCase> {
protected:
    // Reads the column with plain SQL, past the records and ops under test. With no such row the
    // answer is an invalid QVariant, which the deletion test uses as its sign that the row is
    // gone.
    QVariant column(const QString &table, const QString &col, qint64 id)
    {
        return sql(
            [&](Sql &s) { return s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(col, table), {id}); });
    }
    qint64 rows(const QString &table)
    {
        return sql([&](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong(); });
    }
};

} // namespace

TEST_P(EditSave, AColumnTheEditLeftAloneKeepsWhatWasStoredMeanwhile)
{
    const EditCase &c = GetParam();
    const qint64 id = c.store(store());
    // The lambda runs between the editor's read and its save. For the meeting, the editor holds
    // empty notes, "Agenda" is stored behind its back, and then the new title is saved.
    const qint64 saved = c.edit(store(), id, [&] {
        sql([&](Sql &s) {
            s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(c.table, c.otherColumn), {c.otherValue, id});
        });
    });
    // The same id back means the save updated the row and did not add another.
    EXPECT_EQ(saved, id);
    // Both columns are needed: this one shows that the edit arrived, the next that the rest was
    // left alone. A save that wrote nothing would pass the second check by itself.
    EXPECT_EQ(column(c.table, c.editedColumn, id).toString(), c.editedValue);
    EXPECT_EQ(column(c.table, c.otherColumn, id).toString(), c.otherValue)
        << "the save put back the value the editor opened with";
}

TEST_P(EditSave, ASaveIntoARecordDeletedMeanwhileIsRefusedAsGone)
{
    const EditCase &c = GetParam();
    const qint64 id = c.store(store());
    // Counted after the record is stored and before it is deleted, so one fewer is the right
    // answer at the end.
    const qint64 before = rows(c.table);
    // The deletion is passed as the meanwhile step, so the editor's read still finds the record
    // and the save is the first to meet the missing row.
    EXPECT_THROW(
        c.edit(store(), id,
               [&] { sql([&](Sql &s) { s.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(c.table), {id}); }); }),
        RecordGone);
    // Two checks for two ways to go wrong: this one finds a row put back under the old id, the
    // count finds one added under a new id.
    EXPECT_FALSE(column(c.table, QStringLiteral("id"), id).isValid());
    EXPECT_EQ(rows(c.table), before - 1) << "the refused save left a row";
}

INSTANTIATE_TEST_SUITE_P(Ops, EditSave, ::testing::ValuesIn(editCases()), test::caseName);

namespace {

struct CoverCase {
    const char *name;
    QString table;
    std::function<qint64(AppDb &)> store;
    // The path is taken by value: a coroutine keeps its own copy of such a parameter, while a
    // reference could dangle once the task is suspended.
    std::function<QCoro::Task<>(AppDb &, qint64 id, QString path)> setCover;
};

// Backlog and media appear twice because each has two ops that store a cover. Both must refuse a
// deleted record, so each op gets its own row with the same kind of record behind it.
const QList<CoverCase> kCoverCases = {
    {"launcher", QStringLiteral("launchers"),
     [](AppDb &db) {
         Launcher l;
         l.name = QStringLiteral("Doom");
         l.target = QStringLiteral("/usr/games/doom");
         return blockOn(ops::saveLauncher(db, l));
     },
     [](AppDb &db, qint64 id, QString path) { return ops::setLauncherImage(db, id, path); }},
    {"backlog_batch", QStringLiteral("backlog"),
     [](AppDb &db) {
         BacklogGame g;
         g.name = QStringLiteral("Outer Wilds");
         return blockOn(ops::saveBacklogGame(db, g));
     },
     [](AppDb &db, qint64 id, QString path) { return ops::setBacklogCover(db, id, path); }},
    {"backlog_picked", QStringLiteral("backlog"),
     [](AppDb &db) {
         BacklogGame g;
         g.name = QStringLiteral("Outer Wilds");
         return blockOn(ops::saveBacklogGame(db, g));
     },
     [](AppDb &db, qint64 id, QString path) { return ops::storeBacklogCover(db, id, path); }},
    {"media_batch", QStringLiteral("media"),
     [](AppDb &db) {
         MediaItem m;
         m.name = QStringLiteral("Alien");
         return blockOn(ops::saveMediaItem(db, m));
     },
     [](AppDb &db, qint64 id, QString path) { return ops::setMediaImagePath(db, id, path); }},
    {"media_picked", QStringLiteral("media"),
     [](AppDb &db) {
         MediaItem m;
         m.name = QStringLiteral("Alien");
         return blockOn(ops::saveMediaItem(db, m));
     },
     [](AppDb &db, qint64 id, QString path) { return ops::storeMediaImagePath(db, id, path); }},
};

class CoverWrite : public test::StoreTest, public ::testing::WithParamInterface<CoverCase> {};

} // namespace

// A cover found or picked for a record deleted while the art was fetched: refused as gone, with
// no row made, and the cover of a record that is there is stored.
TEST_P(CoverWrite, ACoverForARecordDeletedMeanwhileIsRefusedAsGone)
{
    const CoverCase &c = GetParam();
    // Two equal records, one of them deleted. The one that stays shows that the op does store a
    // cover, so the exception for the other is not just an op that fails for any id.
    const qint64 kept = c.store(store());
    const qint64 gone = c.store(store());
    sql([&](Sql &s) { s.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(c.table), {gone}); });

    // The refused write comes first, so the next line also shows that the store still takes a
    // cover after a refusal.
    EXPECT_THROW(blockOn(c.setCover(store(), gone, QStringLiteral("/art/gone.png"))), RecordGone);
    blockOn(c.setCover(store(), kept, QStringLiteral("/art/kept.png")));

    // Both values are read within one call on the store and returned as a pair.
    const auto [count, path] = sql([&](Sql &s) {
        return std::pair{
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.table)).toLongLong(),
            s.scalar(QStringLiteral("SELECT imagePath FROM %1 WHERE id = ?").arg(c.table), {kept}).toString()};
    });
    // Two records were made and one deleted; a 2 here would mean the refused cover had created a
    // row.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path, QStringLiteral("/art/kept.png"));
}

INSTANTIATE_TEST_SUITE_P(Ops, CoverWrite, ::testing::ValuesIn(kCoverCases), test::caseName);
