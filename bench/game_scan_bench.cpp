// The game scan over 5,000 Steam app manifests in three libraries and 500 game folders: the
// wall time of GameScanner::scanAll (goal: at most 2x a plain walk that lists the same folders
// and reads the same files, measured in the same run), and the longest stall of the
// user-interface thread while the scan runs (goal: never over 50 ms), seen by a 5 ms timer.
#include "core/async.h"
#include "services/game_scanner.h"
#include "summary_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace vexo;

namespace {

constexpr int kManifests = 5000;
constexpr int kLibraries = 3;
constexpr int kFolders = 500;

QString g_root;
// The first entry is the Steam root itself, so its own manifests count as one of the three
// libraries.
QStringList g_libraries;
QString g_games;
// Holds the maximum over all rounds, so one bad round stays visible in the result; g_found is
// simply the count of the last round.
double g_stallMs = 0;
int g_found = 0;

// The parent folders are made first because QFile creates a file but not the directories above it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void fill(const QString &base)
{
    g_root = QDir(base).filePath(QStringLiteral("Steam"));
    g_libraries = {g_root, QDir(base).filePath(QStringLiteral("LibB")), QDir(base).filePath(QStringLiteral("LibC"))};
    // Only the root is handed over as a Steam candidate below, so this list is where LibB and LibC
    // are named.
    QByteArray vdf = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < kLibraries; ++i)
        vdf += QStringLiteral("\"%1\"\n{\n\"path\"\t\t\"%2\"\n}\n").arg(i).arg(g_libraries[i]).toUtf8();
    vdf += "}\n";
    writeFile(g_root + QStringLiteral("/steamapps/libraryfolders.vdf"), vdf);
    for (int i = 0; i < kManifests; ++i) {
        // Manifests are dealt out in turn: 1000 goes to the root, 1001 to LibB, 1002 to LibC, 1003
        // to the root again. That leaves 1667, 1667 and 1666 per library.
        const QString lib = g_libraries[i % kLibraries];
        // One arg() call fills every %1, so the id, name and install folder of a manifest agree: i
        // = 0 gives 1000, "Game number 1000" and "Game1000".
        const QByteArray text = QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"Universe\"\t\t\"1\"\n"
                                               "\t\"name\"\t\t\"Game number %1\"\n\t\"StateFlags\"\t\t\"4\"\n"
                                               "\t\"installdir\"\t\t\"Game%1\"\n\t\"SizeOnDisk\"\t\t\"123456789\"\n}\n")
                                    .arg(1000 + i)
                                    .toUtf8();
        writeFile(lib + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(1000 + i), text);
    }
    g_games = QDir(base).filePath(QStringLiteral("Games"));
    // Each title has three executables and one data file spread over three directories, and only
    // one executable carries the title's name: "Title 7" holds Title7.exe.
    for (int i = 0; i < kFolders; ++i) {
        const QString dir = g_games + QStringLiteral("/Title %1").arg(i);
        writeFile(dir + QStringLiteral("/UnityCrashHandler64.exe"), "x");
        writeFile(dir + QStringLiteral("/bin/Launcher.exe"), "x");
        writeFile(dir + QStringLiteral("/data/level.pak"), "x");
        writeFile(dir + QStringLiteral("/Title%1.exe").arg(i), "x");
    }
    GameStorePaths p;
    p.steamCandidates = {g_root};
    // This replaces process-wide state, which main resets once the benchmarks are done.
    GameStorePaths::set(p);
}

void BM_ScanAll(benchmark::State &state)
{
    for (auto _ : state) {
        // A 5 ms timer on this thread: the longest gap between its ticks is the longest stall.
        QElapsedTimer clock;
        clock.start();
        // Zero is the clock's start, so the wait before the first tick counts as a gap too.
        qint64 last = 0;
        double worst = 0;
        QTimer tick;
        tick.setInterval(5);
        // Ticks arrive only while blockOn lets this thread's events run. An undisturbed gap is
        // about 5 ms, so the figure has that floor and does not read zero for a smooth scan.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = qMax(worst, double(now - last));
            last = now;
        });
        tick.start();
        const auto games = blockOn(GameScanner::scanAll({g_games}));
        // The stretch after the last tick has no tick to close it. With a last tick at 40 ms and a
        // return at 95 ms, this adds a gap of 55 ms; with no tick at all, the whole scan counts.
        worst = qMax(worst, double(clock.elapsed() - last));
        g_stallMs = qMax(g_stallMs, worst);
        g_found = int(games.size());
    }
    state.counters["games"] = g_found;
    state.counters["ui_stall_ms"] = g_stallMs;
}

// The same listings and reads, with nothing parsed or picked.
void BM_PlainWalk(benchmark::State &state)
{
    for (auto _ : state) {
        qint64 bytes = 0;
        QFile vdf(g_root + QStringLiteral("/steamapps/libraryfolders.vdf"));
        if (vdf.open(QIODevice::ReadOnly))
            bytes += vdf.readAll().size();
        for (const QString &lib : std::as_const(g_libraries)) {
            // Not recursive: the manifests lie directly in steamapps. In the root library this
            // also reads libraryfolders.vdf a second time.
            QDirIterator it(lib + QStringLiteral("/steamapps"), QDir::Files);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly))
                    bytes += f.readAll().size();
            }
        }
        // Game folders are only listed, not read. Each title yields seven entries (itself, two
        // subfolders, four files), 3,500 in all.
        QDirIterator games(g_games, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (games.hasNext()) {
            games.next();
            ++bytes;
        }
        // Keeps the compiler from dropping work whose result is otherwise unused.
        benchmark::DoNotOptimize(bytes);
    }
}

// Wall time, because CPU time of this thread would miss work done on other threads.
BENCHMARK(BM_ScanAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class SideBySide : public bench::SummaryReporter {
protected:
    void summary() override
    {
        const double scan = timeOf("BM_ScanAll"), walk = timeOf("BM_PlainWalk");
        // The ratio prints as 0 when the walk has no time, which avoids dividing by zero.
        std::printf("game scan (%d manifests in %d libraries, %d game folders, %d games found): scanAll %.2f ms, "
                    "plain walk of the same files %.2f ms, ratio %.2fx (goal <= 2x); longest UI-thread stall "
                    "%.1f ms (goal <= 50 ms)\n",
                    kManifests, kLibraries, kFolders, g_found, scan, walk, walk > 0 ? scan / walk : 0.0, g_stallMs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the timer and blockOn are used, since both depend on its event dispatch.
    QCoreApplication app(argc, argv);
    // Memory-backed where the system offers it, which keeps disk speed out of both timings;
    // otherwise the normal temporary folder.
    const QString shm = QStringLiteral("/dev/shm");
    // Deletes the whole tree when it goes out of scope, so it has to outlive the benchmarks.
    QTemporaryDir dir(
        QDir(QFileInfo(shm).isDir() ? shm : QDir::tempPath()).filePath(QStringLiteral("gamescan-XXXXXX")));
    fill(dir.path());
    benchmark::Initialize(&argc, argv);
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GameStorePaths::reset();
    return 0;
}
