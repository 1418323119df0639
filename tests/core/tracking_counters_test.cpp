// Every write of these records advances exactly the counters it should, and only data writes
// stamp data_rev.
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/launcher_ops.h"
#include "core/ops/tag_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/backup_settings.h"
#include "core/units.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <functional>

using namespace vexo;

namespace {
using Op = std::function<void(AppDb &)>;

// MIN over an empty table is NULL, which toLongLong turns into 0, so a case that uses this needs a
// row in the table first. The tag cases run without a setup and rely on the tags a new store
// already holds. The table name is spliced into the SQL text because a name cannot be bound as a
// parameter, hence the identifier check.
qint64 firstId(AppDb &db, const char *table)
{
    return db.runBlocking([table](Sql &s) {
        return s
            .scalar(QStringLiteral("SELECT MIN(id) FROM %1").arg(Sql::checkedIdentifier(QString::fromLatin1(table))))
            .toLongLong();
    });
}

void newLauncher(AppDb &db)
{
    Launcher l{std::nullopt, QStringLiteral("n"), QStringLiteral("t")};
    blockOn(ops::saveLauncher(db, l));
}
void newHabit(AppDb &db)
{
    Habit h(QStringLiteral("h"));
    blockOn(ops::saveHabit(db, h));
}
// The day is fixed on purpose: running this both as setup and as write makes the second save meet
// an entry of the same day, which is what saveJournal_same_day counts.
void newJournal(AppDb &db)
{
    JournalEntry e(QStringLiteral("2026-01-01"), QStringLiteral("t"));
    blockOn(ops::saveJournal(db, e));
}
void newGoal(AppDb &db)
{
    Goal g(QStringLiteral("g"));
    blockOn(ops::saveGoal(db, g));
}
// The goal id is a literal 1, the id of the first goal saved in a fresh store. The deleteMilestone
// case uses this as its setup with no goal at all, so the save must also work for a goal id
// without a row.
void newMilestone(AppDb &db)
{
    GoalMilestone m;
    m.goalId = 1;
    m.title = QStringLiteral("m");
    blockOn(ops::saveMilestone(db, m));
}
void newFocus(AppDb &db)
{
    FocusSession s(25, std::nullopt);
    blockOn(ops::saveFocusSession(db, s));
}
} // namespace

// One row of the table below. Setup may be null, and what it does to the counters is not part of
// the expected steps, since the baselines are read after it.
struct TrackingCounterCase {
    const char *name;
    Op setup;
    Op write;
    int changed; // AppDb.changed steps
    int data;    // AppDb.dataChanged steps (and a data_rev stamp when above 0)
};

// GoogleTest finds this by argument type and prints the case name on failure instead of a dump of
// the struct's bytes.
void PrintTo(const TrackingCounterCase &c, std::ostream *os) { *os << c.name; }

class TrackingCounters : public vexo::test::StoreTest, public ::testing::WithParamInterface<TrackingCounterCase> {
protected:
    // Money and Units keep their state outside the store, so it would leak from one case into the
    // next. They are reset after the base has set up, and again in TearDown before the base takes
    // its part down.
    void SetUp() override
    {
        StoreTest::SetUp();
        Money::_reset();
        Units::_reset();
    }
    void TearDown() override
    {
        Money::_reset();
        Units::_reset();
        StoreTest::TearDown();
    }
};

// The order matters: setup, clock advance, removal of the stamp, baselines, and then the one write
// being measured. Moving the baselines above the setup would add its steps to the write's.
TEST_P(TrackingCounters, AdvancesExactlyItsCounters)
{
    const TrackingCounterCase c = GetParam();
    auto clock = fixClock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    if (c.setup)
        c.setup(store());
    // Past the two-second throttle, with no stamp yet: a data write must stamp now.
    clock->advanceMs(5000);
    // The setup's own writes may have stamped data_rev already. Without this delete, the "reads"
    // case would find that stamp and fail although its reads wrote nothing.
    sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM settings WHERE key = 'data_rev'")); });
    const int changed = store().changed.value(), data = store().dataChanged.value();

    // With the clock moved on from 09:00:00 by 5000 ms, a data write made here has to leave a
    // stamp of 09:00:05.
    c.write(store());

    EXPECT_EQ(store().changed.value() - changed, c.changed);
    EXPECT_EQ(store().dataChanged.value() - data, c.data);
    const auto stamp = test::storedText(backup_settings::kDataRev);
    if (c.data > 0)
        EXPECT_EQ(stamp, localIso(clock->now()));
    else
        EXPECT_FALSE(stamp.has_value()) << "a write that is not a data change stamped data_rev";
}

// Nearly every write moves both counters by one. The exceptions are money_setHidden, which moves
// changed but is no data change, and addTag_existing and reads, which move neither. Literal ids of
// 1 in the writes rest on the setup having saved the first row of that table in a fresh store.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackingCounters,
    ::testing::Values(
        TrackingCounterCase{"saveLauncher_new", nullptr, newLauncher, 1, 1},
        TrackingCounterCase{"saveLauncher_update", newLauncher,
                            [](AppDb &db) {
                                // Editing the loaded copy and saving it again makes this an update
                                // rather than a second insert.
                                Launcher l = blockOn(ops::launchers(db)).value(0);
                                l.name = QStringLiteral("renamed");
                                blockOn(ops::saveLauncher(db, l));
                            },
                            1, 1},
        TrackingCounterCase{"deleteLauncher", newLauncher,
                            [](AppDb &db) { blockOn(ops::deleteLauncher(db, firstId(db, "launchers"))); }, 1, 1},
        TrackingCounterCase{
            "addTag_new", nullptr,
            [](AppDb &db) { blockOn(ops::addTag(db, QStringLiteral("game_genre"), QStringLiteral("Metroidvania"))); },
            1, 1},
        TrackingCounterCase{
            "addTag_existing", nullptr,
            [](AppDb &db) { blockOn(ops::addTag(db, QStringLiteral("game_status"), QStringLiteral("Finished"))); }, 0,
            0},
        TrackingCounterCase{"renameTag", nullptr,
                            [](AppDb &db) { blockOn(ops::renameTag(db, firstId(db, "tags"), QStringLiteral("New"))); },
                            1, 1},
        TrackingCounterCase{"deleteTag", nullptr, [](AppDb &db) { blockOn(ops::deleteTag(db, firstId(db, "tags"))); },
                            1, 1},
        TrackingCounterCase{"saveHabit", nullptr, newHabit, 1, 1},
        TrackingCounterCase{"toggleHabitDay", newHabit,
                            [](AppDb &db) { blockOn(ops::toggleHabitDay(db, 1, QStringLiteral("2026-04-01"))); }, 1, 1},
        TrackingCounterCase{"deleteHabit", newHabit, [](AppDb &db) { blockOn(ops::deleteHabit(db, 1)); }, 1, 1},
        TrackingCounterCase{"saveJournal_new", nullptr, newJournal, 1, 1},
        TrackingCounterCase{"saveJournal_same_day", newJournal, newJournal, 1, 1},
        TrackingCounterCase{"deleteJournal", newJournal, [](AppDb &db) { blockOn(ops::deleteJournal(db, 1)); }, 1, 1},
        TrackingCounterCase{"saveGoal", nullptr, newGoal, 1, 1},
        TrackingCounterCase{"deleteGoal", [](AppDb &db) { newGoal(db), newMilestone(db); },
                            [](AppDb &db) { blockOn(ops::deleteGoal(db, 1)); }, 1, 1},
        TrackingCounterCase{"saveMilestone", newGoal, newMilestone, 1, 1},
        TrackingCounterCase{"deleteMilestone", newMilestone, [](AppDb &db) { blockOn(ops::deleteMilestone(db, 1)); }, 1,
                            1},
        TrackingCounterCase{"saveFocusSession", nullptr, newFocus, 1, 1},
        TrackingCounterCase{"deleteFocusSession", newFocus, [](AppDb &db) { blockOn(ops::deleteFocusSession(db, 1)); },
                            1, 1},
        TrackingCounterCase{"money_set", nullptr,
                            [](AppDb &) { blockOn(Money::set(Money::byCode(QStringLiteral("SEK")))); }, 1, 1},
        TrackingCounterCase{"money_setHidden", nullptr, [](AppDb &) { blockOn(Money::setHidden(true)); }, 1, 0},
        TrackingCounterCase{"units_set", nullptr, [](AppDb &) { blockOn(Units::set(WeightUnit::lb)); }, 1, 1},
        TrackingCounterCase{"reads", [](AppDb &db) { newLauncher(db), newHabit(db), newGoal(db), newMilestone(db); },
                            [](AppDb &db) {
                                // The setup has filled launchers, habits, goals and milestones, so
                                // these lists have rows to return, while the journal and focus
                                // lists are read empty. Passing the value "x", which is no stored
                                // tag, checks that asking for options does not add it.
                                blockOn(ops::launchers(db));
                                blockOn(ops::habits(db));
                                blockOn(ops::habitDays(db, 1));
                                blockOn(ops::journalEntries(db));
                                blockOn(ops::goals(db));
                                blockOn(ops::allMilestones(db));
                                blockOn(ops::focusSessions(db));
                                blockOn(ops::tagOptions(db, QStringLiteral("game_genre"), {QStringLiteral("x")}));
                                blockOn(ops::tagUsageCount(db, QStringLiteral("game_genre"), QStringLiteral("x")));
                                blockOn(Money::load());
                                blockOn(Units::load());
                            },
                            0, 0}),
    vexo::test::caseName);
