// The inventory's reload after one write, with 10,000 items in the database: the UI thread's CPU
// time from the end of an item save until the new totals, chips and visible tiles are on screen
// (the read itself runs on the store's worker), beside the plain SQL read of the same rows
// stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "summary_reporter.h"
#include "ui/inventory/inventory_grid.h"
#include "ui/inventory/inventory_screen.h"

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

constexpr int kRows = 10000;

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        Stmt st =
            sql.prepare(QStringLiteral("INSERT INTO inventory (name, category, price, boughtFor, soldFor, soldAt, "
                                       "buyUrl, imagePath, notes, ownedFlag) VALUES (?, ?, ?, ?, ?, NULL, ?, '', "
                                       "?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            st.bind(1, QStringLiteral("Item number %1 with an ordinary name").arg(i));
            st.bind(2, QStringLiteral("Category %1").arg(i % 40));
            st.bind(3, 5.0 + i % 200);
            st.bind(4, i % 3 == 0 ? 0.0 : 3.0 + i % 150);
            st.bind(5, i % 11 == 0 ? 9.5 + i % 90 : 0.0);
            st.bind(6, i % 4 == 0 ? QStringLiteral("https://shop.example/%1").arg(i) : QString());
            st.bind(7, QStringLiteral("A short note"));
            st.bind(8, i % 5 == 0 ? QVariant() : QVariant(i % 2));
            st.run();
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

InventoryScreen *g_screen = nullptr;

void waitApplied(int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(g_screen, &InventoryScreen::snapshotApplied, &loop, [&] {
        if (g_screen->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (g_screen->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

void BM_InventoryReload(benchmark::State &state)
{
    InventoryItem item;
    item.name = QStringLiteral("An item the benchmark reprices");
    item.id = blockOn(AppDb::instance().saveInventoryItem(item));
    waitApplied(g_screen->applied());
    int i = 0;
    double wallSum = 0;
    for (auto _ : state) {
        const int before = g_screen->applied();
        item.price = ++i;
        item.id = blockOn(AppDb::instance().saveInventoryItem(item));
        const double cpu0 = threadCpuMs();
        const double wall0 = wallMs();
        waitApplied(before);
        g_screen->grid()->viewport()->repaint(); // the tiles that show it
        QCoreApplication::processEvents();
        wallSum += wallMs() - wall0;
        state.SetIterationTime((threadCpuMs() - cpu0) / 1e3);
    }
    state.counters["wall_ms"] = wallSum / std::max<int64_t>(1, state.iterations());
    state.counters["items"] = double(g_screen->snapshot().items.size());
}

void BM_PlainSqlOfTheRead(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t cells = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM inventory ORDER BY name COLLATE NOCASE", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                ++cells;
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(cells);
}

BENCHMARK(BM_InventoryReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfTheRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::SummaryReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        SummaryReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.counters.count("wall_ms"))
                m_wall = r.counters.at("wall_ms");
    }

protected:
    void summary() override
    {
        std::printf("inventory reload after one item save (10k items): UI thread %.2f ms (goal < 50 ms), wall %.1f "
                    "ms; plain SQL read of the items %.1f ms\n",
                    timeOf("BM_InventoryReload"), m_wall, timeOf("BM_PlainSqlOfTheRead"));
    }

private:
    double m_wall = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    {
        InventoryScreen screen;
        g_screen = &screen;
        screen.resize(1400, 900);
        screen.show();
        waitApplied(0);
        benchmark::Initialize(&argc, argv);
        SideBySide reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        g_screen = nullptr;
    }
    AppDb::resetForTests();
    return 0;
}
