// The habits section's reload after one tick, with 100 habits each kept on 3,650 days: the UI
// thread's CPU time from the end of the write until the new cards are on screen (the read and
// the streak arithmetic run on the store's worker), beside the plain SQL read of the same
// habit_log rows through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "reload_harness.h"
#include "ui/habits/habit_list.h"
#include "ui/habits/habits_data.h"
#include "ui/habits/habits_screen.h"
#include "ui/kit/screen_binding.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

using namespace vexo;

namespace {

constexpr int kHabits = 100;
constexpr int kDays = 3650;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        const QDate today = QDate::currentDate();
        const QString created = localIso(QDateTime::currentDateTime().addYears(-11));
        Stmt h = sql.prepare(QStringLiteral("INSERT INTO habits (name, createdAt, schedule) VALUES (?, ?, ?)"));
        Stmt d = sql.prepare(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (?, ?)"));
        for (int i = 0; i < kHabits; ++i) {
            h.bind(1, QStringLiteral("Habit number %1 with a name of ordinary length").arg(i));
            h.bind(2, created);
            h.bind(3, i % 3 == 0 ? QStringLiteral("1,3,5") : QString());
            h.run();
            sqlite3_reset(h.handle());
            const qint64 id = sql.lastInsertId();
            // Day 0 (today) is left for the ticks.
            for (int k = 1; k <= kDays; ++k) {
                d.bind(1, id);
                d.bind(2, habitDayKey(today.addDays(-k)));
                d.run();
                sqlite3_reset(d.handle());
            }
        }
        tx.commit();
    });
}

HabitsScreen *g_screen = nullptr;

void BM_HabitsReloadAfterTick(benchmark::State &state)
{
    const qint64 firstId = *g_screen->snapshot()->rows.first().habit.id;
    const QString today = habitDayKey(QDate::currentDate());
    // One tick of today's circle; the section hears of it through AppDb.changed.
    bench::measureReloads(
        state, g_screen, &HabitsScreen::snapshotApplied,
        [&](int) { blockOn(ops::toggleHabitDay(AppDb::instance(), firstId, today)); }, bench::Timed::uiThread,
        [] {
            g_screen->repaint(); // the repaint that shows it
            QCoreApplication::processEvents();
        });
    state.counters["habits"] = double(g_screen->snapshot()->rows.size());
    state.counters["streak0"] = double(g_screen->snapshot()->rows.first().streak);
}

void BM_PlainSqlOfHabitLog(benchmark::State &state)
{
    bench::plainSqlReads(
        state, {{"SELECT * FROM habits ORDER BY id", {}}, {"SELECT habitId, day FROM habit_log ORDER BY habitId", {}}});
}

BENCHMARK(BM_HabitsReloadAfterTick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfHabitLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide() : ReloadReporter("habits", "100 habits x 3650 days", "BM_HabitsReloadAfterTick") {}

protected:
    void summary() override
    {
        const double ui = timeOf("BM_HabitsReloadAfterTick"), raw = timeOf("BM_PlainSqlOfHabitLog");
        std::printf("habits reload after one tick (%d habits x %d days): UI thread %.2f ms (goal <= 16 ms), "
                    "wall %.1f ms; plain SQL read of the same habit_log rows %.1f ms\n",
                    kHabits, kDays, ui, wall(), raw);
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    fill();
    HabitsScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &HabitsScreen::snapshotApplied, {1200, 900});
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
