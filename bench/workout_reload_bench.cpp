// The workout section's reload after one write, with a 40-item routine and five years of daily
// sets (about 100,000 set_log rows): the UI thread's CPU time from the end of the write until the
// new state is on screen (the reads run on the store's worker), beside the plain SQL time of the
// same reads stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/workout_ops.h"
#include "reload_harness.h"
#include "ui/kit/screen_binding.h"
#include "ui/workout/workout_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace vexo;

namespace {

// 1,826 days with 11 exercises of 5 sets each make 100,430 set_log rows and 20,086 exercise_log
// rows.
constexpr int kDays = 5 * 365 + 1;
constexpr int kExercisesPerDay = 11;
constexpr int kSetsPerExercise = 5;
constexpr int kRoutineItems = 40;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        // Uses exercises already in the database. At least one must exist, since the indexes below
        // are taken modulo the list's size; with fewer than 40, the routine repeats some of them.
        const QList<Row> ids = sql.query(QStringLiteral("SELECT id FROM exercises ORDER BY id LIMIT 40"));
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO routine_items (day, exerciseId, sets, reps, plan) VALUES (0, ?, 3, 10, ?)"));
            for (int i = 0; i < kRoutineItems; ++i) {
                st.bind(1, ids.at(i % ids.size()).integer(u"id"));
                st.bind(2, QStringLiteral(R"([{"r":12,"k":40.0},{"r":10,"k":45.0},{"r":8,"k":50.0}])"));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        // Days are counted back from today, so the reads limited to today or to the last week find
        // rows whenever the benchmark runs.
        const QDate today = QDate::currentDate();
        Stmt sets = sql.prepare(QStringLiteral(
            "INSERT INTO set_log (exerciseId, day, idx, reps, seconds, kg) VALUES (?, ?, ?, ?, NULL, ?)"));
        Stmt logs = sql.prepare(QStringLiteral("INSERT INTO exercise_log (exerciseId, day, kg) VALUES (?, ?, ?)"));
        Stmt days = sql.prepare(QStringLiteral("INSERT INTO workout_log (day) VALUES (?)"));
        for (int d = 0; d < kDays; ++d) {
            const QString key = dayKey(today.addDays(-d));
            // Leaves out every third day: today (d = 0) is logged, yesterday (d = 1) is not, the
            // day before is. That makes 1,217 workout days, while sets are written for all days.
            if (d % 3 != 1) {
                days.bind(1, key);
                days.run();
                sqlite3_reset(days.handle());
            }
            for (int e = 0; e < kExercisesPerDay; ++e) {
                // The choice moves on by one exercise a day: day 0 takes positions 0 to 10, day 1
                // takes 1 to 11, wrapping at the end of the list. The history is thus shared among
                // all the exercises.
                const qint64 ex = ids.at((d + e) % ids.size()).integer(u"id");
                // Stays between 20 and 99 kg; d = 1 and e = 2 give 20 + (7 + 26) % 80 = 53. The
                // five sets and the exercise_log row of that day carry the same weight.
                const double kg = 20 + (d * 7 + e * 13) % 80;
                for (int s = 0; s < kSetsPerExercise; ++s) {
                    sets.bind(1, ex);
                    sets.bind(2, key);
                    sets.bind(3, s);
                    sets.bind(4, 12 - s);
                    sets.bind(5, kg);
                    sets.run();
                    sqlite3_reset(sets.handle());
                }
                logs.bind(1, ex);
                logs.bind(2, key);
                logs.bind(3, kg);
                logs.run();
                sqlite3_reset(logs.handle());
            }
        }
        tx.commit();
    });
}

WorkoutScreen *g_screen = nullptr;

void BM_WorkoutReload(benchmark::State &state)
{
    // Read once before the measuring starts, so fetching the item costs the reloads nothing.
    // first() needs a routine that is not empty, which fill provides.
    RoutineItem item = blockOn(ops::routineItems(AppDb::instance())).first();
    bench::measureReloads(
        state, g_screen, &WorkoutScreen::loadFinished,
        [&](int i) {
            // Runs through 3, 4 and 5 sets, so saves with consecutive values of i change the row.
            // The item is captured by reference and keeps its id, so the same routine item is
            // saved each time.
            item.sets = 3 + i % 3;
            blockOn(ops::saveRoutineItem(AppDb::instance(), item));
        },
        bench::Timed::uiThread);
    state.counters["rows"] = double(g_screen->rows().size());
}

// The reads of one load, as plain SQL.
std::vector<bench::PlainRead> loadQueries()
{
    // The clock is read once, so both keys come from the same moment even if midnight passes in
    // between.
    const QDateTime now = QDateTime::currentDateTime();
    const std::string today = dayKey(now.date()).toStdString();
    // Six days back with the >= in the last query covers seven days, today included: on the 10th
    // it starts at the 4th.
    const std::string since = dayKey(now.addSecs(-6 * 86400).date()).toStdString();
    return {
        {"SELECT * FROM exercises ORDER BY name", {}},
        {"SELECT * FROM routine_items ORDER BY id", {}},
        {"SELECT value FROM settings WHERE key = 'workout_mode'", {}},
        {"SELECT day FROM workout_log", {}},
        {"SELECT exerciseId, kg FROM exercise_log WHERE day = ?", {today}},
        {"SELECT * FROM set_log WHERE day = ? ORDER BY exerciseId, idx", {today}},
        {"SELECT exerciseId, kg FROM exercise_log WHERE kg IS NOT NULL ORDER BY day", {}},
        {"SELECT * FROM exercise_log WHERE day >= ? ORDER BY day", {since}},
    };
}

void BM_PlainSqlOfTheLoad(benchmark::State &state) { bench::plainSqlReads(state, loadQueries()); }

BENCHMARK(BM_WorkoutReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfTheLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide() : ReloadReporter("workout", "40 routine items, 100000 set_log rows over 5 years", "BM_WorkoutReload")
    {
    }

protected:
    void summary() override
    {
        // The first figure is the manual time of the reload benchmark, taken on the UI thread;
        // wall() supplies the elapsed time separately, since the reads on the store's worker do
        // not show up in the first.
        const double ui = timeOf("BM_WorkoutReload"), raw = timeOf("BM_PlainSqlOfTheLoad");
        std::printf("workout reload after one write: UI thread %.2f ms (goal < 50 ms), wall %.1f ms; "
                    "plain SQL of the same reads %.1f ms\n",
                    ui, wall(), raw);
    }
};

} // namespace

// The rows are written before the screen is made, so its first load reads the full history.
// Unrelated reloads are counted on the loaded screen and given to the reporter before the
// benchmarks run, which keeps that work out of the measured iterations.
int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    fill();
    WorkoutScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &WorkoutScreen::loadFinished, {1400, 900});
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
