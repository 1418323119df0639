// The projects section's reload after one write, with 200 projects and 100k open to-dos in the
// database: the wall time from the end of the write until the grid is repainted with the new
// pass (goal < 50 ms), beside the raw SQLite time of the same reads (the projects, the
// category vocabulary and the grouped count of open to-dos) stepped through the C API.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/project_counts.h"
#include "summary_reporter.h"
#include "ui/projects/project_grid.h"
#include "ui/projects/projects_screen.h"
#include "ui/theme.h"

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

constexpr int kProjects = 200;
constexpr int kTodos = 100000;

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
        const char *categories[] = {"game", "app", "tool", "third_party"};
        const char *platforms[] = {"Android \u00B7 iOS", "Steam, PC / Mac", "Web", "Windows | Linux \u00B7 Steam"};
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO projects (name, tagline, status, category, platform, colorValue, sortOrder, runType, "
                "runTarget, repoUrl, websiteUrl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?)"));
            for (int i = 0; i < kProjects; ++i) {
                st.bind(1, QStringLiteral("Project %1 with a name of some length").arg(i));
                st.bind(2, QStringLiteral("A tagline that says what project %1 is about, in a line or two.").arg(i));
                st.bind(3, QString::fromLatin1(i % 4 == 0 ? "live" : i % 4 == 1 ? "review" : "dev"));
                st.bind(4, QString::fromLatin1(categories[i % 4]));
                st.bind(5, QString::fromUtf8(platforms[i % 4]));
                st.bind(6, qint64(0xFF9D4EDD));
                st.bind(7, qint64(i));
                st.bind(8, QString::fromLatin1(i % 3 == 0 ? "windowsExe" : "none"));
                st.bind(9, QStringLiteral("https://example.org/repo%1").arg(i));
                st.bind(10, i % 2 ? QStringLiteral("https://example.org/%1").arg(i) : QString());
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        {
            const QDateTime base = QDateTime::currentDateTime().addDays(-400);
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO todos (title, projectId, onDashboard, boardCol, priority, sortOrder, dueAt, "
                "completedAt, createdAt, buildId, recur) VALUES (?, ?, 0, 'backlog', ?, ?, NULL, NULL, ?, NULL, '')"));
            for (int i = 0; i < kTodos; ++i) {
                st.bind(1, QStringLiteral("To-do number %1 with a title of ordinary length").arg(i));
                // Most belong to a project; a tenth to none.
                st.bind(2, i % 10 == 0 ? QVariant() : QVariant(qint64(1 + i % kProjects)));
                st.bind(3, i % 4);
                st.bind(4, qint64(i));
                st.bind(5, localIso(base.addSecs(qint64(i) * 60)));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        tx.commit();
    });
}

ProjectsScreen *g_screen = nullptr;

void waitApplied(int before)
{
    QEventLoop loop;
    auto conn = QObject::connect(g_screen, &ProjectsScreen::snapshotApplied, &loop, [&] {
        if (g_screen->applied() > before)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (g_screen->applied() <= before)
        loop.exec();
    QObject::disconnect(conn);
}

double g_cpuSum = 0;

void BM_ProjectsReload(benchmark::State &state)
{
    int i = 0;
    g_cpuSum = 0;
    for (auto _ : state) {
        const int before = g_screen->applied();
        // One write; the section hears of it through AppDb.changed.
        blockOn(AppDb::instance().setSetting(QStringLiteral("bench_tick"), QString::number(++i)));
        const double wall0 = wallMs();
        const double cpu0 = threadCpuMs();
        waitApplied(before);
        g_screen->repaint(); // the repaint that shows it
        g_cpuSum += threadCpuMs() - cpu0;
        state.SetIterationTime((wallMs() - wall0) / 1e3);
    }
    state.counters["ui_cpu_ms"] = g_cpuSum / std::max<int64_t>(1, state.iterations());
    state.counters["projects"] = double(g_screen->snapshot().projects.size());
    double open = 0;
    for (int n : g_screen->snapshot().openCounts)
        open += n;
    state.counters["open_todos"] = open;
}

void BM_RawSqlOfTheReload(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::vector<std::string> queries{
        "SELECT * FROM projects ORDER BY sortOrder, name",
        "SELECT * FROM tags WHERE kind = 'project_category' ORDER BY sortOrder, label COLLATE NOCASE",
        openTodoCountsQuery().toStdString(),
    };
    size_t cells = 0;
    for (auto _ : state) {
        for (const std::string &sql : queries) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                continue;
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

BENCHMARK(BM_ProjectsReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_RawSqlOfTheReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

class SideBySide : public bench::SummaryReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        SummaryReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.counters.count("ui_cpu_ms"))
                m_cpu = r.counters.at("ui_cpu_ms");
    }

protected:
    void summary() override
    {
        const double wall = timeOf("BM_ProjectsReload"), raw = timeOf("BM_RawSqlOfTheReload");
        std::printf("projects reload after one write (%d projects, %d open to-dos): write to repainted grid %.2f ms "
                    "(goal < 50 ms), UI thread %.2f ms; raw SQLite of the same reads %.2f ms\n",
                    kProjects, kTodos, wall, m_cpu, raw);
    }

private:
    double m_cpu = 0;
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installVexoTheme();
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    {
        ProjectsScreen screen;
        g_screen = &screen;
        screen.resize(1500, 1000);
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
