// The calendar section's reload after one write, with 20,000 cached feed occurrences, 5,000 events
// and 100,000 habit days in the database: the UI thread's CPU time from the end of the write until
// the new state is on screen (reads, merging and indexing run off that thread), and one repaint of
// the month grid; beside the plain SQL time of the same reads stepped through the raw SQLite C API
// in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/event_ops.h"
#include "core/settings/events_settings.h"
#include "core/settings/setting_store.h"
#include "reload_harness.h"
#include "services/gcal_service.h"
#include "ui/events/events_grid.h"
#include "ui/events/events_screen.h"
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

constexpr int kFeed = 20000;
constexpr int kEvents = 5000;
constexpr int kHabitDays = 100000;

using bench::threadCpuMs;

void fill()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The first of last month: a run in mid-March seeds the feed from 1 February, the same start
    // the events query in loadQueries() uses.
    const QDateTime base(QDate(now.date().year(), now.date().month(), 1).addMonths(-1), QTime(0, 0));
    // 20,000 occurrences over the 15 months a sync caches, with about forty in a day.
    QList<EventItem> feed;
    feed.reserve(kFeed);
    for (int i = 0; i < kFeed; ++i) {
        EventItem e;
        e.title = QStringLiteral("Feed meeting %1 with a few words").arg(i % 400);
        // 1980 s is 33 minutes, so the 20,000 starts span about 458 days; at half an hour each,
        // neighbours do not overlap.
        e.startAt = base.addSecs(qint64(i) * 1980);
        e.endAt = e.startAt.addSecs(1800);
        e.allDay = i % 37 == 0;
        e.location = i % 5 == 0 ? QStringLiteral("Room %1").arg(i % 12) : QString();
        // 3,000 uids are shared by 20,000 occurrences, six or seven to each, as with a repeating
        // meeting: i = 10, 3010 and 6010 are all uid-10@feed.
        e.externalId = QStringLiteral("uid-%1@feed").arg(i % 3000);
        feed << e;
    }
    const GCalCalendar cal = blockOn(GCalService::addCalendar(QStringLiteral("Work"), QStringLiteral("https://x/")));
    // The feed goes into the settings cache directly, under the id addCalendar returned, so the
    // calendar has to be added first.
    blockOn(settings::set(kGCalCache, encodeGCalCache({{cal.id, gcalEntryText(feed)}})));
    AppDb::instance().runBlocking([base](Sql &sql) {
        Transaction tx(sql);
        {
            // 5,000 events over two years around now; every tenth an overlay row of a feed event.
            Stmt st = sql.prepare(QStringLiteral(
                "INSERT INTO events (title, tag, startAt, endAt, allDay, booked, location, notes, tickets, createdAt, "
                "linkedUid) VALUES (?, ?, ?, ?, 0, ?, '', '', '[]', ?, ?)"));
            const QDateTime from = base.addMonths(-11);
            for (int i = 0; i < kEvents; ++i) {
                // One event every 3.5 hours; 5,000 of them take about 729 days, counted from
                // eleven months before base.
                const QDateTime start = from.addSecs(qint64(i) * 12600);
                st.bind(1, QStringLiteral("Event %1").arg(i));
                st.bind(2, i % 4 == 0 ? QStringLiteral("flight") : QStringLiteral("general"));
                st.bind(3, localIso(start));
                st.bind(4, i % 3 == 0 ? QVariant(localIso(start.addSecs(7200))) : QVariant());
                st.bind(5, i % 2);
                st.bind(6, localIso(start));
                // Takes the uid from the same range as the feed, so each link has a feed event to
                // point to: i = 3010 links to uid-10@feed.
                st.bind(7, i % 10 == 0 ? QStringLiteral("uid-%1@feed").arg(i % 3000) : QString());
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        {
            Stmt st = sql.prepare(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (?, ?)"));
            const QDate first = QDate::currentDate().addDays(-999);
            for (int i = 0; i < kHabitDays; ++i) {
                // Division picks the habit and the remainder picks the day, so no pair repeats: i
                // = 2345 is habit 3, 345 days after the first day, and remainder 999 is today. The
                // 100 habits inserted below match the ids 1 to 100 this yields.
                st.bind(1, qint64(1 + i / 1000));
                st.bind(2, dayKey(first.addDays(i % 1000)));
                st.run();
                sqlite3_reset(st.handle());
            }
            for (int h = 1; h <= 100; ++h)
                sql.exec(QStringLiteral("INSERT INTO habits (id, name, createdAt) VALUES (?, ?, ?)"),
                         {h, QStringLiteral("Habit %1").arg(h), nowIso()});
        }
        tx.commit();
    });
}

EventsScreen *g_screen = nullptr;

void waitApplied(int before) { bench::waitApplied(g_screen, &EventsScreen::snapshotApplied, before); }

void BM_EventsReload(benchmark::State &state)
{
    bench::measureReloads(
        state, g_screen, &EventsScreen::snapshotApplied,
        [](int i) {
            // Every round saves a whole event under id 1, dated now so that it falls in the months
            // the calendar loads, with a title that changes each time.
            EventItem e;
            e.id = 1;
            e.title = QStringLiteral("Event the benchmark renames, %1 times").arg(i);
            e.startAt = QDateTime::currentDateTime();
            e.endAt = e.startAt.addSecs(3600);
            blockOn(ops::saveEvent(AppDb::instance(), e));
        },
        bench::Timed::uiThread);
    state.counters["feed"] = double(g_screen->state().snap->gcal.size());
    state.counters["events"] = double(g_screen->state().snap->events.size());
}

void BM_GridRepaint(benchmark::State &state)
{
    EventsGrid *grid = g_screen->grid();
    for (auto _ : state) {
        const double cpu0 = threadCpuMs();
        // repaint() paints before it returns, where update() would only queue the work, so the CPU
        // time read next covers the painting. The grid has to be visible, or nothing is painted.
        grid->repaint();
        state.SetIterationTime((threadCpuMs() - cpu0) / 1e3);
    }
}

std::vector<bench::PlainRead> loadQueries()
{
    const QDate d = QDate::currentDate();
    const QDate first(d.year(), d.month(), 1);
    // The window is last month, this month and next month: in March, from 1 February up to but not
    // including 1 May.
    const std::string from = localIso(QDateTime(first.addMonths(-1), QTime(0, 0))).toStdString();
    const std::string to = localIso(QDateTime(first.addMonths(2), QTime(0, 0))).toStdString();
    // The events query takes the end of the window first, then its start. With a window from 1
    // February, an event running from 23:00 on 31 January to 01:00 the next day still matches, as
    // its end is compared; one without an end is judged by its start.
    return {
        {"SELECT id, title, tag, startAt, endAt, allDay, booked, location, notes, tickets, createdAt, linkedUid FROM "
         "events WHERE startAt < ? AND COALESCE(endAt, startAt) >= ? ORDER BY startAt",
         {to, from}},
        {"SELECT value FROM settings WHERE key = 'gcal_calendars'", {}},
        {"SELECT value FROM settings WHERE key = 'gcal_cache'", {}},
        {"SELECT title, dueAt FROM todos WHERE completedAt IS NULL AND dueAt IS NOT NULL", {}},
        {"SELECT * FROM reminders WHERE projectId IS NULL ORDER BY remindAt", {}},
        {"SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE", {}},
        {"SELECT version, buildNumber, releasedAt FROM builds WHERE released = 1 AND releasedAt IS NOT NULL", {}},
        {"SELECT day FROM workout_log", {}},
        {"SELECT habitId, day FROM habit_log", {}},
        {"SELECT * FROM habits ORDER BY id", {}},
        {"SELECT * FROM journal ORDER BY day DESC", {}},
    };
}

void BM_PlainSqlOfTheLoad(benchmark::State &state) { bench::plainSqlReads(state, loadQueries()); }

// The first two report the CPU time their bodies hand over, the third wall time. summary() finds
// all three by function name.
BENCHMARK(BM_EventsReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_PlainSqlOfTheLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::ReloadReporter {
public:
    // The scale text repeats kFeed, kEvents and kHabitDays as plain numbers and has to follow
    // them.
    SideBySide() : ReloadReporter("calendar", "20000 feed events, 5000 events, 100000 habit days", "BM_EventsReload") {}

protected:
    void summary() override
    {
        const double ui = timeOf("BM_EventsReload"), paint = timeOf("BM_GridRepaint"),
                     raw = timeOf("BM_PlainSqlOfTheLoad");
        std::printf("calendar reload after one write: UI thread %.2f ms (goal < 100 ms), wall %.1f ms; "
                    "grid repaint %.2f ms (goal < 16 ms); plain SQL of the same reads %.1f ms\n",
                    ui, wall(), paint, raw);
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    // Runs after the time zone is pinned, since the seeded dates are local, and before the screen
    // is built, so that its first load finds the rows.
    fill();
    EventsScreen screen;
    g_screen = &screen;
    bench::showLoaded(screen, &EventsScreen::snapshotApplied, {1500, 1000});
    // Must come before the benchmarks, since BM_GridRepaint needs the month grid on screen.
    screen.setView(EventsView::calendar);
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
