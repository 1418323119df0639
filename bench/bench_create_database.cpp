// Creating a fresh database: the store's first open of an empty data folder, against the same
// statements replayed through the raw C API.
#include "bench_common.h"

#include "core/schema.h"

using namespace vexo;
using namespace vexo::bench;

namespace {

// The statements a first open runs, captured once from a connection doing the open's steps.
const std::vector<std::string> &creationStatements()
{
    // The lambda runs on the first call only; later calls return the same list. rawCreate makes
    // that call before its timed loop, so the capture is not measured.
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out;
        const QString path = QDir(scratch().path()).filePath(QStringLiteral("capture.db"));
        Sql s(path);
        // Tracing starts after the Sql object is built, so statements its constructor runs are not
        // in the list. `out` is declared before `s` and so outlives the connection that writes to
        // it.
        sqlite3_trace_v2(
            s.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *ctx, void *p, void *x) -> int {
                const char *text = static_cast<const char *>(x);
                // For a trigger's statement SQLite passes a text starting with "--" while `p` is
                // still the parent statement, so expanding it would record the parent a second
                // time.
                if (text && text[0] == '-' && text[1] == '-')
                    return 0; // a trigger's own statements run inside their parent
                // The expanded form has bound values written into the text, so the replay needs no
                // binding. It is null when SQLite cannot build it, and then the plain text is
                // kept; sqlite3_free accepts null.
                char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
                static_cast<std::vector<std::string> *>(ctx)->push_back(expanded ? expanded : text);
                sqlite3_free(expanded);
                return 0;
            },
            &out);
        s.userVersion();
        {
            // The transaction's own BEGIN and COMMIT go through the traced connection too, so the
            // replay groups the schema statements in the same way.
            Transaction tx(s, "BEGIN EXCLUSIVE");
            s.userVersion();
            schema::create(s);
            s.setUserVersion(kSchemaVersion);
            tx.commit();
        }
        s.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard"));
        s.tableExists(QStringLiteral("tags"));
        // An empty mask ends the tracing, so nothing run while `s` closes is added.
        sqlite3_trace_v2(s.handle(), 0, nullptr, nullptr);
        return out;
    }();
    return statements;
}

// Shared by both benchmarks and kept outside them, because the library may call a benchmark
// function several times while it settles the iteration count. Each round thus gets a folder name
// not used before.
int g_round = 0;

void storeCreate(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        useDataFolder(QStringLiteral("create-store-%1").arg(++g_round));
        state.ResumeTiming();
        // The job itself does nothing; waiting for it forces the open, which finds an empty folder
        // and creates the database.
        AppDb::instance().runBlocking([](Sql &) {});
        state.PauseTiming();
        // Drops this round's store while the clock is stopped, so that the next round opens its
        // own folder.
        AppDb::resetForTests();
        state.ResumeTiming();
    }
}

void rawCreate(benchmark::State &state)
{
    const auto &statements = creationStatements();
    for (auto _ : state) {
        state.PauseTiming();
        const QString dir = QDir(scratch().path()).filePath(QStringLiteral("create-raw-%1").arg(++g_round));
        QDir().mkpath(dir);
        state.ResumeTiming();
        sqlite3 *db = rawOpen(QDir(dir).filePath(QStringLiteral("vexo_portal.db")));
        for (const std::string &sql : statements)
            rawExec(db, sql.c_str());
        sqlite3_close_v2(db);
    }
    state.counters["statements"] = double(statements.size());
}

} // namespace

BENCHMARK(storeCreate)->Name("store/create database")->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(rawCreate)->Name("raw/create database")->Unit(benchmark::kMillisecond)->MinTime(0.5);

VEXO_BENCH_MAIN()
