// Opening an existing database that holds 100k to-dos: the store's open (version check, guard
// check, tags check) against the same statements on a raw connection.
#include "bench_common.h"

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kTodos = 100000;

// Fills the database on the first call and returns the same folder afterwards, so both benchmarks
// open one file. The reset closes the store before anyone else opens it.
const QString &preparedFolder()
{
    static const QString dir = [] {
        const QString data = useDataFolder(QStringLiteral("open"));
        AppDb::instance().runBlocking([](Sql &s) { fillTodos(s, kTodos); });
        AppDb::resetForTests();
        return data;
    }();
    return dir;
}

void storeOpen(benchmark::State &state)
{
    preparedFolder();
    // The variable names the parent of the data folder, so the last path component is stripped:
    // ".../open/data" would give ".../open".
    qputenv("LOCALAPPDATA", QFileInfo(preparedFolder()).absolutePath().toLocal8Bit());
    AppDb::resetForTests();
    AppDb &db = AppDb::instance();
    for (auto _ : state) {
        db.runBlocking([](Sql &) {}); // opens: the store has no connection yet
        state.PauseTiming();
        // Waits until the connection is closed. Without this the next round would find it open and
        // time only an empty job.
        blockOn(db.close());
        state.ResumeTiming();
    }
    // Runs after the timed loop and opens the store again; the counter shows that the opened file
    // really held the rows.
    const qint64 rows =
        db.runBlocking([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toLongLong(); });
    state.counters["todos"] = double(rows);
    AppDb::resetForTests();
}

void rawOpenDb(benchmark::State &state)
{
    const QByteArray path = QDir(preparedFolder()).filePath(QStringLiteral("vexo_portal.db")).toUtf8();
    for (auto _ : state) {
        sqlite3 *db = rawOpen(QString::fromUtf8(path));
        rawExec(db, "PRAGMA user_version");
        rawExec(db, "SELECT COUNT(*) FROM sync_guard");
        rawExec(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='tags'");
        state.PauseTiming();
        // Closing is left out of the time, as it is in storeOpen.
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(storeOpen)->Name("store/open 100k to-dos")->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(rawOpenDb)->Name("raw/open 100k to-dos")->Unit(benchmark::kMicrosecond)->MinTime(0.5);

VEXO_BENCH_MAIN()
