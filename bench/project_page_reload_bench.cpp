// The project page's reload after one write, for a project with 10k open to-dos, 30 done, 50
// builds, 500 notes and 100 reminders: the time from the end of the write until the page is
// repainted with the new load (goal < 100 ms of UI-thread time), beside the raw SQLite time of
// the page's six reads stepped through the C API.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "reload_harness.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_detail.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace vexo;

namespace {

// Sizes of the seed. kDone equals the LIMIT 30 of the baseline's read of finished to-dos, so that
// read returns all of them; a larger kDone would leave rows out.
constexpr int kOpen = 10000, kDone = 30, kBuilds = 50, kNotes = 500, kReminders = 100;

// Saves the project through the app's own operation first, because each row inserted afterwards
// carries its id. The returned copy holds that id, which the page and the baseline both need.
Project fill()
{
    Project p;
    p.name = QStringLiteral("Benchmark project");
    p.id = blockOn(ops::saveProject(AppDb::instance(), p));
    const qint64 id = *p.id;
    AppDb::instance().runBlocking([id](Sql &sql) {
        // One transaction covers all 10,680 rows, so SQLite commits once instead of once per
        // insert.
        Transaction tx(sql);
        // Far enough back that the seeded builds, to-dos and notes lie in the past: the last build
        // falls on day 49 after it, the last to-do just under 7 days after it.
        const QDateTime base = QDateTime::currentDateTime().addDays(-100);
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO builds (projectId, version, buildNumber, platform, changelog, released, releasedAt, "
                "createdAt) VALUES (?, ?, ?, 'Android \u00B7 iOS', ?, ?, ?, ?)"));
            for (int i = 0; i < kBuilds; ++i) {
                st.bind(1, id);
                st.bind(2, QStringLiteral("1.%1.0").arg(i));
                st.bind(3, qint64(i + 1));
                st.bind(4, QStringLiteral("Fixed one thing\nAdded another\nPolished a third"));
                // Builds 0, 5, 10 and so on up to 45 are unreleased and get a NULL releasedAt, so
                // 10 of the 50 lack a release date.
                st.bind(5, qint64(i % 5 != 0));
                st.bind(6, i % 5 != 0 ? QVariant(localIso(base.addDays(i))) : QVariant());
                st.bind(7, localIso(base.addDays(i)));
                st.run();
                // SQLite refuses new bindings on a stepped statement until it is reset. A reset
                // keeps the old bindings, so each pass binds every parameter again.
                sqlite3_reset(st.handle());
            }
        }
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO todos (title, projectId, onDashboard, boardCol, priority, sortOrder, dueAt, "
                "completedAt, createdAt, buildId, recur) VALUES (?, ?, 0, ?, ?, ?, NULL, ?, ?, NULL, '')"));
            // Indexes 0 to 9999 become the open to-dos and 10000 to 10029 the finished ones; only
            // completedAt decides which.
            for (int i = 0; i < kOpen + kDone; ++i) {
                st.bind(1, QStringLiteral("To-do number %1 with a title of ordinary length").arg(i));
                st.bind(2, id);
                // Multiples of 3 go to "progress": 3,334 of the open to-dos, with the other 6,666
                // in "backlog". The board therefore has cards in both columns.
                st.bind(3, QString::fromLatin1(i % 3 ? "backlog" : "progress"));
                st.bind(4, i % 4);
                st.bind(5, qint64(i));
                st.bind(6, i >= kOpen ? QVariant(localIso(base.addSecs(i))) : QVariant());
                st.bind(7, localIso(base.addSecs(qint64(i) * 60)));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        {
            Stmt st = sql.prepare(QStringLiteral("INSERT INTO notes (text, projectId, pinned, folder, images, "
                                                 "updatedAt) VALUES (?, ?, ?, '', '[]', ?)"));
            for (int i = 0; i < kNotes; ++i) {
                st.bind(1, QStringLiteral("Note %1\nA body of a couple of sentences that wraps onto a second line "
                                          "of the card in the notes panel.")
                               .arg(i));
                st.bind(2, id);
                // Pins notes 0, 50, 100 and so on, 10 of the 500, so the sort by pinned has two
                // groups to order.
                st.bind(3, qint64(i % 50 == 0));
                st.bind(4, localIso(base.addSecs(qint64(i) * 600)));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        {
            Stmt st = sql.prepare(QStringLiteral("INSERT INTO reminders (title, projectId, remindAt, done, createdAt) "
                                                 "VALUES (?, ?, ?, 0, ?)"));
            for (int i = 0; i < kReminders; ++i) {
                st.bind(1, QStringLiteral("Reminder %1").arg(i));
                st.bind(2, id);
                // Due 1 to 100 days from now, so none falls due while the benchmark runs.
                st.bind(3, localIso(QDateTime::currentDateTime().addDays(i + 1)));
                st.bind(4, localIso(base));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        tx.commit();
    });
    return p;
}

// Benchmark functions receive only the state, so the page reaches them through this pointer. It
// refers to a local of main, set before the benchmarks run.
ProjectDetail *g_page = nullptr;

void waitApplied(int before) { bench::waitApplied(g_page, &ProjectDetail::snapshotApplied, before); }

// Measures one reload per iteration on the page that main has already loaded. The snapshot must
// hold at least one open to-do, since first() may not be called on an empty list.
void BM_ProjectPageReload(benchmark::State &state)
{
    Todo t = g_page->snapshot().openTodos.first();
    // One write to a to-do of the project; the page hears of it through AppDb.changed.
    bench::measureReloads(
        state, g_page, &ProjectDetail::snapshotApplied,
        [&](int i) {
            // A new title on each pass makes each save a real change. The to-do is a copy kept
            // outside the loop, so it outlasts the snapshots that the reloads replace.
            t.title = QStringLiteral("Renamed %1").arg(i);
            // blockOn returns once the save is finished, and the harness starts its clocks after
            // that, so the cost of the write stays out of the figure.
            t.id = blockOn(ops::saveTodo(AppDb::instance(), t));
        },
        bench::Timed::wall, [] { g_page->repaint(); }); // the repaint that shows it
    state.counters["open_todos"] = double(g_page->snapshot().openTodos.size());
}

// The same with the to-dos shown as the board (cards painted in list views).
void BM_ProjectPageReloadBoard(benchmark::State &state)
{
    // Switching the view happens before measuring, and the wait below asks for one more applied
    // load, so the first iteration does not pay for the switch.
    blockOn(g_page->setKanban(true));
    waitApplied(g_page->applied());
    BM_ProjectPageReload(state);
    // Only the board's run carries this counter; SideBySide::ReportRuns tells the two reload runs
    // apart by it.
    state.counters["board_ui_cpu_ms"] = state.counters["ui_cpu_ms"];
    // Puts the list back, so that a list run coming after this one measures the list.
    blockOn(g_page->setKanban(false));
}

// The open to-dos use the query text that ops::detail supplies, so that read follows changes
// there; the other five are written out and must be kept in step by hand. plainSqlReads passes
// over a statement that does not prepare, so a schema change has to be carried over here too.
// fill() adds no project_files rows.
void BM_RawSqlOfTheSixReads(benchmark::State &state)
{
    const std::vector<std::string> project{std::to_string(*g_page->project().id)};
    bench::plainSqlReads(
        state,
        {
            {ops::detail::openTodosQuery(true, QStringLiteral("manual")).toStdString(), project},
            {"SELECT * FROM todos WHERE projectId = ?1 AND completedAt IS NOT NULL ORDER BY completedAt DESC LIMIT 30",
             project},
            {"SELECT * FROM notes WHERE projectId = ?1 ORDER BY pinned DESC, updatedAt DESC", project},
            {"SELECT * FROM reminders WHERE done = 0 AND projectId = ?1 ORDER BY remindAt", project},
            {"SELECT * FROM builds WHERE projectId = ?1 ORDER BY released, releasedAt DESC, createdAt DESC", project},
            {"SELECT id, projectId, name, path, addedAt FROM project_files WHERE projectId = ?1 ORDER BY name ASC",
             project},
        });
}

BENCHMARK(BM_RawSqlOfTheSixReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
// Manual time is required because measureReloads sets each iteration's time itself. The summary
// looks the results up by function name, so a rename must be repeated there.
BENCHMARK(BM_ProjectPageReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_ProjectPageReloadBoard)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

class SideBySide : public bench::ReloadReporter {
public:
    // The trailing slash in the last argument matters: run names continue as "/iterations:20", so
    // the prefix matches the list's run but not BM_ProjectPageReloadBoard, which is reported later
    // and would otherwise replace its figures.
    SideBySide()
        : ReloadReporter("project-page",
                         std::to_string(kOpen) + " open to-dos, " + std::to_string(kDone) + " done, " +
                             std::to_string(kBuilds) + " builds, " + std::to_string(kNotes) + " notes",
                         "BM_ProjectPageReload/")
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ReloadReporter::ReportRuns(runs);
        // The board's run carries both counters, so its own must be tested first; otherwise its
        // time would land in m_cpu. The raw run has neither and changes nothing.
        for (const Run &r : runs)
            if (r.counters.count("board_ui_cpu_ms"))
                m_boardCpu = r.counters.at("board_ui_cpu_ms");
            else if (r.counters.count("ui_cpu_ms"))
                m_cpu = r.counters.at("ui_cpu_ms");
    }

protected:
    void summary() override
    {
        const double wall = timeOf("BM_ProjectPageReload"), raw = timeOf("BM_RawSqlOfTheSixReads"),
                     board = timeOf("BM_ProjectPageReloadBoard");
        std::printf("project page reload after one write (%d open to-dos, %d done, %d builds, %d notes, %d "
                    "reminders): write to repainted page %.2f ms, UI thread %.2f ms (goal < 100 ms); raw SQLite of "
                    "the six reads %.2f ms; with the board instead of the list %.2f ms, UI thread %.2f ms\n",
                    kOpen, kDone, kBuilds, kNotes, kReminders, wall, m_cpu, raw, board, m_boardCpu);
    }

private:
    // Both stay 0 when a filter on the command line leaves the matching benchmark out.
    double m_cpu = 0;
    double m_boardCpu = 0;
};

} // namespace

// The time zone is pinned before fill() writes local times, and the process object sets up the
// application and the fresh store before the theme, the seed and the page use them.
int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    installVexoTheme();
    const Project p = fill();
    // Declared after the process object, so it is destroyed first; a widget must not outlive its
    // QApplication.
    ProjectDetail page;
    g_page = &page;
    page.setProject(p);
    // Waits for the first load, without which the benchmarks would find an empty snapshot.
    bench::showLoaded(page, &ProjectDetail::snapshotApplied, {1400, 1000});
    SideBySide reporter;
    // Counted before the benchmarks start, so none of their writes can add to the number of loads.
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*page.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
