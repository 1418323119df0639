// The films and series shelf's reload after one write, with 10,000 titles in the database: the UI
// thread's CPU time from the end of a title save until the new counts, status chips, drop-downs
// and visible tiles are on screen (the read itself runs on the store's worker), beside the plain
// SQL read of the same rows stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/ops/collection_ops.h"
#include "reload_harness.h"
#include "services/credential_store.h"
#include "ui/backlog/films/films_grid.h"
#include "ui/backlog/films/films_shelf.h"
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

constexpr int kRows = 10000;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        Stmt st = sql.prepare(QStringLiteral(
            "INSERT INTO media (name, type, genre, platform, rating, status, yearWatched, notes, imagePath, tmdbId, "
            "currentSeason, totalSeasons, seasonLog) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', 0, ?, ?, ?)"));
        const char *statuses[] = {"To Watch", "Watching", "Completed", "Continuing", "On Hold", "Dropped"};
        for (int i = 0; i < kRows; ++i) {
            const bool series = i % 5 == 0;
            st.bind(1, QStringLiteral("Title number %1 with an ordinary name").arg(i));
            st.bind(2, series ? QStringLiteral("Series") : QStringLiteral("Movie"));
            st.bind(3, QStringLiteral("Genre %1").arg(i % 12));
            st.bind(4, QStringLiteral("Platform %1").arg(i % 9));
            st.bind(5, i % 6);
            st.bind(6, QString::fromLatin1(statuses[i % 6]));
            st.bind(7, QString::number(2000 + i % 27));
            st.bind(8, series ? i % 4 : 0);
            st.bind(9, series ? 3 : 0);
            st.bind(10, series ? QStringLiteral(R"({"1":"2026-01-02T10:00:00.000"})") : QStringLiteral("{}"));
            st.run();
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

FilmsShelf *g_shelf = nullptr;

void waitApplied(int before) { bench::waitApplied(g_shelf, &FilmsShelf::snapshotApplied, before); }

void BM_FilmsReload(benchmark::State &state)
{
    MediaItem item;
    item.name = QStringLiteral("A title the benchmark re-rates");
    item.id = blockOn(ops::saveMediaItem(AppDb::instance(), item));
    waitApplied(g_shelf->applied());
    bench::measureReloads(
        state, g_shelf, &FilmsShelf::snapshotApplied,
        [&](int i) {
            item.rating = i % 6;
            item.id = blockOn(ops::saveMediaItem(AppDb::instance(), item));
        },
        bench::Timed::uiThread,
        [] {
            g_shelf->grid()->viewport()->repaint(); // the tiles that show it
            QCoreApplication::processEvents();
        });
    state.counters["titles"] = double(g_shelf->items().size());
}

void BM_PlainSqlOfTheRead(benchmark::State &state)
{
    bench::plainSqlReads(state, {{"SELECT * FROM media ORDER BY name COLLATE NOCASE", {}}});
}

BENCHMARK(BM_FilmsReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfTheRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide() : ReloadReporter("films", "10000 titles", "BM_FilmsReload") {}

protected:
    void summary() override
    {
        std::printf("films and series reload after one title save (10k titles): UI thread %.2f ms (goal < 50 ms), "
                    "wall %.1f ms; plain SQL read of the titles %.1f ms\n",
                    timeOf("BM_FilmsReload"), wall(), timeOf("BM_PlainSqlOfTheRead"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    bench::BenchProcess process(argc, argv);
    // No key: no poster requests.
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    fill();
    FilmsShelf shelf;
    g_shelf = &shelf;
    bench::showLoaded(shelf, &FilmsShelf::snapshotApplied, {1400, 900});
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*shelf.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
