// The films and series shelf's reload after one write, with 10,000 titles in the database: the UI
// thread's CPU time from the end of a title save until the new counts, status chips, drop-downs
// and visible tiles are on screen (the read itself runs on the store's worker), beside the plain
// SQL read of the same rows stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "services/credential_store.h"
#include "summary_reporter.h"
#include "ui/backlog/films/films_grid.h"
#include "ui/backlog/films/films_shelf.h"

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

void waitApplied(int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(g_shelf, &FilmsShelf::snapshotApplied, &loop, [&] {
        if (g_shelf->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (g_shelf->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

void BM_FilmsReload(benchmark::State &state)
{
    MediaItem item;
    item.name = QStringLiteral("A title the benchmark re-rates");
    item.id = blockOn(AppDb::instance().saveMediaItem(item));
    waitApplied(g_shelf->applied());
    int i = 0;
    double wallSum = 0;
    for (auto _ : state) {
        const int before = g_shelf->applied();
        item.rating = ++i % 6;
        item.id = blockOn(AppDb::instance().saveMediaItem(item));
        const double cpu0 = threadCpuMs();
        const double wall0 = wallMs();
        waitApplied(before);
        g_shelf->grid()->viewport()->repaint(); // the tiles that show it
        QCoreApplication::processEvents();
        wallSum += wallMs() - wall0;
        state.SetIterationTime((threadCpuMs() - cpu0) / 1e3);
    }
    state.counters["wall_ms"] = wallSum / std::max<int64_t>(1, state.iterations());
    state.counters["titles"] = double(g_shelf->items().size());
}

void BM_PlainSqlOfTheRead(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t cells = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM media ORDER BY name COLLATE NOCASE", -1, &st, nullptr);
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

BENCHMARK(BM_FilmsReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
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
        std::printf("films and series reload after one title save (10k titles): UI thread %.2f ms (goal < 50 ms), "
                    "wall %.1f ms; plain SQL read of the titles %.1f ms\n",
                    timeOf("BM_FilmsReload"), m_wall, timeOf("BM_PlainSqlOfTheRead"));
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
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>()); // no key: no poster requests
    AppDb::resetForTests();
    fill();
    {
        FilmsShelf shelf;
        g_shelf = &shelf;
        shelf.resize(1400, 900);
        shelf.show();
        waitApplied(0);
        benchmark::Initialize(&argc, argv);
        SideBySide reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        g_shelf = nullptr;
    }
    AppDb::resetForTests();
    CredentialStore::setInstance(nullptr);
    return 0;
}
