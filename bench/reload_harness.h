// The section reload benchmarks' harness: the process (offscreen application, scratch data
// folder, fresh store), a write followed by the view's next applied load and the repaint that
// shows it, timed on the interface thread's CPU clock and on the wall clock, the count of loads
// that writes to other tables start, the baseline reads of the same rows as plain SQL, and a
// reporter that ends the run with the section's one figure:
//
//   RELOAD <section> ui_ms=<x> wall_ms=<y> unrelated_reloads=<n> scale=<what was seeded>
#pragma once

#include "core/app_db.h"
#include "core/async.h"
#include "core/settings/setting.h"
#include "core/store_changes.h"
#include "summary_reporter.h"
#include "ui/kit/live_reload.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace vexo::bench {

// Widgets draw on the offscreen platform; set before the application starts.
struct OffscreenPlatform {
    OffscreenPlatform() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
};

// A reload benchmark's process: the application over a scratch data folder with a fresh store,
// closed again at the end.
class BenchProcess : OffscreenPlatform {
public:
    BenchProcess(int &argc, char **argv) : m_app(argc, argv)
    {
        qputenv("LOCALAPPDATA", m_dir.path().toLocal8Bit());
        AppDb::resetForTests();
    }
    ~BenchProcess() { AppDb::resetForTests(); }
    QApplication &app() { return m_app; }

private:
    QApplication m_app;
    QTemporaryDir m_dir;
};

// Runs the registered benchmarks, reported by `reporter`.
inline void runBenchmarks(int &argc, char **argv, benchmark::BenchmarkReporter &reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double wallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Waits, without spinning, until `view` has applied more loads than `before`; `applied` is the
// view's signal after each applied load.
template <typename View, typename Signal>
void waitApplied(View *view, Signal applied, int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(view, applied, &loop, [&] {
        if (view->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (view->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

// Shows `view` at `size` and waits for its first applied load.
template <typename View, typename Signal>
void showLoaded(View &view, Signal applied, QSize size)
{
    view.resize(size);
    view.show();
    waitApplied(&view, applied, 0);
}

// Which clock a reload benchmark reports as its iteration time.
enum class Timed { uiThread, wall };

// Per iteration: `write(i)` (i counts from 1), then, from the end of the write, the view's next
// applied load and the repaint that shows it (`repaint`; by default the queued events run). The
// iteration's time is the interface thread's CPU time or the wall time, as `timed` says; the
// counters "wall_ms" and "ui_cpu_ms" carry the averages of both.
template <typename View, typename Signal>
void measureReloads(benchmark::State &state, View *view, Signal applied, const std::function<void(int)> &write,
                    Timed timed, const std::function<void()> &repaint = {})
{
    int i = 0;
    double wallSum = 0, cpuSum = 0;
    for (auto _ : state) {
        const int before = view->applied();
        write(++i);
        const double cpu0 = threadCpuMs();
        const double wall0 = wallMs();
        waitApplied(view, applied, before);
        if (repaint)
            repaint();
        else
            QCoreApplication::processEvents(); // the repaint that shows it
        const double cpu = threadCpuMs() - cpu0, wall = wallMs() - wall0;
        cpuSum += cpu;
        wallSum += wall;
        state.SetIterationTime((timed == Timed::wall ? wall : cpu) / 1e3);
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["wall_ms"] = wallSum / n;
    state.counters["ui_cpu_ms"] = cpuSum / n;
}

// Lets the event loop run for `ms`: long enough for a change notice to start any load it asks for.
inline void settleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Writes `n` times to something the view's section does not read (by default the change notice
// of a setting no section reads), each time letting the notice reach the view; answers how many
// loads the view's LiveReload started meanwhile.
inline int countUnrelatedReloads(const LiveReload &live, std::function<void(int)> write = {}, int n = 10)
{
    if (!write)
        write = [](int i) { AppDb::instance()._announce({settings::changeOf(QStringLiteral("bench_unrelated"))}); };
    // The seed's own notices reach the view first.
    settleFor(50);
    const int before = live.loads();
    for (int i = 0; i < n; ++i) {
        write(i);
        settleFor(20);
    }
    return live.loads() - before;
}

// One read of the baseline: SQL and its text parameters.
using PlainRead = std::pair<std::string, std::vector<std::string>>;

// The baseline: `reads` stepped through the raw SQLite C API on a read-only connection to the
// store's file, every cell of every row read as text.
inline void plainSqlReads(benchmark::State &state, const std::vector<PlainRead> &reads)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t cells = 0;
    for (auto _ : state) {
        for (const auto &[sql, params] : reads) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                continue;
            for (size_t i = 0; i < params.size(); ++i)
                sqlite3_bind_text(st, int(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int n = sqlite3_column_count(st);
                for (int c = 0; c < n; ++c) {
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    ++cells;
                }
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(cells);
}

// A summary reporter that keeps the "wall_ms" and "ui_cpu_ms" of the section's reload (the runs
// whose name begins with `figureOf`; the last such run when there are several) and, after the
// benchmark's own summary, prints the section's one RELOAD line.
class ReloadReporter : public SummaryReporter {
public:
    ReloadReporter(std::string section, std::string scale, std::string figureOf = {})
        : m_section(std::move(section)), m_scale(std::move(scale)), m_figureOf(std::move(figureOf))
    {
    }
    void setUnrelatedReloads(int n) { m_unrelated = n; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        SummaryReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.benchmark_name().rfind(m_figureOf, 0) != 0)
                continue;
            if (r.counters.count("wall_ms"))
                m_wall = r.counters.at("wall_ms");
            if (r.counters.count("ui_cpu_ms"))
                m_cpu = r.counters.at("ui_cpu_ms");
        }
    }
    void Finalize() override
    {
        SummaryReporter::Finalize();
        std::printf("RELOAD %s ui_ms=%.2f wall_ms=%.2f unrelated_reloads=%d scale=%s\n", m_section.c_str(), m_cpu,
                    m_wall, m_unrelated, m_scale.c_str());
        std::fflush(stdout);
    }

protected:
    double wall() const { return m_wall; }
    double uiCpu() const { return m_cpu; }
    void summary() override {}

private:
    std::string m_section, m_scale, m_figureOf;
    int m_unrelated = -1; // not counted
    double m_wall = 0;
    double m_cpu = 0;
};

} // namespace vexo::bench
