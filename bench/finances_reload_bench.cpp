// The finances section with 100,000 entries: its reload after one write, from the end of the
// write until the new snapshot is on screen (wall time; the reads run on the store's worker),
// beside reading the same rows twice through the raw SQLite C API in the same run (what the
// load reads: the carry-over's rows and the entry list); and one repaint of the shown screen.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "summary_reporter.h"
#include "ui/finances/finances_screen.h"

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

double wallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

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

void waitApplied(int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(g_screen, &FinancesScreen::snapshotApplied, &loop, [&] {
        if (g_screen->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (g_screen->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

double g_uiCpu = 0;

void BM_FinancesReload(benchmark::State &state)
{
    int i = 0;
    double cpuSum = 0;
    for (auto _ : state) {
        const int before = g_screen->applied();
        blockOn(AppDb::instance().setSetting(QStringLiteral("bench_tick"), QString::number(++i)));
        const double wall0 = wallMs();
        const double cpu0 = threadCpuMs();
        waitApplied(before);
        QCoreApplication::processEvents(); // the repaint that shows it
        cpuSum += threadCpuMs() - cpu0;
        state.SetIterationTime((wallMs() - wall0) / 1e3);
    }
    g_uiCpu = cpuSum / std::max<int64_t>(1, state.iterations());
    state.counters["ui_cpu_ms"] = g_uiCpu;
    state.counters["shown"] = double(g_screen->view().month.size());
}

void BM_RawReadTwice(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t cells = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, "SELECT * FROM fin_entries ORDER BY date DESC", -1, &st, nullptr);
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

void BM_Repaint(benchmark::State &state)
{
    for (auto _ : state)
        g_screen->repaint();
}

BENCHMARK(BM_FinancesReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_RawReadTwice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

class SideBySide : public bench::SummaryReporter {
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    {
        FinancesScreen screen;
        g_screen = &screen;
        screen.resize(1280, 900);
        screen.show();
        waitApplied(0);
        // The first load carries recurring entries over, which starts one more.
        QTimer::singleShot(300, &app, [] {});
        const double until = wallMs() + 500;
        while (wallMs() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        benchmark::Initialize(&argc, argv);
        SideBySide reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        g_screen = nullptr;
    }
    AppDb::resetForTests();
    return 0;
}
