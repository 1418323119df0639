// Opening the progress block's list of completed to-dos for "This year" over 60,000 completions:
// from the tap on the tile to the list's first painted frame, and how much the resident set grows
// by then. Beside it, in the same run, the same list for "This week" over the same store (a few
// hundred rows), the cost any opening has. Goal: the year's first frame within 100 ms and the
// resident set grown by at most 10 MB.
//
// The clock stands at 20 December, so "this year" holds the 60,000 rows seeded over the year; each
// iteration opens the list, waits for the frame and closes it again. The resident set is read
// from /proc/self/status at the year's first opening after a warm-up opening of the week's list
// (fonts, style and glyph caches are the running app's long before).
#include "bench_common.h"
#include "summary_reporter.h"

#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/project_ops.h"
#include "support/proc_status.h"
#include "ui/dashboard/blocks/completed_dialog.h"
#include "ui/dashboard/blocks/stats_block.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <malloc.h>

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kCompleted = 60000;
constexpr int kOpen = 40000;
constexpr double kGoalMs = 100;
constexpr double kGoalGrowthMb = 10;
const QDateTime kNow(QDate(2026, 12, 20), QTime(15, 0));

struct Figures {
    double growthMb = -1;
    qint64 rows = 0;
};
std::map<std::string, Figures> g_figures;

double residentMb() { return test::statusMb("VmRSS"); }

void seed()
{
    useDataFolder(QStringLiteral("completed-view"));
    AppDb::instance().runBlocking([](Sql &s) {
        Transaction tx(s);
        const QDateTime yearStart(QDate(2026, 1, 1), QTime(0, 0));
        const qint64 span = yearStart.secsTo(kNow);
        for (int i = 0; i < 20; ++i)
            s.insert(QStringLiteral("projects"), {{QStringLiteral("name"), QStringLiteral("Project %1").arg(i)},
                                                  {QStringLiteral("colorValue"), qint64(0xFF4EA7E7) + i * 97}});
        for (int i = 0; i < kCompleted + kOpen; ++i) {
            const bool done = i < kCompleted;
            s.insert(
                QStringLiteral("todos"),
                {{QStringLiteral("title"), QStringLiteral("To-do number %1 with a title of ordinary length").arg(i)},
                 {QStringLiteral("projectId"), i % 3 ? QVariant(1 + i % 20) : QVariant()},
                 {QStringLiteral("priority"), i % 4},
                 {QStringLiteral("sortOrder"), i},
                 {QStringLiteral("completedAt"),
                  done ? QVariant(localIso(yearStart.addSecs(span * i / kCompleted))) : QVariant()},
                 {QStringLiteral("createdAt"), localIso(yearStart)}});
        }
        tx.commit();
    });
}

QWidget *g_host = nullptr;
StatsBlock *g_block = nullptr;

QWidget *tile(const QString &label)
{
    for (QWidget *w : g_block->findChildren<QWidget *>())
        if (w->toolTip() == label)
            return w;
    return nullptr;
}

// Taps the tile and waits for the list's first painted frame; the time it took, in ms, and the
// list's row count. The dialog is closed and gone again on return.
double openOnce(const QString &label, qint64 *rows)
{
    QWidget *t = tile(label);
    bool painted = false;
    struct PaintSpy : QObject {
        bool *painted;
        explicit PaintSpy(bool *p) : painted(p) {}
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && o->parent() &&
                o->parent()->objectName() == QLatin1String("completedList"))
                *painted = true;
            return false;
        }
    } spy(&painted);
    qApp->installEventFilter(&spy);
    QElapsedTimer clock;
    clock.start();
    const QPointF at = t->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, t->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, t->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(t, &press);
    QApplication::sendEvent(t, &release);
    // Each turn handles what is due; the frame is done when the turn that painted it returns.
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double ms = clock.nsecsElapsed() / 1e6;
    qApp->removeEventFilter(&spy);
    auto *dlg = g_host->findChild<CompletedDialog *>();
    if (rows)
        *rows = dlg->model()->rowCount();
    dlg->reject();
    while (g_host->findChild<CompletedDialog *>())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ms;
}

void setUp()
{
    if (g_host)
        return;
    seed();
    Clock::set(std::make_shared<FixedClock>(kNow));
    g_host = new QWidget;
    g_host->resize(1280, 860);
    g_block = new StatsBlock(g_host);
    g_block->setGeometry(20, 20, 800, 100);
    auto s = std::make_shared<DashSnapshot>();
    s->now = kNow;
    s->doneYear = kCompleted;
    s->perDay = QList<int>(7, 0);
    for (const Project &p : blockOn(ops::projects(AppDb::instance())))
        if (p.id)
            s->projects.insert(*p.id, p);
    g_block->apply(s);
    g_host->show();
    QCoreApplication::processEvents();
    openOnce(QStringLiteral("This week"), nullptr); // warm-up: fonts, style, glyphs
}

void BM_Open(benchmark::State &state, const char *label)
{
    setUp();
    Figures &f = g_figures[label];
    malloc_trim(0);
    const double before = residentMb();
    bool first = true;
    for (auto _ : state) {
        const double ms = openOnce(QString::fromLatin1(label), &f.rows);
        if (first) {
            f.growthMb = residentMb() - before;
            first = false;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

class Reporter : public SummaryReporter {
protected:
    void summary() override
    {
        const double year = timeOf("year/first frame");
        const double week = timeOf("week/first frame");
        const Figures &y = g_figures["This year"];
        const Figures &w = g_figures["This week"];
        if (year <= 0 || week <= 0)
            return;
        const bool met = year <= kGoalMs && y.growthMb <= kGoalGrowthMb;
        std::printf("\ncompleted to-dos, tap to first painted frame (%d completed this year, %d open)\n", kCompleted,
                    kOpen);
        std::printf("  \"This year\" (%lld rows): %.1f ms, resident set +%.1f MB\n", (long long)y.rows, year,
                    y.growthMb);
        std::printf("  \"This week\" (%lld rows, baseline): %.1f ms, resident set +%.1f MB\n", (long long)w.rows, week,
                    w.growthMb);
        std::printf("goal (<= %.0f ms, <= %.0f MB): %s\n", kGoalMs, kGoalGrowthMb, met ? "met" : "missed");
    }
};

} // namespace

BENCHMARK_CAPTURE(BM_Open, week, "This week")
    ->Name("week/first frame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Open, year, "This year")
    ->Name("year/first frame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete g_host;
    Clock::set(nullptr);
    AppDb::resetForTests();
    return 0;
}
