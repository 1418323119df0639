// The projects section's reload after one write, with 200 projects and 100k open to-dos in the
// database: the wall time from the end of the write until the grid is repainted with the new
// pass (goal < 50 ms), beside the raw SQLite time of the same reads (the projects, the
// category vocabulary and the grouped count of open to-dos) stepped through the C API.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/project_counts.h"
#include "core/ops/project_ops.h"
#include "reload_harness.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_grid.h"
#include "ui/projects/projects_screen.h"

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

// Also the divisor that spreads the to-dos, so project ids are expected to run from 1 to this
// number.
constexpr int kProjects = 200;
constexpr int kTodos = 100000;

// Inserts the projects first into an empty table, where SQLite hands out ids from 1; the to-dos
// then refer to those ids by arithmetic instead of reading them back.
void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        const char *categories[] = {"game", "app", "tool", "third_party"};
        // The names are separated in four different ways, and the middle dot is not ASCII, which
        // is why these go through fromUtf8 while the categories can use fromLatin1.
        const char *platforms[] = {"Android \u00B7 iOS", "Steam, PC / Mac", "Web", "Windows | Linux \u00B7 Steam"};
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO projects (name, tagline, status, category, platform, colorValue, sortOrder, runType, "
                "runTarget, repoUrl, websiteUrl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?)"));
            for (int i = 0; i < kProjects; ++i) {
                st.bind(1, QStringLiteral("Project %1 with a name of some length").arg(i));
                st.bind(2, QStringLiteral("A tagline that says what project %1 is about, in a line or two.").arg(i));
                // Gives 50 projects "live", 50 "review" and the remaining 100 "dev", since
                // remainders 2 and 3 share the last case.
                st.bind(3, QString::fromLatin1(i % 4 == 0 ? "live" : i % 4 == 1 ? "review" : "dev"));
                st.bind(4, QString::fromLatin1(categories[i % 4]));
                st.bind(5, QString::fromUtf8(platforms[i % 4]));
                // The value exceeds a signed 32-bit integer; as a qint64 it stays positive.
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
            // The last to-do is created about 69 days after this moment, so all of them lie in the
            // past.
            const QDateTime base = QDateTime::currentDateTime().addDays(-400);
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO todos (title, projectId, onDashboard, boardCol, priority, sortOrder, dueAt, "
                "completedAt, createdAt, buildId, recur) VALUES (?, ?, 0, 'backlog', ?, ?, NULL, NULL, ?, NULL, '')"));
            // To-dos 7, 207, 407 and so on go to project 8. Because 200 is a multiple of 10, the
            // tenth without a project always hits the same ids: projects 1, 11, 21 up to 191 get
            // no open to-dos, and the other 180 get 500 each.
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

// Set by main before the benchmarks run, and points to a local there.
ProjectsScreen *g_screen = nullptr;

void BM_ProjectsReload(benchmark::State &state)
{
    // One write to a project; the section hears of it through AppDb.changed.
    Project p = g_screen->snapshot().projects.first();
    // The harness reads its clocks after the write has returned, so the time covers the notice,
    // the load and the repaint, but not the save.
    bench::measureReloads(
        state, g_screen, &ProjectsScreen::snapshotApplied,
        [&](int i) {
            // Changes with each pass, so no save repeats the stored tagline. Only one project row
            // changes, while the to-dos stay as seeded.
            p.tagline = QStringLiteral("Described %1 times").arg(i);
            blockOn(ops::saveProject(AppDb::instance(), p));
        },
        bench::Timed::wall, [] { g_screen->repaint(); }); // the repaint that shows it
    state.counters["projects"] = double(g_screen->snapshot().projects.size());
    // Adds up the counts of the last applied load. The seed gives 90,000 to-dos a project and
    // 10,000 none, which is the scale to compare it with.
    double open = 0;
    for (int n : g_screen->snapshot().openCounts)
        open += n;
    state.counters["open_todos"] = open;
}

// The grouped count uses the text from ops::detail and follows changes made there; the other two
// statements are literals to be kept in step by hand. None takes parameters, hence the empty
// lists.
void BM_RawSqlOfTheReload(benchmark::State &state)
{
    bench::plainSqlReads(state, {
                                    {"SELECT * FROM projects ORDER BY sortOrder, name", {}},
                                    {"SELECT * FROM tags WHERE kind = 'project_category' ORDER BY sortOrder, label "
                                     "COLLATE NOCASE",
                                     {}},
                                    {ops::detail::openTodoCountsQuery().toStdString(), {}},
                                });
}

// measureReloads reports its own times, so this needs manual time, while the baseline is timed by
// the library's wall clock.
BENCHMARK(BM_ProjectsReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_RawSqlOfTheReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

class SideBySide : public bench::ReloadReporter {
public:
    // The last argument is a name prefix that picks the run for the RELOAD line. It needs no
    // trailing slash here because the only other benchmark starts with "BM_Raw"; a new one
    // starting with the same prefix would be picked up too.
    SideBySide()
        : ReloadReporter("projects",
                         std::to_string(kProjects) + " projects, " + std::to_string(kTodos) + " open to-dos",
                         "BM_ProjectsReload")
    {
    }

protected:
    // The wall time is looked up by benchmark name and the interface thread's time comes from the
    // counter the base class kept, so both names must match the registered functions.
    void summary() override
    {
        const double wall = timeOf("BM_ProjectsReload"), raw = timeOf("BM_RawSqlOfTheReload");
        std::printf("projects reload after one write (%d projects, %d open to-dos): write to repainted grid %.2f ms "
                    "(goal < 50 ms), UI thread %.2f ms; raw SQLite of the same reads %.2f ms\n",
                    kProjects, kTodos, wall, uiCpu(), raw);
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    installVexoTheme();
    fill();
    // Created after the process object and therefore destroyed before the application it depends
    // on.
    ProjectsScreen screen;
    g_screen = &screen;
    // The benchmark takes the first project from the snapshot, so a load has to be applied before
    // it runs.
    bench::showLoaded(screen, &ProjectsScreen::snapshotApplied, {1500, 1000});
    SideBySide reporter;
    // Sends ten notices of an unrelated setting and counts the loads they start; done ahead of the
    // benchmarks, whose own writes start loads.
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
