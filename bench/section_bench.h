// A section's reload benchmark in one call, for the sections whose figure needs nothing more:
// the store filled, the screen shown and loaded, then
//   BM_Reload     a write to a table the section reads, until the new snapshot is applied and
//                 painted (interface thread's CPU time and wall time),
//   BM_PlainSql   the same rows read through the raw SQLite C API in this process (the baseline),
// the loads that writes to a table the section does not read start, and the RELOAD line.
#pragma once

#include "core/iso_time.h"
#include "reload_harness.h"
#include "ui/kit/screen_binding.h"

#include <QSize>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vexo::bench {

struct SectionBench {
    std::string section;             // as the RELOAD line names it
    std::string scale;               // what was seeded
    std::function<void()> fill;      // before the screen exists
    std::function<void(int)> write;  // to a table the section reads; i counts from 1
    std::vector<PlainRead> baseline; // the rows the section's load reads
    QSize size{1200, 860};
    int iterations = 15;
};

// Inserts `n` records made by `make(i)` into `table` in one transaction (set-up, not measured).
template <typename Make>
void insertRecords(const QString &table, int n, Make make)
{
    AppDb::instance().runBlocking([&](Sql &sql) {
        Transaction tx(sql);
        for (int i = 0; i < n; ++i) {
            QVariantMap row = make(i).toRow();
            row.remove(QStringLiteral("id"));
            sql.insert(table, row);
        }
        tx.commit();
    });
}

template <typename Screen>
int runSectionBench(int argc, char **argv, const SectionBench &b)
{
    pinLocalTimeZone();
    BenchProcess process(argc, argv);
    b.fill();
    Screen screen;
    ScreenBinding *binding = screen.binding();
    screen.resize(b.size);
    screen.show();
    waitApplied(binding, &ScreenBinding::loadFinished, 0);
    settleFor(100);

    benchmark::RegisterBenchmark("BM_Reload",
                                 [&](benchmark::State &state) {
                                     measureReloads(state, binding, &ScreenBinding::loadFinished, b.write,
                                                    Timed::uiThread, [&] {
                                                        screen.repaint(); // the repaint that shows it
                                                        QCoreApplication::processEvents();
                                                    });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(b.iterations);
    benchmark::RegisterBenchmark("BM_PlainSql", [&](benchmark::State &state) { plainSqlReads(state, b.baseline); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);

    class Reporter : public ReloadReporter {
    public:
        using ReloadReporter::ReloadReporter;
        std::string name;

    protected:
        void summary() override
        {
            std::printf("%s reload after one write: UI thread %.2f ms (goal <= 16 ms), wall %.1f ms (goal <= 100 ms); "
                        "plain SQL of the same rows %.2f ms\n",
                        name.c_str(), uiCpu(), wall(), timeOf("BM_PlainSql"));
        }
    } reporter(b.section, b.scale, "BM_Reload");
    reporter.name = b.section;
    reporter.setUnrelatedReloads(countUnrelatedReloads(*binding->live()));
    runBenchmarks(argc, argv, reporter);
    return 0;
}

} // namespace vexo::bench
