// The finances section with 100,000 entries: its reload after one write, from the end of the
// write until the new snapshot is on screen (wall time; the reads run on the store's worker),
// beside reading the same rows twice through the raw SQLite C API in the same run (what the
// load reads: the carry-over's rows and the entry list); and one repaint of the shown screen.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/finance_ops.h"
#include "reload_harness.h"
#include "ui/finances/finances_screen.h"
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

constexpr int kRows = 100000;

using bench::wallMs;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        sql.exec(QStringLiteral("INSERT INTO fin_profiles (name, colorValue, sortOrder) VALUES ('Side Gig', 0, 0)"));
        Stmt st = sql.prepare(QStringLiteral("INSERT INTO fin_entries (title, kind, category, amount, date, notes, "
                                             "recurring, profileId, invoicePath) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')"));
        // Three years back to now, so the shown month holds a few thousand entries.
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 span = qint64(3) * 365 * 86400;
        static const char *kinds[] = {"Income", "Expense", "Expense", "Investment"};
        for (int i = 0; i < kRows; ++i) {
            st.bind(1, QStringLiteral("Entry number %1 of an ordinary length").arg(i));
            st.bind(2, QString::fromLatin1(kinds[i % 4]));
            st.bind(3, i % 5 == 0 ? QString() : QStringLiteral("Category %1").arg(i % 12));
            st.bind(4, 5.0 + i % 700);
            st.bind(5, localIso(now.addSecs(-span + span * i / kRows)));
            st.bind(6, i % 9 == 0 ? QStringLiteral("A note of a few words") : QString());
            st.bind(7, i % 5000 == 0 ? 1 : 0);
            st.bind(8, i % 10 == 0 ? QVariant(qint64(1)) : QVariant());
            st.run();
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

FinancesScreen *g_screen = nullptr;

double g_uiCpu = 0;

void BM_FinancesReload(benchmark::State &state)
{
    // One entry of this month re-priced; the section hears of it through AppDb.changed.
    FinEntry entry;
    entry.title = QStringLiteral("An entry the benchmark re-prices");
    entry.kind = QStringLiteral("Expense");
    entry.date = QDateTime::currentDateTime();
    bench::measureReloads(
        state, g_screen, &FinancesScreen::snapshotApplied,
        [&](int i) {
            entry.amount = i;
            entry.id = blockOn(ops::saveFinEntry(AppDb::instance(), entry));
        },
        bench::Timed::wall);
    g_uiCpu = state.counters["ui_cpu_ms"];
    state.counters["shown"] = double(g_screen->view().month.size());
}

void BM_RawReadTwice(benchmark::State &state)
{
    bench::plainSqlReads(state, {{"SELECT * FROM fin_entries ORDER BY date DESC", {}},
                                 {"SELECT * FROM fin_entries ORDER BY date DESC", {}}});
}

void BM_Repaint(benchmark::State &state)
{
    for (auto _ : state)
        g_screen->repaint();
}

BENCHMARK(BM_FinancesReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_RawReadTwice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide() : ReloadReporter("finances", "100000 finance entries", "BM_FinancesReload") {}

protected:
    void summary() override
    {
        const double reload = timeOf("BM_FinancesReload"), raw = timeOf("BM_RawReadTwice"),
                     paint = timeOf("BM_Repaint");
        std::printf("finances reload after one write (100k entries): %.1f ms wall (UI thread %.1f ms); raw SQLite "
                    "reading the rows twice %.1f ms; ratio %.2f (goal <= 2)\n",
                    reload, g_uiCpu, raw, raw > 0 ? reload / raw : 0.0);
        std::printf("finances repaint: %.2f ms (goal < 16 ms)\n", paint);
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    fill();
    FinancesScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &FinancesScreen::snapshotApplied, {1280, 900});
    // The first load carries recurring entries over, which starts one more.
    QTimer::singleShot(300, &process.app(), [] {});
    const double until = wallMs() + 500;
    while (wallMs() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
