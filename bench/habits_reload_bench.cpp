// The habits section's reload after one tick, with 100 habits each kept on 3,650 days: the UI
// thread's CPU time from the end of the write until the new cards are on screen (the read and
// the streak arithmetic run on the store's worker), beside the plain SQL read of the same
// habit_log rows through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "summary_reporter.h"
#include "ui/habits/habit_list.h"
#include "ui/habits/habits_data.h"
#include "ui/habits/habits_screen.h"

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

void waitApplied(int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(g_screen, &HabitsScreen::snapshotApplied, &loop, [&] {
        if (g_screen->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (g_screen->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

void BM_HabitsReloadAfterTick(benchmark::State &state)
{
    double wallSum = 0;
    const qint64 firstId = *g_screen->snapshot()->rows.first().habit.id;
    const QString today = habitDayKey(QDate::currentDate());
    for (auto _ : state) {
        const int before = g_screen->applied();
        // One tick of today's circle; the section hears of it through AppDb.changed.
        blockOn(AppDb::instance().toggleHabitDay(firstId, today));
        const double cpu0 = threadCpuMs();
        const double wall0 = wallMs();
        waitApplied(before);
        g_screen->repaint(); // the repaint that shows it
        QCoreApplication::processEvents();
        wallSum += wallMs() - wall0;
        state.SetIterationTime((threadCpuMs() - cpu0) / 1e3);
    }
    state.counters["wall_ms"] = wallSum / std::max<int64_t>(1, state.iterations());
    state.counters["habits"] = double(g_screen->snapshot()->rows.size());
    state.counters["streak0"] = double(g_screen->snapshot()->rows.first().streak);
}

void BM_PlainSqlOfHabitLog(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t cells = 0;
    for (auto _ : state) {
        for (const char *q :
             {"SELECT * FROM habits ORDER BY id", "SELECT habitId, day FROM habit_log ORDER BY habitId"}) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, q, -1, &st, nullptr);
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

BENCHMARK(BM_HabitsReloadAfterTick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfHabitLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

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
        const double ui = timeOf("BM_HabitsReloadAfterTick"), raw = timeOf("BM_PlainSqlOfHabitLog");
        std::printf("habits reload after one tick (%d habits x %d days): UI thread %.2f ms (goal < 50 ms), "
                    "wall %.1f ms; plain SQL read of the same habit_log rows %.1f ms\n",
                    kHabits, kDays, ui, m_wall, raw);
    }

private:
    double m_wall = 0;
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
        HabitsScreen screen;
        g_screen = &screen;
        screen.resize(1200, 900);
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
