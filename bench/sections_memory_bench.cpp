// The resident set after opening every section and Settings once, over the cold-start data
// (100k to-dos, notes and finance entries, 10k reminders, events and film titles): each view is
// made as the shell makes it, shown, and waited for until its first load is on screen, and all of
// them are kept, as the shell keeps them. The baseline, in the same run, is the resident set of
// the same process before the first section (application, theme and the open store). Goal: at
// most 120 MB resident after the walk. Then the palette is switched to light and back with all of
// them open, beside the same switch before the first section; goal: at most 250 ms each.
#include "bench_common.h"
#include "core/iso_time.h"
#include "core/record_io.h"
#include "core/records/collections.h"
#include "core/records/events.h"
#include "core/records/finance.h"
#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"
#include "reload_harness.h"
#include "services/credential_store.h"
#include "support/proc_status.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/screens/screen_factory.h"

#include <QFile>
#include <QStackedWidget>

using namespace vexo;
using test::statusMb;

namespace {

constexpr int kBig = 100000;
constexpr int kSmall = 10000;
constexpr int kViews = kSectionCount + 1; // the sections, then Settings
constexpr double kGoalMb = 120.0;

void seed()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
        const QStringList kinds{QStringLiteral("Income"), QStringLiteral("Expense"), QStringLiteral("Investment")};
        for (int i = 0; i < kBig; ++i) {
            Todo t;
            t.title = QStringLiteral("To-do number %1 with a title of ordinary length").arg(i);
            t.projectId = i % 10 < 7 ? std::nullopt : std::optional<qint64>(1 + i % 50);
            t.onDashboard = i % 10 == 9;
            t.sortOrder = (qint64(i) * 7919) % kBig;
            if (i % 3)
                t.dueAt = base.addSecs(qint64(i) * 600);
            if (i % 10 == 3)
                t.completedAt = base.addDays(i % 700);
            t.createdAt = base.addSecs(qint64(i) * 60);
            saveRow(sql, QStringLiteral("todos"), t.toRow(), std::nullopt);
            Note n;
            n.text = QStringLiteral("Note %1\nA few lines of body text, as people write them.").arg(i);
            n.folder = i % 4 ? QStringLiteral("Inbox") : QStringLiteral("Work");
            n.updatedAt = base.addSecs(qint64(i) * 300);
            saveRow(sql, QStringLiteral("notes"), n.toRow(), std::nullopt);
            FinEntry f;
            f.title = QStringLiteral("Entry %1").arg(i);
            f.kind = kinds[i % kinds.size()];
            f.category = QStringLiteral("Category %1").arg(i % 6);
            f.amount = 1 + (i * 37) % 5000 / 7.0;
            f.date = base.addSecs(qint64(i) * 900);
            saveRow(sql, QStringLiteral("fin_entries"), f.toRow(), std::nullopt);
        }
        for (int i = 0; i < kSmall; ++i) {
            Reminder r;
            r.title = QStringLiteral("Reminder %1").arg(i);
            r.remindAt = base.addSecs(qint64(i) * 7200);
            r.done = i % 3 == 0;
            saveRow(sql, QStringLiteral("reminders"), r.toRow(), std::nullopt);
            EventItem e;
            e.title = QStringLiteral("Event %1").arg(i);
            e.startAt = base.addSecs(qint64(i) * 5400);
            e.endAt = e.startAt.addSecs(3600);
            saveRow(sql, QStringLiteral("events"), e.toRow(), std::nullopt);
            MediaItem m;
            m.name = QStringLiteral("Title %1").arg(i);
            m.genre = QStringLiteral("Drama");
            saveRow(sql, QStringLiteral("media"), m.toRow(), std::nullopt);
        }
        tx.commit();
    });
}

// Whether every binding of `view` that is on screen has shown its first load (or said why not).
bool firstLoadsShown(QWidget *view)
{
    for (ScreenBinding *b : view->findChildren<ScreenBinding *>())
        if (b->live() && static_cast<QWidget *>(b->parent())->isVisible() && !b->shown() && b->failure().isEmpty())
            return false;
    return true;
}

double g_before = 0, g_after = 0, g_peak = 0, g_toLight = 0, g_toDark = 0, g_bareSwitch = 0;

// A switch to the light palette and back, from the call until the event loop is free again: the
// longer of the two, in ms.
double switchBothWays(double *toLight = nullptr, double *toDark = nullptr)
{
    double longest = 0;
    for (bool light : {true, false}) {
        QElapsedTimer t;
        t.start();
        switchPalette(light);
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (double *out = light ? toLight : toDark)
            *out = ms;
        longest = std::max(longest, ms);
        bench::settleFor(300);
    }
    return longest;
}
QStringList g_notShown;

void BM_OpenEverySectionOnce(benchmark::State &state)
{
    for (auto _ : state) {
        QStackedWidget host; // as the shell's content host holds the sections
        restyleHiddenPagesWhenShown(&host);
        host.resize(1400, 900);
        host.show();
        bench::settleFor(200);
        g_before = statusMb("VmRSS");
        g_bareSwitch = switchBothWays();
        for (int i = 0; i < kViews; ++i) {
            QWidget *view = createViewAt(i);
            host.addWidget(view);
            host.setCurrentWidget(view);
            QElapsedTimer t;
            t.start();
            while (!firstLoadsShown(view) && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!firstLoadsShown(view))
                g_notShown << view->objectName();
            bench::settleFor(300); // what follows the first frame (bodies built one per turn)
        }
        bench::settleFor(1000);
        g_after = statusMb("VmRSS");
        g_peak = statusMb("VmHWM");
        // The palette switched with every section alive: it restyles all of them at once.
        switchBothWays(&g_toLight, &g_toDark);
    }
    state.counters["rss_mb"] = g_after;
    state.counters["peak_mb"] = g_peak;
    state.counters["before_mb"] = g_before;
    state.counters["to_light_ms"] = g_toLight;
    state.counters["to_dark_ms"] = g_toDark;
}

BENCHMARK(BM_OpenEverySectionOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

class Summary : public bench::SummaryReporter {
protected:
    void summary() override
    {
        std::printf("memory after opening the %d sections and Settings once (100k to-dos, notes and finance "
                    "entries, 10k reminders, events and titles): resident %.1f MB (goal <= %.0f MB, %s), peak %.1f "
                    "MB; before the first section %.1f MB\n",
                    kSectionCount, g_after, kGoalMb, g_after <= kGoalMb ? "met" : "missed", g_peak, g_before);
        std::printf("switching the palette with all of them open: %.0f ms to light, %.0f ms back to dark (goal <= "
                    "250 ms, %s); %.0f ms with none open\n",
                    g_toLight, g_toDark, std::max(g_toLight, g_toDark) <= 250 ? "met" : "missed", g_bareSwitch);
        if (!g_notShown.isEmpty())
            std::printf("views whose first load did not show: %s\n", qPrintable(g_notShown.join(QStringLiteral(", "))));
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    bench::BenchProcess process(argc, argv);
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>()); // no keyring in a benchmark
    installVexoTheme();
    seed();
    Summary reporter;
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
