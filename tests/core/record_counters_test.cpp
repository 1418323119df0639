// Every write of these records advances exactly the counters it should, and only data writes
// stamp data_rev.
#include "core/iso_time.h"
#include "core/money.h"
#include "core/taxonomy.h"
#include "core/units.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;

namespace {
using Op = std::function<void(AppDb &)>;

qint64 firstId(AppDb &db, const char *table)
{
    return db.runBlocking([table](Sql &s) {
        return s.scalar(QStringLiteral("SELECT MIN(id) FROM %1").arg(Sql::checkedIdentifier(QString::fromLatin1(table))))
            .toLongLong();
    });
}

void newLauncher(AppDb &db)
{
    Launcher l{std::nullopt, QStringLiteral("n"), QStringLiteral("t")};
    blockOn(db.saveLauncher(l));
}
void newHabit(AppDb &db)
{
    Habit h(QStringLiteral("h"));
    blockOn(db.saveHabit(h));
}
void newJournal(AppDb &db)
{
    JournalEntry e(QStringLiteral("2026-01-01"), QStringLiteral("t"));
    blockOn(db.saveJournal(e));
}
void newGoal(AppDb &db)
{
    Goal g(QStringLiteral("g"));
    blockOn(db.saveGoal(g));
}
void newMilestone(AppDb &db)
{
    GoalMilestone m;
    m.goalId = 1;
    m.title = QStringLiteral("m");
    blockOn(db.saveMilestone(m));
}
void newFocus(AppDb &db)
{
    FocusSession s(25, std::nullopt);
    blockOn(db.saveFocusSession(s));
}
} // namespace

struct CounterCase {
    const char *name;
    Op setup;
    Op write;
    int changed;  // AppDb.changed steps
    int data;     // AppDb.dataChanged steps (and a data_rev stamp when above 0)
    int revision; // Taxonomy.revision steps
};

void PrintTo(const CounterCase &c, std::ostream *os) { *os << c.name; }

class RecordCounters : public vexo::test::StoreTest, public ::testing::WithParamInterface<CounterCase> {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Money::_reset();
        Units::_reset();
        Taxonomy::_reset();
    }
    void TearDown() override
    {
        Money::_reset();
        Units::_reset();
        Taxonomy::_reset();
        StoreTest::TearDown();
    }
};

TEST_P(RecordCounters, AdvancesExactlyItsCounters)
{
    const CounterCase c = GetParam();
    auto clock = fixClock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    if (c.setup)
        c.setup(store());
    // Past the two-second throttle, with no stamp yet: a data write must stamp now.
    clock->advanceMs(5000);
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM settings WHERE key = 'data_rev'")); });
    const int changed = store().changed.value(), data = store().dataChanged.value();
    const int revision = Taxonomy::revision().value();

    c.write(store());

    EXPECT_EQ(store().changed.value() - changed, c.changed);
    EXPECT_EQ(store().dataChanged.value() - data, c.data);
    EXPECT_EQ(Taxonomy::revision().value() - revision, c.revision);
    const auto stamp = blockOn(store().getSetting(QStringLiteral("data_rev")));
    if (c.data > 0)
        EXPECT_EQ(stamp, localIso(clock->now()));
    else
        EXPECT_FALSE(stamp.has_value()) << "a write that is not a data change stamped data_rev";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCounters,
    ::testing::Values(
        CounterCase{"saveLauncher_new", nullptr, newLauncher, 1, 1, 0},
        CounterCase{"saveLauncher_update", newLauncher,
                    [](AppDb &db) {
                        Launcher l = blockOn(db.launchers()).value(0);
                        l.name = QStringLiteral("renamed");
                        blockOn(db.saveLauncher(l));
                    },
                    1, 1, 0},
        CounterCase{"deleteLauncher", newLauncher,
                    [](AppDb &db) { blockOn(db.deleteLauncher(firstId(db, "launchers"))); }, 1, 1, 0},
        CounterCase{"taxonomy_add_new", nullptr,
                    [](AppDb &) { blockOn(Taxonomy::add(QStringLiteral("game_genre"), QStringLiteral("Metroidvania"))); },
                    1, 1, 1},
        CounterCase{"taxonomy_add_existing", nullptr,
                    [](AppDb &) { blockOn(Taxonomy::add(QStringLiteral("game_status"), QStringLiteral("Finished"))); },
                    0, 0, 0},
        CounterCase{"taxonomy_rename", nullptr,
                    [](AppDb &db) { blockOn(Taxonomy::rename(firstId(db, "tags"), QStringLiteral("New"))); }, 1, 1, 1},
        CounterCase{"taxonomy_remove", nullptr, [](AppDb &db) { blockOn(Taxonomy::remove(firstId(db, "tags"))); }, 1, 1,
                    1},
        CounterCase{"saveHabit", nullptr, newHabit, 1, 1, 0},
        CounterCase{"toggleHabitDay", newHabit,
                    [](AppDb &db) { blockOn(db.toggleHabitDay(1, QStringLiteral("2026-04-01"))); }, 1, 1, 0},
        CounterCase{"deleteHabit", newHabit, [](AppDb &db) { blockOn(db.deleteHabit(1)); }, 1, 1, 0},
        CounterCase{"saveJournal_new", nullptr, newJournal, 1, 1, 0},
        CounterCase{"saveJournal_same_day", newJournal, newJournal, 1, 1, 0},
        CounterCase{"deleteJournal", newJournal, [](AppDb &db) { blockOn(db.deleteJournal(1)); }, 1, 1, 0},
        CounterCase{"saveGoal", nullptr, newGoal, 1, 1, 0},
        CounterCase{"deleteGoal", [](AppDb &db) { newGoal(db), newMilestone(db); },
                    [](AppDb &db) { blockOn(db.deleteGoal(1)); }, 1, 1, 0},
        CounterCase{"saveMilestone", newGoal, newMilestone, 1, 1, 0},
        CounterCase{"deleteMilestone", newMilestone, [](AppDb &db) { blockOn(db.deleteMilestone(1)); }, 1, 1, 0},
        CounterCase{"saveFocusSession", nullptr, newFocus, 1, 1, 0},
        CounterCase{"deleteFocusSession", newFocus, [](AppDb &db) { blockOn(db.deleteFocusSession(1)); }, 1, 1, 0},
        CounterCase{"money_set", nullptr, [](AppDb &) { blockOn(Money::set(Money::byCode(QStringLiteral("SEK")))); }, 1,
                    1, 0},
        CounterCase{"money_setHidden", nullptr, [](AppDb &) { blockOn(Money::setHidden(true)); }, 1, 0, 0},
        CounterCase{"units_set", nullptr, [](AppDb &) { blockOn(Units::set(WeightUnit::lb)); }, 1, 1, 0},
        CounterCase{"reads", [](AppDb &db) { newLauncher(db), newHabit(db), newGoal(db), newMilestone(db); },
                    [](AppDb &db) {
                        blockOn(db.launchers());
                        blockOn(db.habits());
                        blockOn(db.habitDays(1));
                        blockOn(db.journalEntries());
                        blockOn(db.goals());
                        blockOn(db.allMilestones());
                        blockOn(db.focusSessions());
                        blockOn(Taxonomy::options(QStringLiteral("game_genre"), {QStringLiteral("x")}));
                        blockOn(Taxonomy::usageCount(QStringLiteral("game_genre"), QStringLiteral("x")));
                        blockOn(Money::load());
                        blockOn(Units::load());
                    },
                    0, 0, 0}));
