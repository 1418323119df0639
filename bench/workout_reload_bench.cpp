// The workout section's reload after one write, with a 40-item routine and five years of daily
// sets (about 100,000 set_log rows): the UI thread's CPU time from the end of the write until the
// new state is on screen (the reads run on the store's worker), beside the plain SQL time of the
// same reads stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "summary_reporter.h"
#include "ui/workout/workout_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace vexo;

namespace {

constexpr int kDays = 5 * 365 + 1;
constexpr int kExercisesPerDay = 11;
constexpr int kSetsPerExercise = 5;
constexpr int kRoutineItems = 40;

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
        const QList<Row> ids = sql.query(QStringLiteral("SELECT id FROM exercises ORDER BY id LIMIT 40"));
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO routine_items (day, exerciseId, sets, reps, plan) VALUES (0, ?, 3, 10, ?)"));
            for (int i = 0; i < kRoutineItems; ++i) {
                st.bind(1, ids.at(i % ids.size()).integer(u"id"));
                st.bind(2, QStringLiteral(R"([{"r":12,"k":40.0},{"r":10,"k":45.0},{"r":8,"k":50.0}])"));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        const QDate today = QDate::currentDate();
        Stmt sets = sql.prepare(QStringLiteral(
            "INSERT INTO set_log (exerciseId, day, idx, reps, seconds, kg) VALUES (?, ?, ?, ?, NULL, ?)"));
        Stmt logs = sql.prepare(QStringLiteral("INSERT INTO exercise_log (exerciseId, day, kg) VALUES (?, ?, ?)"));
        Stmt days = sql.prepare(QStringLiteral("INSERT INTO workout_log (day) VALUES (?)"));
        for (int d = 0; d < kDays; ++d) {
            const QString key = dayKey(today.addDays(-d));
            if (d % 3 != 1) {
                days.bind(1, key);
                days.run();
                sqlite3_reset(days.handle());
            }
            for (int e = 0; e < kExercisesPerDay; ++e) {
                const qint64 ex = ids.at((d + e) % ids.size()).integer(u"id");
                const double kg = 20 + (d * 7 + e * 13) % 80;
                for (int s = 0; s < kSetsPerExercise; ++s) {
                    sets.bind(1, ex);
                    sets.bind(2, key);
                    sets.bind(3, s);
                    sets.bind(4, 12 - s);
                    sets.bind(5, kg);
                    sets.run();
                    sqlite3_reset(sets.handle());
                }
                logs.bind(1, ex);
                logs.bind(2, key);
                logs.bind(3, kg);
                logs.run();
                sqlite3_reset(logs.handle());
            }
        }
        tx.commit();
    });
}

WorkoutScreen *g_screen = nullptr;

// Waits, without spinning, until the screen has applied one more load than `before`.
void waitApplied(int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(g_screen, &WorkoutScreen::loadFinished, &loop, [&] {
        if (g_screen->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (g_screen->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

void BM_WorkoutReload(benchmark::State &state)
{
    int i = 0;
    double wallSum = 0;
    for (auto _ : state) {
        const int before = g_screen->applied();
        blockOn(AppDb::instance().setSetting(QStringLiteral("bench_tick"), QString::number(++i)));
        const double cpu0 = threadCpuMs();
        const double wall0 = wallMs();
        waitApplied(before);
        QCoreApplication::processEvents(); // the repaint that shows it
        wallSum += wallMs() - wall0;
        state.SetIterationTime((threadCpuMs() - cpu0) / 1e3);
    }
    state.counters["wall_ms"] = wallSum / std::max<int64_t>(1, state.iterations());
    state.counters["rows"] = double(g_screen->rows().size());
}

// The reads of one load, as plain SQL.
std::vector<std::pair<std::string, std::vector<std::string>>> loadQueries()
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::string today = dayKey(now.date()).toStdString();
    const std::string since = dayKey(now.addSecs(-6 * 86400).date()).toStdString();
    return {
        {"SELECT * FROM exercises ORDER BY name", {}},
        {"SELECT * FROM routine_items ORDER BY id", {}},
        {"SELECT value FROM settings WHERE key = 'workout_mode'", {}},
        {"SELECT day FROM workout_log", {}},
        {"SELECT exerciseId, kg FROM exercise_log WHERE day = ?", {today}},
        {"SELECT * FROM set_log WHERE day = ? ORDER BY exerciseId, idx", {today}},
        {"SELECT exerciseId, kg FROM exercise_log WHERE kg IS NOT NULL ORDER BY day", {}},
        {"SELECT * FROM exercise_log WHERE day >= ? ORDER BY day", {since}},
    };
}

void BM_PlainSqlOfTheLoad(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto queries = loadQueries();
    size_t cells = 0;
    for (auto _ : state) {
        for (const auto &[sql, params] : queries) {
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

BENCHMARK(BM_WorkoutReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfTheLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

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
        const double ui = timeOf("BM_WorkoutReload"), raw = timeOf("BM_PlainSqlOfTheLoad");
        std::printf("workout reload after one write: UI thread %.2f ms (goal < 50 ms), wall %.1f ms; "
                    "plain SQL of the same reads %.1f ms\n",
                    ui, m_wall, raw);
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
        WorkoutScreen screen;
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
