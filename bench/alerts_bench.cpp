// The alert list with 100k reminders, 100k subscriptions, 100k events and 100k media rows, every
// kind of alert switched on: AlertsService::computeAt against one plain scan of the same 400k
// rows through the raw SQLite C API in this process, and against the rules applied to the full
// record lists (what the list would cost without the narrower queries).
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/collection_ops.h"
#include "core/ops/event_ops.h"
#include "core/ops/finance_ops.h"
#include "core/ops/reminder_ops.h"
#include "services/alerts_service.h"
#include "summary_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

using namespace vexo;

namespace {

// Fills a scratch store with kRows rows in each of four tables, then times three ways of going
// through them: the alert service's own computation, the same rules applied to full record lists,
// and a bare column-by-column read with the SQLite C API. The benchmarks share the store, which
// main fills before running them, and the alert switches in its settings table, which the alert
// benchmarks write ahead of their timed loops. The reporter then puts the times side by side on
// one line.
constexpr int kRows = 100000;
// The rows are laid out around this fixed moment and the alert code is given the same one, so the
// number of alerts does not depend on the day of the run.
const QDateTime kNow(QDate(2026, 6, 9), QTime(10, 0));

void fill()
{
    // All 400,000 inserts share one transaction and four statements prepared once, so filling pays
    // for neither a commit nor a parse per row. The dates are scattered by multiplying and taking
    // a remainder, which gives the same data in every run.
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        Stmt rem = sql.prepare(QStringLiteral(
            "INSERT INTO reminders (title, projectId, remindAt, done, createdAt) VALUES (?, ?, ?, ?, ?)"));
        Stmt sub =
            sql.prepare(QStringLiteral("INSERT INTO subscriptions (name, price, cycle, category, status, startDate, "
                                       "willNotRenew, endDate) VALUES (?, ?, ?, 'Software', ?, ?, ?, ?)"));
        Stmt ev = sql.prepare(QStringLiteral("INSERT INTO events (title, tag, startAt, endAt, booked, location, "
                                             "createdAt) VALUES (?, 'general', ?, ?, ?, 'Lisbon', ?)"));
        Stmt med = sql.prepare(QStringLiteral("INSERT INTO media (name, type, genre, status, currentSeason, "
                                              "totalSeasons, seasonLog) VALUES (?, ?, 'Drama', ?, ?, ?, ?)"));
        const QString created = localIso(kNow.addDays(-400));
        for (int i = 0; i < kRows; ++i) {
            // Reminders over two years around now; most general; the past ones done but a few.
            const QDateTime remindAt = kNow.addSecs((qint64(i) * 7919 % (730 * 24 * 60)) * 60 - 365LL * 86400);
            rem.bind(1, QStringLiteral("Reminder number %1 with a title").arg(i));
            // Indexes ending in 0 to 6 have no project; the rest get one from 1 to 40, so i = 47
            // goes to project 8.
            rem.bind(2, i % 10 < 7 ? QVariant() : QVariant(qint64(1 + i % 40)));
            rem.bind(3, localIso(remindAt));
            // Only a past reminder can be done, and every 200th index is left open: i = 400 falls
            // 511,600 minutes before now and stays overdue, while i = 200 falls 7,000 minutes
            // after it and is open anyway.
            rem.bind(4, remindAt < kNow && i % 200 != 0 ? 1 : 0);
            rem.bind(5, created);
            rem.run();
            // SQLite refuses new bindings on a statement that has been stepped and not reset. A
            // reset keeps the old values, so each round binds every parameter again, nulls
            // included.
            sqlite3_reset(rem.handle());

            // Subscriptions started over the last ten years, a third yearly; a long history, so most
            // are cancelled.
            const QDate start = kNow.date().addDays(-(qint64(i) * 104729 % 3650));
            sub.bind(1, QStringLiteral("Subscription %1").arg(i));
            sub.bind(2, 4.99 + i % 50);
            sub.bind(3, i % 3 == 0 ? QStringLiteral("Yearly") : QStringLiteral("Monthly"));
            sub.bind(4, i % 10 == 0   ? QStringLiteral("Active")
                        : i % 10 == 1 ? QStringLiteral("Paused")
                                      : QStringLiteral("Cancelled"));
            sub.bind(5, localIso(start.startOfDay()));
            // Multiples of 20 are also multiples of 10, so the subscriptions that will not renew
            // are all active ones, and half of those. Their end dates take just three values, as i
            // % 60 is then 0, 20 or 40: 30 days ago, 10 days ago or 10 days ahead.
            sub.bind(6, i % 20 == 0 ? 1 : 0);
            sub.bind(7, i % 20 == 0 ? QVariant(localIso(kNow.date().addDays(i % 60 - 30).startOfDay())) : QVariant());
            sub.run();
            sqlite3_reset(sub.handle());

            // Events over four years around now; half booked, a quarter spanning days.
            const QDateTime evStart = kNow.addSecs((qint64(i) * 15485863 % (1460 * 24 * 60)) * 60 - 730LL * 86400);
            ev.bind(1, QStringLiteral("Event %1").arg(i));
            ev.bind(2, localIso(evStart));
            // Every event with an end is unbooked, because a multiple of 4 is even and the next
            // line books odd indexes only.
            ev.bind(3, i % 4 == 0 ? QVariant(localIso(evStart.addDays(3))) : QVariant());
            ev.bind(4, i % 2);
            ev.bind(5, created);
            ev.run();
            sqlite3_reset(ev.handle());

            // Films and series with a season log; a few series are behind their last season.
            const bool series = i % 5 < 2;
            const int total = 1 + i % 6;
            med.bind(1, QStringLiteral("Title %1").arg(i));
            med.bind(2, series ? QStringLiteral("Series") : QStringLiteral("Movie"));
            med.bind(3, i % 3 == 0 ? QStringLiteral("Watching") : QStringLiteral("Completed"));
            // Every 50th index is a series that lags: total is odd there and the remainder comes
            // out below it. For i = 50 total is 3 and the current season 50 % 4 = 2; for i = 150
            // it is season 0 of 1. The other series stand at their last season.
            med.bind(4, series ? (i % 50 == 0 ? i % (total + 1) : total) : 0);
            med.bind(5, series ? total : 0);
            med.bind(6, series ? QStringLiteral("{\"1\":\"%1\"}").arg(created) : QStringLiteral("{}"));
            med.run();
            sqlite3_reset(med.handle());
        }
        tx.commit();
    });
}

// Arg 0: the switches as a new installation has them (yearly renewals only); 1: every kind on.
void useSwitches(const benchmark::State &state)
{
    const QString on = state.range(0) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    // The settings outlive a benchmark, so each one writes both values again, replacing the old
    // ones by key. The yearly switch is not written and stays as the store has it.
    AppDb::instance().runBlocking([on](Sql &sql) {
        sql.exec(QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES ('alert_subs_monthly', ?), "
                                "('alert_new_seasons', ?)"),
                 {on, on});
    });
}

const char *switchesOf(const benchmark::State &state) { return state.range(0) == 1 ? "all kinds" : "defaults"; }

void BM_AlertsCompute(benchmark::State &state)
{
    useSwitches(state);
    qsizetype n = 0;
    for (auto _ : state) {
        const QList<PortalAlert> list = blockOn(AlertsService::instance().computeAt(kNow));
        n = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    // Beside the same counter of the full-list benchmark, this shows whether both ways find the
    // same number of alerts.
    state.counters["alerts"] = double(n);
    state.SetLabel(switchesOf(state));
}

// The rules over the full lists of the record operations.
QCoro::Task<QList<PortalAlert>> fromFullLists(QDateTime now)
{
    AppDb &db = AppDb::instance();
    AlertsService &svc = AlertsService::instance();
    const bool seasons = co_await svc.newSeasonAlerts();
    const bool monthly = co_await svc.monthlySubAlerts();
    const bool yearly = co_await svc.yearlySubAlerts();
    QList<PortalAlert> out;
    for (const Reminder &r : co_await ops::reminders(db))
        if (auto a = AlertsService::reminderAlert(r, now))
            out << *a;
    // Subscriptions are read whatever the switches say; monthly and yearly go into the rule, which
    // decides row by row.
    for (const Subscription &s : co_await ops::subscriptions(db))
        if (auto d = AlertsService::renewalDays(s, now, monthly, yearly))
            out << AlertsService::renewalAlert(s, *d);
    // The one list here that is asked for by range: 14 days from now, not all 100k events.
    for (const EventItem &e : co_await ops::eventsInRange(db, now, now.addDays(14)))
        if (auto a = AlertsService::eventAlert(e, now))
            out << *a;
    // With the season switch off the media list is not fetched at all.
    if (seasons)
        for (const MediaItem &m : co_await ops::media(db))
            if (auto a = AlertsService::seasonAlert(m))
                out << *a;
    co_return out;
}

void BM_AlertsFromFullLists(benchmark::State &state)
{
    useSwitches(state);
    qsizetype n = 0;
    for (auto _ : state) {
        const QList<PortalAlert> list = blockOn(fromFullLists(kNow));
        n = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["alerts"] = double(n);
    state.SetLabel(switchesOf(state));
}

// One plain scan: every row and column of the four tables stepped through with the C API.
void BM_RawScan(benchmark::State &state)
{
    // A read-only connection of its own, opened before the loop so that opening is not in the
    // time. Preparing and finalizing each query are.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    size_t rows = 0;
    for (auto _ : state) {
        // Counted afresh each time round, so the counter gives the rows of one scan and not the
        // sum over the iterations.
        rows = 0;
        size_t bytes = 0;
        for (const char *table : {"reminders", "subscriptions", "events", "media"}) {
            const std::string query = std::string("SELECT * FROM ") + table;
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr);
            const int cols = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < cols; ++c) {
                    // Each value is fetched, not just stepped over: text is read and its length
                    // added, anything else is read as an integer, where SQLite gives 0 for null
                    // and cuts a real to its whole part. The sum has no meaning of its own; it
                    // keeps the reads from being optimized away.
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                        bytes += size_t(sqlite3_column_bytes(st, c));
                    } else {
                        bytes += size_t(sqlite3_column_int64(st, c) & 1);
                    }
                }
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_AlertsCompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RawScan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_AlertsFromFullLists)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class AlertsReporter : public bench::SummaryReporter {
protected:
    void summary() override
    {
        // Google Benchmark appends the minimum time and the clock setting to a name after its
        // argument, so these strings are only beginnings of names.
        const double defaults = timeOf("BM_AlertsCompute/0/");
        const double all = timeOf("BM_AlertsCompute/1/");
        const double raw = timeOf("BM_RawScan");
        const double full = timeOf("BM_AlertsFromFullLists/1/");
        // A filter on the command line can leave benchmarks out; without these two times there is
        // no ratio to give and nothing is printed.
        if (all > 0 && raw > 0)
            std::printf("alert list (goal < 50 ms): %.2f ms with every kind on, %.2f ms with the default switches; "
                        "one raw SQLite scan of the same 400k rows: %.2f ms (ratio %.2fx); "
                        "the rules over the full record lists: %.2f ms\n",
                        all, defaults, raw, all / raw, full);
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does at start-up
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must come before the store is reset and filled, so that the rows go into the scratch folder
    // and not into the user's own data.
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    benchmark::Initialize(&argc, argv);
    AlertsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The temporary folder is deleted when main returns, so the store is reset while its files are
    // still there.
    AppDb::resetForTests();
    return 0;
}
