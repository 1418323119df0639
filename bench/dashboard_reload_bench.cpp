// The dashboard's reload after one write, with 100k to-dos, 100k notes and 100k finance entries
// in the database: the UI thread's CPU time and the wall time from the end of a to-do save until
// the new pass is on screen (the reads themselves run on the store's worker), beside the plain SQL
// time of a whole pass stepped through the raw SQLite C API in this process. A save to a table no
// block reads must start no load at all.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/collection_ops.h"
#include "core/ops/todo_ops.h"
#include "reload_harness.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/kit/live_reload.h"
#include "ui/kit/screen_binding.h"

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

// Used for each of the three tables. The scale text given to SideBySide spells the number out and
// has to be changed with it.
constexpr int kRows = 100000;

void fill()
{
    // One transaction covers all three tables, so SQLite does not commit for each insert. The
    // inner braces end each statement's lifetime before the commit.
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        // Rows start 400 days back and their step decides how far they reach: completions 340 s
        // apart end after about 393 days and finance entries 345 s apart after about 399, both
        // still in the past, while due dates 600 s apart run some 294 days into the future.
        const QDateTime base = QDateTime::currentDateTime().addDays(-400);
        {
            Stmt st =
                sql.prepare(QStringLiteral("INSERT INTO todos (title, projectId, onDashboard, boardCol, priority, "
                                           "sortOrder, dueAt, completedAt, createdAt, "
                                           "buildId, recur) VALUES (?, ?, ?, 'backlog', ?, ?, ?, ?, ?, NULL, '')"));
            for (int i = 0; i < kRows; ++i) {
                // Remainders 0 to 6 have no project. Completions fall on remainder 3, so 60,000
                // seeded rows are open and without a project, the ones the open to-do COUNT in
                // passQueries() matches.
                const bool general = i % 10 < 7;
                st.bind(1, QStringLiteral("To-do number %1 with a title of ordinary length").arg(i));
                st.bind(2, general ? QVariant() : QVariant(qint64(1 + i % 50)));
                st.bind(3, 0);
                st.bind(4, i % 4);
                // 7919 shares no factor with 100,000, so each position from 0 to 99,999 comes up
                // once, in scattered order: 0, 7919, 15838, and 2947 for i = 13. The product is
                // formed in int before the cast; at this row count it peaks at 791,892,081, within
                // range.
                st.bind(5, qint64((i * 7919) % kRows));
                st.bind(6, i % 3 == 0 ? QVariant() : QVariant(localIso(base.addSecs(qint64(i) * 600))));
                st.bind(7, i % 10 == 3 ? QVariant(localIso(base.addSecs(qint64(i) * 340))) : QVariant());
                st.bind(8, localIso(base.addSecs(qint64(i) * 60)));
                st.run();
                // SQLite refuses new bindings on a stepped statement until it is reset. A reset
                // keeps the old values, so each round binds every parameter again, nulls included.
                sqlite3_reset(st.handle());
            }
        }
        {
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO notes (text, projectId, pinned, images, folder, updatedAt) VALUES (?, ?, ?, '[]', ?, ?)"));
            for (int i = 0; i < kRows; ++i) {
                st.bind(1,
                        QStringLiteral("Note %1\nA body of a few words that goes on for a line or two, like notes do.")
                            .arg(i));
                st.bind(2, i % 10 == 0 ? QVariant(qint64(1 + i % 50)) : QVariant());
                st.bind(3, i % 500 == 0 ? 1 : 0);
                st.bind(4, i % 7 == 0 ? QStringLiteral("Folder %1").arg(i % 5) : QString());
                st.bind(5, localIso(base.addSecs(qint64(i) * 300)));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        {
            Stmt st =
                sql.prepare(QStringLiteral("INSERT INTO fin_entries (title, kind, amount, date) VALUES (?, ?, ?, ?)"));
            for (int i = 0; i < kRows; ++i) {
                st.bind(1, QStringLiteral("Entry %1").arg(i));
                st.bind(2, i % 3 == 0 ? QStringLiteral("Income") : QStringLiteral("Expense"));
                st.bind(3, 10.0 + i % 300);
                st.bind(4, localIso(base.addSecs(qint64(i) * 345)));
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        tx.commit();
    });
}

DashboardScreen *g_screen = nullptr;

void waitApplied(int before) { bench::waitApplied(g_screen, &DashboardScreen::snapshotApplied, before); }

// Every load any view of the screen started (the pass and the blocks that load their own data).
int loadsOfScreen()
{
    int n = 0;
    // findChildren searches the whole object tree below the screen, so reloads owned by nested
    // blocks count too. The sum is a running total; callers compare two readings.
    for (const LiveReload *r : g_screen->findChildren<LiveReload *>())
        n += r->loads();
    return n;
}

void BM_DashboardReload(benchmark::State &state)
{
    Todo todo;
    todo.title = QStringLiteral("A to-do the benchmark renames");
    todo.id = blockOn(ops::saveTodo(AppDb::instance(), todo));
    // Lets the reload caused by this first save reach the screen before timing starts, so that it
    // is not taken for the first round's.
    waitApplied(g_screen->applied());
    // One write; the dashboard hears of it through AppDb.changed.
    bench::measureReloads(
        state, g_screen, &DashboardScreen::snapshotApplied,
        [&](int i) {
            todo.title = QStringLiteral("A to-do the benchmark renames, %1 times").arg(i);
            todo.id = blockOn(ops::saveTodo(AppDb::instance(), todo));
        },
        bench::Timed::uiThread);
    state.counters["todos"] = double(g_screen->snapshot()->openTodos);
    state.counters["notes"] = double(g_screen->snapshot()->notes.size());
}

// A write to a table no block reads: nothing may load.
void BM_WriteNoBlockReads(benchmark::State &state)
{
    InventoryItem item;
    item.name = QStringLiteral("Spare charger");
    const int loads0 = loadsOfScreen();
    int i = 0;
    for (auto _ : state) {
        item.price = ++i;
        item.id = blockOn(ops::saveInventoryItem(AppDb::instance(), item));
        // The event loop has to turn before the counter is read, or a load about to start could go
        // unseen; the second turn gives work queued during the first a chance to run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.counters["loads"] = double(loadsOfScreen() - loads0);
}

// The reads of one pass, as plain SQL.
std::vector<bench::PlainRead> passQueries()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    // dayOfWeek() is 1 on Monday, so a Monday goes back 0 days and a Thursday (4) goes back 3, to
    // Monday's midnight.
    const std::string week = localIso(QDateTime(d.addDays(-(d.dayOfWeek() - 1)), QTime(0, 0))).toStdString();
    const std::string month = localIso(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0))).toStdString();
    const std::string nextMonth =
        localIso(QDateTime(QDate(d.year(), d.month(), 1).addMonths(1), QTime(0, 0))).toStdString();
    const std::string year = localIso(QDateTime(QDate(d.year(), 1, 1), QTime(0, 0))).toStdString();
    const std::string nowIso = localIso(now).toStdString();
    const std::string in14 = localIso(now.addDays(14)).toStdString();
    const std::string tomorrow = localIso(QDateTime(d.addDays(1), QTime(0, 0))).toStdString();
    const QString open = ops::detail::openTodosQuery(false, QStringLiteral("manual"));
    // Narrows the open to-dos query by slipping a condition in before its sort. This needs a WHERE
    // clause already there and exactly one " ORDER BY " in the text: with none, nothing is
    // inserted and the bound value has no placeholder.
    QString due = open;
    due.replace(QStringLiteral(" ORDER BY "), QStringLiteral(" AND dueAt IS NOT NULL AND dueAt < ? ORDER BY "));
    // Values bind to the question marks in the order given. The events queries take the end of a
    // window, then its start, and an event without an end counts as ending when it starts; with
    // both set to now, only events in progress match.
    return {
        {(open + QStringLiteral(" LIMIT 100")).toStdString(), {}},
        {"SELECT COUNT(*) FROM todos WHERE completedAt IS NULL AND (projectId IS NULL OR onDashboard = 1)", {}},
        {(due + QStringLiteral(" LIMIT 5")).toStdString(), {tomorrow}},
        {"SELECT id, text, projectId, pinned, folder, images, updatedAt FROM notes WHERE projectId IS NULL ORDER BY "
         "pinned DESC, updatedAt DESC",
         {}},
        {"SELECT * FROM reminders WHERE done = 0 AND projectId IS NULL ORDER BY remindAt", {}},
        {"SELECT COUNT(*) FROM todos WHERE completedAt >= ?", {week}},
        {"SELECT COUNT(*) FROM todos WHERE completedAt >= ?", {month}},
        {"SELECT COUNT(*) FROM todos WHERE completedAt >= ?", {year}},
        {"SELECT completedAt FROM todos WHERE completedAt IS NOT NULL", {}},
        {"SELECT * FROM todos WHERE completedAt IS NOT NULL ORDER BY completedAt DESC LIMIT 8", {}},
        {"SELECT * FROM projects ORDER BY sortOrder, name", {}},
        {"SELECT value FROM settings WHERE key = 'user_name'", {}},
        {"SELECT * FROM journal ORDER BY day DESC LIMIT 60", {}},
        {"SELECT * FROM goals ORDER BY sortOrder, id", {}},
        {"SELECT * FROM goal_milestones ORDER BY goalId, sortOrder, id", {}},
        {"SELECT * FROM focus_sessions WHERE startedAt >= ? ORDER BY startedAt DESC", {week}},
        {"SELECT * FROM books ORDER BY title", {}},
        {"SELECT * FROM launchers ORDER BY name", {}},
        {"SELECT value FROM settings WHERE key = 'dash_game_picks'", {}},
        {"SELECT kind, TOTAL(amount) FROM fin_entries WHERE date >= ? AND date < ? GROUP BY kind", {month, nextMonth}},
        {"SELECT * FROM subscriptions", {}},
        {"SELECT * FROM events WHERE startAt < ? AND COALESCE(endAt, startAt) >= ? ORDER BY startAt", {in14, nowIso}},
        {"SELECT * FROM events WHERE startAt < ? AND COALESCE(endAt, startAt) >= ? ORDER BY startAt", {nowIso, nowIso}},
        {"SELECT * FROM habits ORDER BY id", {}},
        {"SELECT day FROM workout_days", {}},
    };
}

void BM_PlainSqlOfThePass(benchmark::State &state) { bench::plainSqlReads(state, passQueries()); }

// Manual time is what the body hands over, here UI-thread CPU time; real time is wall time.
// summary() looks results up by these function names.
BENCHMARK(BM_DashboardReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_WriteNoBlockReads)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainSqlOfThePass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide()
        : ReloadReporter("dashboard", "100000 to-dos, 100000 notes, 100000 finance entries", "BM_DashboardReload")
    {
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The base class must see the runs too, since timeOf() and wall() come from it. The idle
        // benchmark is recognised by its "loads" counter, not its name.
        ReloadReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.counters.count("loads"))
                m_idleLoads = r.counters.at("loads");
    }

protected:
    void summary() override
    {
        const double ui = timeOf("BM_DashboardReload"), raw = timeOf("BM_PlainSqlOfThePass");
        std::printf("dashboard reload after one to-do save: UI thread %.2f ms (goal <= 16 ms), wall %.1f ms "
                    "(goal <= 100 ms); plain SQL of a whole pass %.1f ms; loads after writes no block reads: "
                    "%.0f (goal 0)\n",
                    ui, wall(), raw, m_idleLoads);
    }

private:
    // Stays at -1 when no run carried the counter, so a benchmark left out by a filter cannot be
    // mistaken for the goal of 0.
    double m_idleLoads = -1;
};

} // namespace

int main(int argc, char **argv)
{
    // Comes before any date is computed, as the seeded rows and the query bounds both use local
    // time.
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    // Seeded before the screen exists, so its first load already reads the full tables. The screen
    // is declared after process and so is destroyed before it.
    fill();
    DashboardScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &DashboardScreen::snapshotApplied, {1500, 1000});
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
