// Which change counters each write of the workout, finance, collection and recipe records advances.
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/recipe_ops.h"
#include "core/ops/workout_ops.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

// One write and how far it must move each counter. The numbers cover the whole lambda, so a case
// that makes two counted calls expects 2.
struct CounterCase {
    const char *name;
    std::function<void(AppDb &)> write;
    int changed;
    int data;
};
// Prints the case by name, as a std::function has no readable value to show in a failure message.
void PrintTo(const CounterCase &c, std::ostream *os) { *os << c.name; }

// StoreTest already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class RecordCounters : public vexo::test::StoreTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(RecordCounters, AdvanceAsTheWriteRequires)
{
    AppDb &db = store();
    // Waits for the database before the counters are read, so that anything opening it does to
    // them falls outside the measured difference.
    blockOn(db.db());
    // The test compares differences from these starting values, so it does not matter where the
    // counters stand once the store is open.
    const int changed = db.changed.value(), data = db.dataChanged.value();
    GetParam().write(db);
    EXPECT_EQ(db.changed.value() - changed, GetParam().changed);
    EXPECT_EQ(db.dataChanged.value() - data, GetParam().data);
}

namespace {
// Builds a record with only its name set, for types that have a name field. Records with a title
// instead, such as FinEntry, Book and Recipe, are filled in by hand in their cases.
template <typename T>
T named(const char *n)
{
    T t;
    t.name = QString::fromLatin1(n);
    return t;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Writes, RecordCounters,
    ::testing::Values(
        CounterCase{"saveSets",
                    [](AppDb &db) {
                        // Logging sets advances changed but leaves dataChanged alone, unlike most
                        // writes in this table. With an empty list of sets, as in the next case,
                        // neither counter moves.
                        blockOn(ops::saveSets(db, 1, "2026-03-02", {SetLog{0, 5, {}, 40}}));
                    },
                    1, 0},
        CounterCase{"saveSetsEmpty", [](AppDb &db) { blockOn(ops::saveSets(db, 1, "2026-03-02", {})); }, 0, 0},
        CounterCase{"upsertNetWorthSnapshot",
                    [](AppDb &db) {
                        // The snapshot is saved twice, first without an id and then with the one
                        // returned, and neither call may move a counter.
                        NetWorthSnapshot s{std::nullopt, "2026-03"};
                        s.id = blockOn(ops::upsertNetWorthSnapshot(db, s));
                        blockOn(ops::upsertNetWorthSnapshot(db, s));
                    },
                    0, 0},
        CounterCase{"saveExercise",
                    [](AppDb &db) {
                        // The first save inserts and the second, now carrying the id, updates.
                        // Each advances both counters by one, which gives 2 and 2.
                        Exercise e = named<Exercise>("Dips");
                        e.id = blockOn(ops::saveExercise(db, e));
                        blockOn(ops::saveExercise(db, e)); // update
                    },
                    2, 2},
        CounterCase{"deleteExercise", [](AppDb &db) { blockOn(ops::deleteExercise(db, 1)); }, 1, 1},
        CounterCase{"routine",
                    [](AppDb &db) {
                        // From here on, the cases with a record in them save it and then delete it
                        // by the returned id, so 2 means one step for each call. Were either call
                        // to skip a counter or advance it twice, the sum would be off.
                        RoutineItem it;
                        it.id = blockOn(ops::saveRoutineItem(db, it));
                        blockOn(ops::deleteRoutineItem(db, *it.id));
                    },
                    2, 2},
        CounterCase{"toggleWorkoutDay", [](AppDb &db) { blockOn(ops::toggleWorkoutDay(db, "2026-03-02")); }, 1, 1},
        CounterCase{"setExerciseKg", [](AppDb &db) { blockOn(ops::setExerciseKg(db, 1, "2026-03-02", 20.0)); }, 1, 1},
        CounterCase{"finEntry",
                    [](AppDb &db) {
                        // The title is set directly because FinEntry does not fit named(), which
                        // assigns to name.
                        FinEntry e;
                        e.title = "Rent";
                        e.id = blockOn(ops::saveFinEntry(db, e));
                        blockOn(ops::deleteFinEntry(db, *e.id));
                    },
                    2, 2},
        CounterCase{"finProfile",
                    [](AppDb &db) {
                        // Removing a profile must count as a single step, the same as saving it.
                        FinProfile p = named<FinProfile>("Studio");
                        p.id = blockOn(ops::saveFinProfile(db, p));
                        blockOn(ops::deleteFinProfile(db, *p.id));
                    },
                    2, 2},
        CounterCase{"debt",
                    [](AppDb &db) {
                        DebtItem d = named<DebtItem>("Car");
                        d.id = blockOn(ops::saveDebt(db, d));
                        blockOn(ops::deleteDebt(db, *d.id));
                    },
                    2, 2},
        CounterCase{"subscription",
                    [](AppDb &db) {
                        // The id has to be stored back into the record first, since the delete
                        // below dereferences it.
                        Subscription s = named<Subscription>("Music");
                        s.id = blockOn(ops::saveSubscription(db, s));
                        blockOn(ops::deleteSubscription(db, *s.id));
                    },
                    2, 2},
        CounterCase{"inventory",
                    [](AppDb &db) {
                        InventoryItem i = named<InventoryItem>("Watch");
                        i.id = blockOn(ops::saveInventoryItem(db, i));
                        blockOn(ops::deleteInventoryItem(db, *i.id));
                    },
                    2, 2},
        CounterCase{"backlog",
                    [](AppDb &db) {
                        BacklogGame g = named<BacklogGame>("Hades");
                        g.id = blockOn(ops::saveBacklogGame(db, g));
                        blockOn(ops::deleteBacklogGame(db, *g.id));
                    },
                    2, 2},
        CounterCase{"media",
                    [](AppDb &db) {
                        MediaItem m = named<MediaItem>("Heat");
                        m.id = blockOn(ops::saveMediaItem(db, m));
                        blockOn(ops::deleteMediaItem(db, *m.id));
                    },
                    2, 2},
        CounterCase{"book",
                    [](AppDb &db) {
                        Book b;
                        b.title = "Dune";
                        b.id = blockOn(ops::saveBook(db, b));
                        blockOn(ops::deleteBook(db, *b.id));
                    },
                    2, 2},
        CounterCase{"recipe",
                    [](AppDb &db) {
                        // Recipes follow the same rule as the collection records above: one step
                        // of both counters for the save and one for the delete.
                        Recipe r;
                        r.title = "Soup";
                        r.id = blockOn(ops::saveRecipe(db, r));
                        blockOn(ops::deleteRecipe(db, *r.id));
                    },
                    2, 2}),
    vexo::test::caseName);
