// The second folder backup of a database with 100k to-dos and 20k asset files that did not
// change since the first: a VACUUM INTO copy of the database and, beside it on another thread, a
// hard link per file after comparing the file with the previous backup's. The
// baseline does the same work with nothing around it, in the same run: VACUUM INTO through the
// raw SQLite C API on its own connection to the same file, then the folders and one link() per
// file into a fresh folder. Goal: the backup takes at most 1.5x the baseline plus the mirror's
// pauses (4 ms before every 64th file of a folder, about 1.25 s for 20k files), and writes no
// asset bytes (every file of the new backup is the previous backup's inode).
#include "bench_common.h"
#include "summary_reporter.h"

#include "core/clock.h"
#include "core/iso_time.h"
#include "services/backup.h"
#include "services/sync_keys.h"
#include "support/backup_service_probe.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kTodos = 100000;
constexpr int kFolders = 4;       // asset folders used
constexpr int kSubFolders = 10;   // per asset folder
constexpr int kFilesPerSub = 500; // 4 x 10 x 500 = 20k files
constexpr int kFiles = kFolders * kSubFolders * kFilesPerSub;
const char *const kAssetNames[kFolders] = {"art", "notes", "recipes", "files"};

QString g_data, g_backups, g_first;
std::vector<std::string> g_relFiles; // relative to a backup folder
std::vector<std::string> g_relDirs;
std::shared_ptr<FixedClock> g_clock;
int g_round = 0;
qint64 g_copied = -1;

void setUp()
{
    g_data = useDataFolder(QStringLiteral("backup"));
    AppDb &db = AppDb::instance();
    db.runBlocking([](Sql &s) { fillTodos(s, kTodos); });
    const QByteArray body(2048, 'x');
    for (const char *folder : kAssetNames)
        for (int d = 0; d < kSubFolders; ++d) {
            const QString rel = QStringLiteral("%1/album-%2").arg(QLatin1String(folder)).arg(d);
            QDir(g_data).mkpath(rel);
            g_relDirs.push_back(rel.toStdString());
            for (int f = 0; f < kFilesPerSub; ++f) {
                const QString file = QStringLiteral("%1/picture-%2.jpg").arg(rel).arg(f);
                QFile out(QDir(g_data).filePath(file));
                if (!out.open(QIODevice::WriteOnly))
                    std::abort();
                out.write(body);
                g_relFiles.push_back(file.toStdString());
            }
        }
    g_backups = QDir(scratch().path()).filePath(QStringLiteral("backups"));
    QDir().mkpath(g_backups);
    g_clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    Clock::set(g_clock);
    db.runBlocking([](Sql &s) {
        s.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"),
               {sync_keys::kBackupDir.name(), g_backups});
    });
    g_first = blockOn(BackupService::runIfDue(true)).value_or(QString());
    if (g_first.isEmpty())
        std::abort();
}

// Files of `made` that are not the same inode as in the first backup.
qint64 copiedFiles(const QString &made)
{
    qint64 copied = 0;
    for (const std::string &rel : g_relFiles) {
        struct stat a {
        }, b{};
        const std::string x = (g_first + QLatin1Char('/')).toStdString() + rel;
        const std::string y = (made + QLatin1Char('/')).toStdString() + rel;
        if (::stat(x.c_str(), &a) != 0 || ::stat(y.c_str(), &b) != 0 || a.st_ino != b.st_ino)
            ++copied;
    }
    return copied;
}

void storeBackup(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BackupServiceProbe::waitForPruning();
        g_clock->advanceMs(60 * 1000);
        state.ResumeTiming();
        const std::optional<QString> made = blockOn(BackupService::runIfDue(true));
        state.PauseTiming();
        if (!made) {
            state.SkipWithError("no backup was made");
            break;
        }
        g_copied = std::max<qint64>(g_copied, copiedFiles(*made));
        // Every round links to the first backup: the newest other one is removed again.
        QDir(*made).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
    state.counters["copied"] = double(g_copied);
}

void rawVacuumAndLink(benchmark::State &state)
{
    const QString dbPath = QDir(g_data).filePath(QStringLiteral("vexo_portal.db"));
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = QDir(scratch().path()).filePath(QStringLiteral("raw-%1").arg(++g_round));
        const std::string root = target.toStdString() + '/';
        const std::string from = g_first.toStdString() + '/';
        state.ResumeTiming();
        sqlite3 *db = rawOpen(dbPath);
        QDir().mkpath(target);
        const std::string vacuum = "VACUUM INTO '" + root + "vexo_portal.db'";
        rawExec(db, vacuum.c_str());
        sqlite3_close_v2(db);
        for (const char *folder : kAssetNames)
            ::mkdir((root + folder).c_str(), 0777);
        for (const std::string &d : g_relDirs)
            ::mkdir((root + d).c_str(), 0777);
        for (const std::string &rel : g_relFiles)
            if (::link((from + rel).c_str(), (root + rel).c_str()) != 0)
                std::abort();
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
}

class BackupReporter : public SummaryReporter {
protected:
    void summary() override
    {
        const double store = timeOf("store/second backup");
        const double raw = timeOf("raw/VACUUM INTO");
        // 4 ms before every 64th file of each asset folder (the mirror keeps them 4 ms on average)
        const double pauses = kFolders * ((kSubFolders * kFilesPerSub) / 64) * 4.0;
        if (store > 0 && raw > 0)
            std::printf("second backup, 100k to-dos and 20k unchanged files: store %.1f ms (of which %.0f ms "
                        "pauses), raw VACUUM INTO + link() %.1f ms; ratio without the pauses %.2fx (goal <= 1.5x); "
                        "asset files copied: %lld (goal 0)\n",
                        store, pauses, raw, (store - pauses) / raw, static_cast<long long>(g_copied));
    }
};

} // namespace

BENCHMARK(storeBackup)->Name("store/second backup")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(rawVacuumAndLink)->Name("raw/VACUUM INTO + link()")->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!scratch().isValid())
        return 1;
    setUp();
    BackupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BackupServiceProbe::waitForPruning();
    Clock::set(nullptr);
    AppDb::resetForTests();
    return 0;
}
