// The subscriptions section with 1,000 subscriptions started 50 years ago: one rebuild of the
// shown list (filter, sort by next payment, the list and the renewal band redrawn) from a loaded
// snapshot, beside the plain SQLite read of the same rows in the same run; and the whole load
// (store read plus every next payment) for reference.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "reload_harness.h"
#include "ui/subscriptions/subs_data.h"
#include "ui/subscriptions/subscriptions_screen.h"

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

constexpr int kRows = 1000;

using bench::wallMs;

// Adds every row through one prepared statement inside one transaction. main runs it before the
// screen exists, so the screen's first load already finds the 1,000 rows.
void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        Stmt st = sql.prepare(QStringLiteral("INSERT INTO subscriptions (name, price, cycle, category, status, "
                                             "startDate, willNotRenew, endDate, url, notes) VALUES (?, ?, ?, ?, ?, ?, "
                                             "0, NULL, '', '')"));
        // The i % 365 below spreads the start dates over the first of the 50 years, so a monthly
        // row has between about 588 and 600 periods behind it when its next payment is worked out.
        const QDate start = QDate::currentDate().addYears(-50);
        // Indexed by i % 5, so 1,000 rows give 600 active, 200 paused and 200 cancelled. Every
        // fourth row is yearly, and as 4 and 5 share no factor, each status occurs with both
        // cycles.
        static const char *statuses[] = {"Active", "Active", "Active", "Paused", "Cancelled"};
        for (int i = 0; i < kRows; ++i) {
            st.bind(1, QStringLiteral("Subscription number %1 with a name").arg(i));
            st.bind(2, 3.0 + i % 40);
            st.bind(3, i % 4 == 0 ? QStringLiteral("Yearly") : QStringLiteral("Monthly"));
            st.bind(4, QStringLiteral("Category %1").arg(i % 9));
            st.bind(5, QString::fromLatin1(statuses[i % 5]));
            st.bind(6, localIso(QDateTime(start.addDays(i % 365), QTime(0, 0))));
            st.run();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this has to come before the next row's bind calls.
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

// Points at the screen on main's stack and owns nothing. The benchmark functions receive only
// their State, so main must set this and g_snap before the run starts.
SubscriptionsScreen *g_screen = nullptr;
SubsSnapshot g_snap;

void BM_SubsRebuild(benchmark::State &state)
{
    for (auto _ : state) {
        // apply takes its snapshot by move, so each iteration hands over a copy and g_snap stays
        // whole for the next one and for BM_SortOnly. The copy is made before the clock is read
        // and is not part of the result.
        SubsSnapshot copy = g_snap; // the load's result, as the screen receives it
        const double t0 = wallMs();
        g_screen->apply(std::move(copy));
        // repaint paints before it returns, where update would only queue a paint event that falls
        // outside the measured span.
        g_screen->repaint();
        // The library expects seconds and wallMs counts milliseconds: 12 ms is passed on as 0.012.
        // UseManualTime in the registration makes this the reported time.
        state.SetIterationTime((wallMs() - t0) / 1e3);
    }
    state.counters["band"] = double(g_snap.band.size());
}

void BM_SortOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(subsFiltered(g_snap, SubsFilter{}).size());
}

void BM_RepaintOnly(benchmark::State &state)
{
    for (auto _ : state)
        g_screen->repaint();
}

void BM_SubsLoad(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(blockOn(loadSubscriptions()).rows.size());
}

void BM_RawRead(benchmark::State &state)
{
    bench::plainSqlReads(state, {{"SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE", {}}});
}

BENCHMARK(BM_SubsRebuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_SortOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_SubsLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::SummaryReporter {
protected:
    void summary() override
    {
        const double rebuild = timeOf("BM_SubsRebuild"), raw = timeOf("BM_RawRead"), load = timeOf("BM_SubsLoad");
        std::printf("subscriptions rebuild (1,000 started 50 years ago, sorted by next payment, drawn): %.2f ms "
                    "(goal < 16 ms); plain SQLite read of the rows %.2f ms; whole load %.2f ms\n",
                    rebuild, raw, load);
    }
};

} // namespace

// The time zone is pinned before fill forms its local dates. The snapshot is read once the screen
// has shown its first load, and the screen is declared after the process object, so it is
// destroyed first.
int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    fill();
    SubscriptionsScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &SubscriptionsScreen::snapshotApplied, {1280, 900});
    g_snap = blockOn(loadSubscriptions());
    SideBySide reporter;
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
