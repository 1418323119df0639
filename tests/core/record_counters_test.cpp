// Which change counters each write of the workout, finance, collection and recipe records advances.
#include "core/app_db.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

struct CounterCase {
    const char *name;
    std::function<void(AppDb &)> write;
    int changed;
    int data;
};
void PrintTo(const CounterCase &c, std::ostream *os) { *os << c.name; }

class RecordCounters : public vexo::test::StoreTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(RecordCounters, AdvanceAsTheWriteRequires)
{
    AppDb &db = store();
    blockOn(db.db());
    const int changed = db.changed.value(), data = db.dataChanged.value();
    GetParam().write(db);
    EXPECT_EQ(db.changed.value() - changed, GetParam().changed);
    EXPECT_EQ(db.dataChanged.value() - data, GetParam().data);
}

namespace {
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
                        blockOn(db.saveSets(1, "2026-03-02", {SetLog{0, 5, {}, 40}}));
                    },
                    1, 0},
        CounterCase{"saveSetsEmpty", [](AppDb &db) { blockOn(db.saveSets(1, "2026-03-02", {})); }, 1, 0},
        CounterCase{"upsertNetWorthSnapshot",
                    [](AppDb &db) {
                        NetWorthSnapshot s{std::nullopt, "2026-03"};
                        s.id = blockOn(db.upsertNetWorthSnapshot(s));
                        blockOn(db.upsertNetWorthSnapshot(s));
                    },
                    0, 0},
        CounterCase{"saveExercise",
                    [](AppDb &db) {
                        Exercise e = named<Exercise>("Dips");
                        e.id = blockOn(db.saveExercise(e));
                        blockOn(db.saveExercise(e)); // update
                    },
                    2, 2},
        CounterCase{"deleteExercise", [](AppDb &db) { blockOn(db.deleteExercise(1)); }, 1, 1},
        CounterCase{"routine",
                    [](AppDb &db) {
                        RoutineItem it;
                        it.id = blockOn(db.saveRoutineItem(it));
                        blockOn(db.deleteRoutineItem(*it.id));
                    },
                    2, 2},
        CounterCase{"toggleWorkoutDay", [](AppDb &db) { blockOn(db.toggleWorkoutDay("2026-03-02")); }, 1, 1},
        CounterCase{"setExerciseKg", [](AppDb &db) { blockOn(db.setExerciseKg(1, "2026-03-02", 20.0)); }, 1, 1},
        CounterCase{"finEntry",
                    [](AppDb &db) {
                        FinEntry e;
                        e.title = "Rent";
                        e.id = blockOn(db.saveFinEntry(e));
                        blockOn(db.deleteFinEntry(*e.id));
                    },
                    2, 2},
        CounterCase{"finProfile",
                    [](AppDb &db) {
                        FinProfile p = named<FinProfile>("Studio");
                        p.id = blockOn(db.saveFinProfile(p));
                        blockOn(db.deleteFinProfile(*p.id));
                    },
                    2, 2},
        CounterCase{"debt",
                    [](AppDb &db) {
                        DebtItem d = named<DebtItem>("Car");
                        d.id = blockOn(db.saveDebt(d));
                        blockOn(db.deleteDebt(*d.id));
                    },
                    2, 2},
        CounterCase{"subscription",
                    [](AppDb &db) {
                        Subscription s = named<Subscription>("Music");
                        s.id = blockOn(db.saveSubscription(s));
                        blockOn(db.deleteSubscription(*s.id));
                    },
                    2, 2},
        CounterCase{"inventory",
                    [](AppDb &db) {
                        InventoryItem i = named<InventoryItem>("Watch");
                        i.id = blockOn(db.saveInventoryItem(i));
                        blockOn(db.deleteInventoryItem(*i.id));
                    },
                    2, 2},
        CounterCase{"backlog",
                    [](AppDb &db) {
                        BacklogGame g = named<BacklogGame>("Hades");
                        g.id = blockOn(db.saveBacklogGame(g));
                        blockOn(db.deleteBacklogGame(*g.id));
                    },
                    2, 2},
        CounterCase{"media",
                    [](AppDb &db) {
                        MediaItem m = named<MediaItem>("Heat");
                        m.id = blockOn(db.saveMediaItem(m));
                        blockOn(db.deleteMediaItem(*m.id));
                    },
                    2, 2},
        CounterCase{"book",
                    [](AppDb &db) {
                        Book b;
                        b.title = "Dune";
                        b.id = blockOn(db.saveBook(b));
                        blockOn(db.deleteBook(*b.id));
                    },
                    2, 2},
        CounterCase{"recipe",
                    [](AppDb &db) {
                        Recipe r;
                        r.title = "Soup";
                        r.id = blockOn(db.saveRecipe(r));
                        blockOn(db.deleteRecipe(*r.id));
                    },
                    2, 2}),
    vexo::test::caseName);
