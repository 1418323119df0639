// Cold start to the first frame with 100k to-dos, 100k notes and 100k finance entries in the
// database: the app (vexo-portal) against an empty Qt Widgets window (bare_window) started the
// same way, one process after the other, in the same run. The goal is exec to the first frame
// within 1.5x that window's (medians of the runs), and the resident high-water mark at the first
// frame and the resident set 3 s later (the largest of the runs). The same window with one label
// is shown beside it, since text alone makes the toolkit set up its font database, a cost inside
// the app's own span that no window with text avoids.
//
// Each run starts a fresh process and measures
//  - "trace": the "first frame" span's reading in the boot_trace.txt it writes (from the
//    "db open" step for the app, from the same point after the application object for the
//    window);
//  - "to trace": wall time from exec until boot_trace.txt appears;
//  - "to frame": the same less what the process did between its first frame and writing the
//    trace (the trace's "total" minus its "first frame" reading);
//  - VmHWM of /proc/<pid>/status once the trace is there, i.e. just after the first frame;
//  - VmRSS 3 s after the first frame ("to frame" + 3 s from exec), once the work that waited for
//    the first frame has run: what the process goes on holding.
// Then it is ended with SIGTERM, as a desktop session does, and the next one starts (the app's
// instance lock allows one at a time); the programs take turns, one start each per round. The
// database is seeded once through AppDb and reused; one untimed start of each goes first so that
// the file cache and the app's first-run steps are out of the figures.
//
// Platform: QT_QPA_PLATFORM as set, else xcb when DISPLAY is set (e.g. under xvfb-run -a), else
// offscreen. A desktop session has a session bus: `dbus-run-session -- xvfb-run -a coldstart_bench`
// measures as on one. VEXO_COLDSTART_RUNS sets the runs per program (10). The scratch folder follows
// bench_common.h (tmpfs when present, VEXO_BENCH_DIR otherwise); VEXO_COLDSTART_HOME below.
#include "bench_common.h"
#include "core/iso_time.h"
#include "support/coldstart_data.h"
#include "support/proc_status.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

using namespace vexo;

namespace {

constexpr int kRecords = test::kColdStartRecords;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalResidentMb = 50.0;
constexpr double kGoalSettledMb = 70.0;
constexpr int kSettleMs = 3000; // after the first frame
constexpr int kStartTimeoutMs = 60000;

struct Target {
    const char *name;
    QString program;
    QString home; // LOCALAPPDATA
    QStringList args;
};

struct Sample {
    double traceMs = 0;   // the "first frame" reading
    double toTraceMs = 0; // exec until the trace file exists
    double toFrameMs = 0; // the same less the time after the first frame
    double hwmMb = 0;
    double settledMb = 0; // VmRSS 3 s after the first frame
};

std::map<std::string, std::vector<Sample>> g_samples;
QString g_platform;

void seed()
{
    AppDb::instance().runBlocking([](Sql &sql) { test::seedColdStartData(sql, kRecords); });
}

// The "first frame" reading and the "total" line of a trace file; false when either is missing.
bool readTrace(const QString &path, double &firstFrameAt, double &total)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression frame(QStringLiteral(R"(^\s*\d+ms\s+@\s*(\d+)ms\s+first frame\b)"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression totalLine(QStringLiteral(R"(^total:\s*(\d+)ms)"),
                                              QRegularExpression::MultilineOption);
    const auto fm = frame.match(text);
    const auto tm = totalLine.match(text);
    if (!fm.hasMatch() || !tm.hasMatch())
        return false;
    firstFrameAt = fm.captured(1).toDouble();
    total = tm.captured(1).toDouble();
    return true;
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// One start of `t` up to its trace file; empty message on success.
QString runOnce(const Target &t, Sample &out)
{
    const QString trace = QDir(t.home).filePath(QStringLiteral("VexoPortal/boot_trace.txt"));
    QFile::remove(trace);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCALAPPDATA"), t.home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), g_platform);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer wall;
    wall.start();
    p.start(t.program, t.args);
    if (!p.waitForStarted(10000))
        return QStringLiteral("%1 did not start: %2").arg(QString::fromLatin1(t.name), p.errorString());
    bool seen = false;
    while (wall.elapsed() < kStartTimeoutMs) {
        if (QFileInfo::exists(trace)) {
            seen = true;
            break;
        }
        if (p.waitForFinished(1)) // also the poll's pause
            return QStringLiteral("%1 ended before its first frame (exit code %2)")
                .arg(QString::fromLatin1(t.name))
                .arg(p.exitCode());
    }
    out.toTraceMs = double(wall.nsecsElapsed()) / 1e6;
    out.hwmMb = test::statusMb("VmHWM", p.processId());
    if (!seen) {
        stop(p);
        return QStringLiteral("%1 wrote no boot_trace.txt within %2 s")
            .arg(QString::fromLatin1(t.name))
            .arg(kStartTimeoutMs / 1000);
    }
    double total = 0;
    const bool read = readTrace(trace, out.traceMs, total);
    if (read) {
        out.toFrameMs = out.toTraceMs - std::max(0.0, total - out.traceMs);
        // Resident 3 s after the first frame: the poll's pause also notices an early end.
        while (double(wall.nsecsElapsed()) / 1e6 < out.toFrameMs + kSettleMs)
            if (p.waitForFinished(20))
                return QStringLiteral("%1 ended after its first frame (exit code %2)")
                    .arg(QString::fromLatin1(t.name))
                    .arg(p.exitCode());
        out.settledMb = test::statusMb("VmRSS", p.processId());
    }
    stop(p);
    if (!read)
        return QStringLiteral("%1 wrote a trace without a \"first frame\" span").arg(QString::fromLatin1(t.name));
    return {};
}

// One round starts each program once, in turn: the machine's pace drifts over the minutes a
// block of runs takes, and rounds spread that drift over all three alike.
void BM_ColdStartRounds(benchmark::State &state, std::vector<const Target *> targets)
{
    for (auto _ : state) {
        double appMs = 0;
        for (const Target *t : targets) {
            Sample s;
            const QString error = runOnce(*t, s);
            if (!error.isEmpty()) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            if (t == targets.front())
                appMs = s.toTraceMs;
            g_samples[t->name].push_back(s);
        }
        state.SetIterationTime(appMs / 1e3);
    }
    for (const Target *t : targets) {
        const std::vector<Sample> &mine = g_samples[t->name];
        if (mine.empty())
            continue;
        double frame = 0, hwm = 0, settled = 0;
        for (const Sample &s : mine) {
            frame += s.toFrameMs;
            hwm = std::max(hwm, s.hwmMb);
            settled = std::max(settled, s.settledMb);
        }
        const std::string name = t->name;
        state.counters[name + "_to_frame_ms"] = frame / double(mine.size());
        state.counters[name + "_VmHWM_MB"] = hwm;
        state.counters[name + "_RSS_3s_MB"] = settled;
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double medianOf(const std::vector<Sample> &s, double Sample::*field)
{
    std::vector<double> v;
    for (const Sample &x : s)
        v.push_back(x.*field);
    return median(v);
}

double maxOf(const std::vector<Sample> &s, double Sample::*field)
{
    double m = 0;
    for (const Sample &x : s)
        m = std::max(m, x.*field);
    return m;
}

void printSummary(int runs)
{
    const auto &app = g_samples["app"];
    const auto &bare = g_samples["bare"];
    const auto &label = g_samples["label"];
    if (app.empty() || bare.empty()) {
        std::printf("\nno complete runs to compare\n");
        return;
    }
    std::printf("\ncold start to the first frame, %d to-dos + %d notes + %d finance entries, platform %s, "
                "median of %d runs each\n",
                kRecords, kRecords, kRecords, qPrintable(g_platform), runs);
    std::printf("%-38s %12s %12s %8s   %14s %8s\n", "", "app", "bare window", "ratio", "window+label", "ratio");
    bool ok = true;
    auto row = [&](const char *what, const char *unit, double a, double b, double c, bool met, const char *miss) {
        std::printf("%-38s %9.1f %s %9.1f %s %7.2fx", what, a, unit, b, unit, b > 0 ? a / b : 0);
        if (c > 0)
            std::printf("   %11.1f %s %7.2fx", c, unit, a / c);
        std::printf("%s\n", met ? "" : miss);
    };
    // The goal is exec to the first frame; the other two spans start or end elsewhere (the app's
    // stopwatch starts at the database open, the trace is written after the background services)
    // and are shown beside it.
    auto timeRow = [&](const char *what, double Sample::*field, bool judged) {
        const double a = medianOf(app, field), b = medianOf(bare, field);
        const bool met = b > 0 && a / b <= kGoalRatio;
        if (judged)
            ok = ok && met;
        row(what, "ms", a, b, label.empty() ? 0 : medianOf(label, field), met || !judged,
            "  <- over 1.5x the bare window");
    };
    timeRow("process: exec to first frame (goal)", &Sample::toFrameMs, true);
    timeRow("boot_trace.txt \"first frame\" at", &Sample::traceMs, false);
    timeRow("process: exec to boot_trace.txt", &Sample::toTraceMs, false);
    const double appHwm = maxOf(app, &Sample::hwmMb);
    const bool memOk = appHwm <= kGoalResidentMb;
    row("resident high-water mark (VmHWM, max)", "MB", appHwm, maxOf(bare, &Sample::hwmMb),
        maxOf(label, &Sample::hwmMb), memOk, "  <- over 50 MB");
    const double appSettled = maxOf(app, &Sample::settledMb);
    const bool settledOk = appSettled <= kGoalSettledMb;
    row("resident set 3 s after first frame (max)", "MB", appSettled, maxOf(bare, &Sample::settledMb),
        maxOf(label, &Sample::settledMb), settledOk, "  <- over 70 MB");
    // A desktop session always has a session bus. Without one (a bare X server) the app, which
    // uses the bus, has one started for it: a fork of the whole process, whose copy-on-write faults
    // the window that never asks for the bus does not pay.
    std::printf("session bus: %s\n",
                qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
                    ? "none (the app starts one; run under dbus-run-session to measure as on a desktop)"
                    : "present, as on a desktop");
    std::printf("goal (<= %.1fx the bare window, VmHWM <= %.0f MB, resident 3 s later <= %.0f MB): %s\n", kGoalRatio,
                kGoalResidentMb, kGoalSettledMb, ok && memOk && settledOk ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!bench::scratch().isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    g_platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (g_platform.isEmpty())
        g_platform = qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb");
    const int chosen = qEnvironmentVariableIntValue("VEXO_COLDSTART_RUNS");
    const int runs = chosen > 0 ? chosen : 10;

    // VEXO_COLDSTART_HOME keeps the app's seeded folder for later runs (and for profiling the
    // app by hand with LOCALAPPDATA pointing there); it is seeded only when it has no database.
    const QString kept = qEnvironmentVariable("VEXO_COLDSTART_HOME");
    static const Target app{"app",
                            QStringLiteral(VEXO_APP_PATH),
                            kept.isEmpty() ? QDir(bench::scratch().path()).filePath(QStringLiteral("app")) : kept,
                            {}};
    static const Target bare{"bare",
                             QStringLiteral(VEXO_BARE_WINDOW_PATH),
                             QDir(bench::scratch().path()).filePath(QStringLiteral("bare")),
                             {}};
    static const Target label{"label",
                              bare.program,
                              QDir(bench::scratch().path()).filePath(QStringLiteral("label")),
                              {QStringLiteral("--label")}};
    QDir().mkpath(bare.home);
    QDir().mkpath(label.home);
    QDir().mkpath(app.home);

    qputenv("LOCALAPPDATA", app.home.toLocal8Bit());
    AppDb::resetForTests();
    if (!QFileInfo::exists(QDir(AppDb::dataDir()).filePath(QStringLiteral("vexo_portal.db")))) {
        QElapsedTimer seeding;
        seeding.start();
        seed();
        std::printf("seeded %d to-dos, %d notes and %d finance entries in %.1f s\n", kRecords, kRecords, kRecords,
                    double(seeding.elapsed()) / 1e3);
    }
    AppDb::resetForTests(); // closed before the app opens it

    for (const Target *t : {&app, &bare, &label}) {
        Sample warm;
        const QString error = runOnce(*t, warm);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "warm-up: %s\n", qPrintable(error));
            return 1;
        }
    }

    benchmark::RegisterBenchmark("coldstart/app+bare_window+bare_window_with_label", BM_ColdStartRounds,
                                 std::vector<const Target *>{&app, &bare, &label})
        ->Iterations(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary(runs);
    benchmark::Shutdown();
    return 0;
}
