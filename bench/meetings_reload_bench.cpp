// The meetings section's reload with 2,000 meetings of 60 KB transcripts each (one of them
// selected, so its transcript is read too): wall time from the start of the load until the
// screen has applied it, beside the plain SQL read of the same rows (every column) stepped
// through the raw SQLite C API in this process. Goal: at most 1.5x the plain read.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "reload_harness.h"
#include "ui/kit/screen_binding.h"
#include "ui/meetings/meetings_screen.h"
#include "ui/meetings/meetings_state.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace vexo;

namespace {

constexpr int kMeetings = 2000;
constexpr int kTranscriptBytes = 60 * 1024;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        const QDateTime base = QDateTime::currentDateTime().addDays(-800);
        QString words;
        while (words.size() < kTranscriptBytes)
            words += QStringLiteral("and then we talked about the budget and the launch date again. ");
        words.truncate(kTranscriptBytes);
        Stmt st = sql.prepare(QStringLiteral(
            "INSERT INTO meetings (title, projectId, startedAt, durationSec, audioPath, transcript, notes, attendees, "
            "createdAt) VALUES (?, NULL, ?, ?, ?, ?, '', '', ?)"));
        for (int i = 0; i < kMeetings; ++i) {
            const QString at = localIso(base.addSecs(qint64(i) * 3600 * 9));
            st.bind(1, i % 5 == 0 ? QString() : QStringLiteral("Meeting number %1 about the roadmap").arg(i));
            st.bind(2, at);
            st.bind(3, 60 + i % 3000);
            st.bind(4, QStringLiteral("meeting_%1.wav").arg(i));
            st.bind(5, QString::number(i) + QLatin1Char(' ') + words);
            st.bind(6, at);
            st.run();
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

MeetingsScreen *g_screen = nullptr;

void BM_MeetingsReload(benchmark::State &state)
{
    for (auto _ : state) {
        blockOn(g_screen->state()->load());
        QCoreApplication::processEvents(); // the repaint that shows it
    }
    state.counters["meetings"] = double(g_screen->state()->snapshot().meetings.size());
}

// A meeting renamed, until the section's next load is applied and painted.
void BM_MeetingsReloadAfterWrite(benchmark::State &state)
{
    ScreenBinding *binding = g_screen->binding();
    const qint64 id = *g_screen->state()->snapshot().meetings.value(5).meeting.id;
    bench::measureReloads(
        state, binding, &ScreenBinding::loadFinished,
        [&](int i) { blockOn(g_screen->state()->rename(id, QStringLiteral("Renamed %1 times").arg(i))); },
        bench::Timed::uiThread,
        [] {
            g_screen->repaint(); // the repaint that shows it
            QCoreApplication::processEvents();
        });
}

void BM_PlainSqlOfTheRows(benchmark::State &state)
{
    bench::plainSqlReads(state, {{"SELECT * FROM meetings ORDER BY startedAt DESC, id DESC", {}},
                                 {"SELECT * FROM projects ORDER BY sortOrder, name", {}}});
}

BENCHMARK(BM_MeetingsReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_MeetingsReloadAfterWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PlainSqlOfTheRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

class SideBySide : public bench::ReloadReporter {
public:
    SideBySide()
        : ReloadReporter("meetings", std::to_string(kMeetings) + " meetings of 60 KB", "BM_MeetingsReloadAfterWrite")
    {
    }

protected:
    void summary() override
    {
        const double reload = timeOf("BM_MeetingsReload"), raw = timeOf("BM_PlainSqlOfTheRows");
        std::printf("meetings reload, %d meetings of 60 KB: %.2f ms; plain SQL of the same rows %.2f ms; "
                    "ratio %.2fx (goal <= 1.5x)\n",
                    kMeetings, reload, raw, raw > 0 ? reload / raw : 0.0);
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    fill();
    MeetingsScreen screen;
    g_screen = &screen;
    screen.resize(1400, 900);
    screen.show();
    blockOn(screen.state()->load());
    screen.state()->select(screen.state()->snapshot().meetings.value(3).meeting.id);
    blockOn(screen.state()->load());
    SideBySide reporter;
    reporter.setUnrelatedReloads(bench::countUnrelatedReloads(*screen.binding()->live()));
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
