// The inventory's reload after one write, with 10,000 items in the database: the UI thread's CPU
// time from the end of an item save until the new totals, chips and visible tiles are on screen
// (the read itself runs on the store's worker), beside the plain SQL read of the same rows
// stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/ops/collection_ops.h"
#include "reload_harness.h"
#include "ui/inventory/inventory_grid.h"
#include "ui/inventory/inventory_screen.h"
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

// Times one screen's reload against a bare query over the same table. main fills the table before
// it builds the screen, so the first load already sees every row, then leaves a pointer to that
// screen in g_screen for the benchmark function, which receives nothing but its state. Each timed
// pass saves one item, waits for the screen's snapshotApplied signal and paints. The reporter then
// looks the finished runs up by name and prints them in one line.
constexpr int kRows = 10000;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        // One transaction spans all the inserts, because SQLite would otherwise commit each row
        // separately and make the set-up far slower.
        Transaction tx(sql);
        Stmt st =
            sql.prepare(QStringLiteral("INSERT INTO inventory (name, category, price, boughtFor, soldFor, soldAt, "
                                       "buyUrl, imagePath, notes, ownedFlag) VALUES (?, ?, ?, ?, ?, NULL, ?, '', "
                                       "?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            st.bind(1, QStringLiteral("Item number %1 with an ordinary name").arg(i));
            st.bind(2, QStringLiteral("Category %1").arg(i % 40));
            st.bind(3, 5.0 + i % 200);
            // The moduli give a repeatable mix of filled and zero amounts. Row 11 gets price 16,
            // boughtFor 14 and soldFor 20.5, while row 12 gets zero for both boughtFor and
            // soldFor.
            st.bind(4, i % 3 == 0 ? 0.0 : 3.0 + i % 150);
            st.bind(5, i % 11 == 0 ? 9.5 + i % 90 : 0.0);
            st.bind(6, i % 4 == 0 ? QStringLiteral("https://shop.example/%1").arg(i) : QString());
            st.bind(7, QStringLiteral("A short note"));
            // Three states are stored: row 10 gets NULL, row 11 gets 1 and row 12 gets 0.
            st.bind(8, i % 5 == 0 ? QVariant() : QVariant(i % 2));
            st.run();
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

// Points at a local of main, so it is valid only while main runs the benchmarks.
InventoryScreen *g_screen = nullptr;

void waitApplied(int before) { bench::waitApplied(g_screen, &InventoryScreen::snapshotApplied, before); }

void BM_InventoryReload(benchmark::State &state)
{
    InventoryItem item;
    item.name = QStringLiteral("An item the benchmark reprices");
    item.id = blockOn(ops::saveInventoryItem(AppDb::instance(), item));
    waitApplied(g_screen->applied());
    bench::measureReloads(
        state, g_screen, &InventoryScreen::snapshotApplied,
        [&](int i) {
            // The price follows the pass number, so each save really changes the row.
            item.price = i;
            item.id = blockOn(ops::saveInventoryItem(AppDb::instance(), item));
        },
        bench::Timed::uiThread,
        [] {
            // repaint() paints at once instead of queuing a paint event, which keeps the drawing
            // inside the measured step.
            g_screen->grid()->viewport()->repaint(); // the tiles that show it
            QCoreApplication::processEvents();
        });
    state.counters["items"] = double(g_screen->snapshot().items.size());
}

void BM_PlainSqlOfTheRead(benchmark::State &state)
{
    bench::plainSqlReads(state, {{"SELECT * FROM inventory ORDER BY name COLLATE NOCASE", {}}});
}

// With manual time the library reports what the measuring code hands it, not the length of the
// loop.
BENCHMARK(BM_InventoryReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfTheRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide() : ReloadReporter("inventory", "10000 items", "BM_InventoryReload") {}

protected:
    void summary() override
    {
        std::printf("inventory reload after one item save (10k items): UI thread %.2f ms (goal < 50 ms), wall %.1f "
                    "ms; plain SQL read of the items %.1f ms\n",
                    timeOf("BM_InventoryReload"), wall(), timeOf("BM_PlainSqlOfTheRead"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    bench::BenchProcess process(argc, argv);
    fill();
    InventoryScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &InventoryScreen::snapshotApplied, {1400, 900});
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
