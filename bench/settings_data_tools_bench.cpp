// "Export JSON" then "Import JSON" of a database with 100k to-dos, run from the Settings page's
// Data tools card (its save dialog and question answered at once), while a probe on the
// interface thread measures the longest gap between its 5 ms ticks. The baseline, in the same
// run, is the same two BackupService calls made headless. Goals: the card takes at most 1.2x the
// baseline, and the interface thread never stalls for more than 50 ms.
#include "bench_common.h"
#include "summary_reporter.h"

#include "core/iso_time.h"
#include "services/backup.h"
#include "services/credential_store.h"
#include "ui/kit/theme.h"
#include "ui/settings/data_tools_card.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kTodos = 100000;
QString g_file;
double g_worstGapMs = 0;
double g_headlessGapMs = 0;
double g_idleGapMs = 0;
QString g_lastMessage;

// The longest time between two ticks of a 5 ms timer on this thread, less the 5 ms.
class LatencyProbe {
public:
    LatencyProbe()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double gap = m_clock.nsecsElapsed() / 1e6;
            m_clock.restart();
            m_worst = std::max(m_worst, gap - 5.0);
        });
        m_clock.start();
        m_timer.start();
    }
    double worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

void setUp()
{
    useDataFolder(QStringLiteral("settings"));
    AppDb::instance().runBlocking([](Sql &s) { fillTodos(s, kTodos); });
    g_file = QDir(scratch().path()).filePath(QStringLiteral("export.json"));
    SettingsPlatform &p = settingsPlatform();
    p.savePath = [](QWidget *, const QString &, const QString &, const QString &) { return g_file; };
    p.openFile = [](QWidget *, const QString &, const QString &) { return g_file; };
    p.confirm = [](QWidget *, QString, QString, QString) -> QCoro::Task<bool> { co_return true; };
}

void fromTheCard(benchmark::State &state)
{
    SettingsScreen page;
    page.resize(1100, 800);
    page.show();
    while (!page.loaded())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::connect(&page, &SettingsScreen::messageShown, [](const QString &m) { g_lastMessage = m; });
    for (auto _ : state) {
        LatencyProbe probe;
        blockOn(page.dataTools()->exportJson());
        blockOn(page.dataTools()->importJson());
        g_worstGapMs = std::max(g_worstGapMs, probe.worst());
    }
    state.counters["worst_gap_ms"] = g_worstGapMs;
}

// The probe over an idle event loop for as long as one round takes: what the machine's load alone
// costs the interface thread.
void idle(benchmark::State &state)
{
    for (auto _ : state) {
        LatencyProbe probe;
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        g_idleGapMs = std::max(g_idleGapMs, probe.worst());
    }
}

void headless(benchmark::State &state)
{
    for (auto _ : state) {
        LatencyProbe probe;
        blockOn(BackupService::exportJson(g_file));
        blockOn(BackupService::importJson(g_file));
        g_headlessGapMs = std::max(g_headlessGapMs, probe.worst());
    }
}

class DataToolsReporter : public SummaryReporter {
protected:
    void summary() override
    {
        const double card = timeOf("card/export+import");
        const double raw = timeOf("headless/export+import");
        if (card > 0 && raw > 0)
            std::printf("Export JSON + Import JSON, 100k to-dos: from the card %.1f ms, headless BackupService %.1f "
                        "ms; ratio %.2fx (goal <= 1.2x); longest interface-thread stall %.1f ms (goal <= 50 ms; "
                        "headless calls alone: %.1f ms; idle event loop: %.1f ms); last message \"%s\"\n",
                        card, raw, card / raw, g_worstGapMs, g_headlessGapMs, g_idleGapMs, qPrintable(g_lastMessage));
    }
};

} // namespace

BENCHMARK(idle)->Name("idle/event loop")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(headless)->Name("headless/export+import")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(fromTheCard)->Name("card/export+import")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!scratch().isValid())
        return 1;
    installVexoTheme();
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>()); // no keyring in a benchmark
    setUp();
    DataToolsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    AppDb::resetForTests();
    return 0;
}
