// Reading 100k to-dos into records: queryRecords on the store's worker with the record's
// fromRow, against stepping the same SELECT on a raw connection and filling the same records
// by column position.
#include "bench_common.h"

#include "core/record_io.h"

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kTodos = 100000;
// Both benchmarks run this same text, so SQLite does the same scan and sort for each and the
// difference lies in the code around it.
const QString kQuery = QStringLiteral("SELECT * FROM todos ORDER BY sortOrder");

// Filled once and shared by both readers, which therefore see identical rows. The store is reset
// before returning, so each benchmark starts with its own connection.
const QString &preparedFolder()
{
    static const QString dir = [] {
        const QString data = useDataFolder(QStringLiteral("read"));
        AppDb::instance().runBlocking([](Sql &s) { fillTodos(s, kTodos); });
        AppDb::resetForTests();
        return data;
    }();
    return dir;
}

void storeRead(benchmark::State &state)
{
    qputenv("LOCALAPPDATA", QFileInfo(preparedFolder()).absolutePath().toLocal8Bit());
    AppDb::resetForTests();
    AppDb &db = AppDb::instance();
    // Opens the connection before the loop, so the first round does not pay for it.
    db.runBlocking([](Sql &) {});
    qsizetype n = 0;
    for (auto _ : state) {
        // The measured span covers handing the job to the worker, reading the rows there and
        // getting the finished list back.
        QList<TodoRec> todos = db.runBlocking(
            [](Sql &s) { return queryRecords<TodoRec>(s, QStringLiteral("todos"), kQuery, {}, TodoRec::fromRow); });
        n = todos.size();
        // Keeps the compiler from dropping a list that nothing else reads.
        benchmark::DoNotOptimize(todos);
    }
    state.counters["records"] = double(n);
    AppDb::resetForTests();
}

// The type is tested first because a NULL would otherwise turn into an empty string, and callers
// need to tell the two apart. The test also has to come before the text call, since SQLite leaves
// the type undefined after a conversion.
std::optional<QString> rawText(sqlite3_stmt *st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// sqlite3_column_int64 gives 0 for NULL, so without the test a missing projectId would read as
// project 0.
std::optional<qint64> rawInt(sqlite3_stmt *st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(st, i);
}

void rawRead(benchmark::State &state)
{
    sqlite3 *db = rawOpen(QDir(preparedFolder()).filePath(QStringLiteral("vexo_portal.db")));
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = kQuery.toUtf8();
    // Prepared once for all rounds; the persistent flag tells SQLite that the statement will be
    // kept and reused.
    sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    // Column positions looked up once, as a hand-written reader would.
    auto col = [st](const char *name) {
        // Names must match exactly. A missing column ends the program, so no field is ever filled
        // from a wrong position.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            if (std::strcmp(sqlite3_column_name(st, i), name) == 0)
                return i;
        std::abort();
    };
    const int cId = col("id"), cTitle = col("title"), cProject = col("projectId"), cDash = col("onDashboard"),
              cBoard = col("boardCol"), cPrio = col("priority"), cSort = col("sortOrder"), cDue = col("dueAt"),
              cDone = col("completedAt"), cCreated = col("createdAt"), cBuild = col("buildId"), cRecur = col("recur");
    qsizetype n = 0;
    for (auto _ : state) {
        QList<TodoRec> todos;
        while (sqlite3_step(st) == SQLITE_ROW) {
            TodoRec t;
            t.id = rawInt(st, cId);
            t.title = rawText(st, cTitle).value_or(QString());
            t.projectId = rawInt(st, cProject);
            // Only a stored 1 counts as true; NULL becomes 0 and so false, and a 2 would be false
            // as well.
            t.onDashboard = rawInt(st, cDash).value_or(0) == 1;
            // Fields that are not optional in the record get a default for NULL, here "backlog",
            // while dueAt, completedAt and the ids keep the NULL as an empty optional.
            t.boardCol = rawText(st, cBoard).value_or(QStringLiteral("backlog"));
            t.priority = int(rawInt(st, cPrio).value_or(0));
            t.sortOrder = rawInt(st, cSort).value_or(0);
            t.dueAt = rawText(st, cDue);
            t.completedAt = rawText(st, cDone);
            t.createdAt = rawText(st, cCreated).value_or(QString());
            t.buildId = rawInt(st, cBuild);
            t.recur = rawText(st, cRecur).value_or(QString());
            todos.append(std::move(t));
        }
        // Rewinds the statement so that the next round steps from the first row again, and ends
        // the read that this round held open.
        sqlite3_reset(st);
        n = todos.size();
        benchmark::DoNotOptimize(todos);
    }
    state.counters["records"] = double(n);
    // Finalized before the close, because sqlite3_close_v2 keeps a connection alive for as long as
    // a statement on it remains.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

} // namespace

BENCHMARK(storeRead)->Name("store/read 100k to-dos into records")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(rawRead)->Name("raw/read 100k to-dos into records")->Unit(benchmark::kMillisecond)->MinTime(1.0);

VEXO_BENCH_MAIN()
