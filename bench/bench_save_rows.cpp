// 10k single-row saves: each one a job on the store's worker (saveRow from the record's row)
// awaited by the caller, followed by _bump, against a cached prepared INSERT on a raw connection.
// The store is measured twice: awaited from a coroutine on the event loop, as record operations
// do, and with runBlocking.
#include "bench_common.h"

#include "core/record_io.h"

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kSaves = 10000;
int g_round = 0;

// What a record operation does: the caller's coroutine awaits the job, then bumps.
QCoro::Task<> saveTodo(TodoRec &todo)
{
    AppDb &db = AppDb::instance();
    // The row is built here and moved into the job, so the worker never touches the caller's
    // record.
    auto job = db.run([row = todo.toRow()](Sql &s) { return saveRow(s, QStringLiteral("todos"), row, std::nullopt); });
    todo.id = co_await job;
    // Comes after the await, so the bump happens only once the row has been saved.
    db._bump();
}

QCoro::Task<> saveAll()
{
    // Each save is awaited before the next one starts, so there is never more than one in flight
    // and no batching hides the cost per save.
    for (int i = 0; i < kSaves; ++i) {
        TodoRec todo = TodoRec::sample(i);
        co_await saveTodo(todo);
    }
}

// The flag picks the way of waiting at compile time; folder setup, opening and teardown are
// shared, so the two variants differ in nothing else.
template <bool awaited>
void storeSaves(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        useDataFolder(QStringLiteral("save-store-%1").arg(++g_round));
        AppDb &db = AppDb::instance();
        // Creates and opens the new database while the clock is stopped, leaving only the saves in
        // the time.
        db.runBlocking([](Sql &) {});
        state.ResumeTiming();
        if constexpr (awaited) {
            // One blocking wait covers all 10,000 saves; between them the coroutine is resumed
            // without returning here.
            blockOn(saveAll());
        } else {
            for (int i = 0; i < kSaves; ++i) {
                TodoRec todo = TodoRec::sample(i);
                todo.id = db.runBlocking(
                    [row = todo.toRow()](Sql &s) { return saveRow(s, QStringLiteral("todos"), row, std::nullopt); });
                db._bump();
            }
        }
        state.PauseTiming();
        AppDb::resetForTests();
        state.ResumeTiming();
    }
    // Saves per round, for turning the round's time into a time per save: 500 ms would be 50 µs
    // each.
    state.counters["saves"] = kSaves;
}

void rawSaves(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Same starting point: a new database made by the store.
        const QString data = useDataFolder(QStringLiteral("save-raw-%1").arg(++g_round));
        AppDb::instance().runBlocking([](Sql &) {});
        // The store must let go of the file before the raw connection opens it, so that the two do
        // not compete for its locks.
        AppDb::resetForTests();
        sqlite3 *db = rawOpen(QDir(data).filePath(QStringLiteral("vexo_portal.db")));
        state.ResumeTiming();
        sqlite3_stmt *st = nullptr;
        // The parameters are numbered 1 to 11 in the order of this column list, and the binds
        // below rely on it. The id is left out, so SQLite assigns it.
        sqlite3_prepare_v3(db,
                           "INSERT INTO todos (boardCol,buildId,completedAt,createdAt,dueAt,onDashboard,priority,"
                           "projectId,recur,sortOrder,title) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                           -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        auto text = [&](int i, const QString &s) {
            const QByteArray u = s.toUtf8();
            // `u` is gone when the lambda returns, so SQLite is told to make its own copy.
            sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        };
        // The NULL has to be bound explicitly: a reset keeps earlier bindings, so skipping it
        // would write the previous row's value.
        auto optText = [&](int i, const std::optional<QString> &s) {
            if (s)
                text(i, *s);
            else
                sqlite3_bind_null(st, i);
        };
        auto optInt = [&](int i, const std::optional<qint64> &v) {
            if (v)
                sqlite3_bind_int64(st, i, *v);
            else
                sqlite3_bind_null(st, i);
        };
        for (int i = 0; i < kSaves; ++i) {
            TodoRec t = TodoRec::sample(i);
            text(1, t.boardCol);
            optInt(2, t.buildId);
            optText(3, t.completedAt);
            text(4, t.createdAt);
            optText(5, t.dueAt);
            sqlite3_bind_int64(st, 6, t.onDashboard ? 1 : 0);
            sqlite3_bind_int64(st, 7, t.priority);
            optInt(8, t.projectId);
            text(9, t.recur);
            sqlite3_bind_int64(st, 10, t.sortOrder);
            text(11, t.title);
            // No transaction is opened around this loop, so each INSERT commits by itself, and a
            // failed one ends the program.
            if (sqlite3_step(st) != SQLITE_DONE)
                std::abort();
            // Needed before the next row, since SQLite refuses to bind to a statement that has
            // been stepped and not reset.
            sqlite3_reset(st);
            t.id = sqlite3_last_insert_rowid(db);
        }
        sqlite3_finalize(st);
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.counters["saves"] = kSaves;
}

} // namespace

// The count is fixed because one iteration is already 10,000 saves into a new database; three of
// them make 30,000.
BENCHMARK(storeSaves<true>)
    ->Name("store/10k single-row saves (co_await)")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(storeSaves<false>)
    ->Name("store/10k single-row saves (runBlocking)")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(rawSaves)->Name("raw/10k single-row saves")->Unit(benchmark::kMillisecond)->Iterations(3);

VEXO_BENCH_MAIN()
