// The dashboard's to-do list with 100k to-dos in the database: AppDb::openTodos (records, on the
// store's worker) against the same query stepped through the raw SQLite C API in this process.
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "core/ops/todo_ops.h"
#include "core/records/moment_cols.h"
#include "summary_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace vexo;

namespace {

// Measures one query twice, through the store and through a bare SQLite connection, in two sort
// orders. main points the environment at a temporary directory, fills the table once and lets the
// library run both benchmarks, which share nothing but that database file. The benchmark argument
// picks the order, and the same 0 or 1 is part of the run's name, by which the reporter pairs the
// two times into a ratio. Both sides build a full list of typed values, so the ratio compares
// equal work.
constexpr int kTodos = 100000;

void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        Stmt st = sql.prepare(QStringLiteral("INSERT INTO todos (title, projectId, onDashboard, boardCol, priority, "
                                             "sortOrder, dueAt, completedAt, createdAt, "
                                             "buildId, recur) VALUES (?, ?, ?, 'backlog', ?, ?, ?, ?, ?, NULL, ?)"));
        const QDateTime base(QDate(2025, 1, 1), QTime(9, 0));
        for (int i = 0; i < kTodos; ++i) {
            // Rows whose last digit is 0 to 6 have no project and the rest get one of 50. Only
            // last digit 9 is on the dashboard, and only last digit 3 is completed. Row 19 thus
            // belongs to project 20 and is on the dashboard, while row 13 has no project and is
            // completed.
            const bool general = i % 10 < 7;
            st.bind(1, QStringLiteral("To-do number %1 with a title of ordinary length").arg(i));
            st.bind(2, general ? QVariant() : QVariant(qint64(1 + i % 50)));
            st.bind(3, !general && i % 10 == 9 ? 1 : 0);
            st.bind(4, i % 4);
            // 7919 shares no factor with 100000, so each value from 0 to 99999 occurs exactly once
            // but far from insertion order: row 1 gets 7919 and row 13 gets 2947. The product is
            // computed as int and peaks near 792 million; a kTodos above about 271,000 would
            // overflow it.
            st.bind(5, qint64((i * 7919) % kTodos));
            // Every third row has no due date, and the others lie ten minutes apart per row
            // number: row 1 is due at 09:10 on the first day.
            st.bind(6, i % 3 == 0 ? QVariant() : QVariant(localIso(base.addSecs(qint64(i) * 600))));
            st.bind(7, i % 10 == 3 ? QVariant(localIso(base.addDays(i % 300))) : QVariant());
            st.bind(8, localIso(base.addSecs(qint64(i) * 60)));
            st.bind(9, i % 25 == 0 ? QStringLiteral("daily") : QString());
            st.run();
            // SQLite refuses new bindings on a statement that has been stepped and not reset. The
            // reset keeps the old values, which the next pass overwrites one by one.
            sqlite3_reset(st.handle());
        }
        tx.commit();
    });
}

// The baseline builds the same values the store's records hold (text as QString, moments as
// local QDateTime), straight from the statement: what is left between the two is the store.
struct RawTodo {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> projectId;
    bool onDashboard = false;
    QString boardCol;
    int priority = 0;
    qint64 sortOrder = 0;
    std::optional<QDateTime> dueAt, completedAt;
    QDateTime createdAt;
    std::optional<qint64> buildId;
    QString recur;
};

QString text(sqlite3_stmt *st, int i)
{
    // The text is fetched before its length, since the fetch may convert the value to UTF-8 and
    // the byte count must describe the converted form. SQLite owns the buffer only until the next
    // step, hence the copy into a QString. NULL comes back as a null pointer and becomes a null
    // QString.
    auto p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

std::optional<qint64> optInt(sqlite3_stmt *st, int i)
{
    // The type has to be asked first, because sqlite3_column_int64 returns 0 for NULL and a
    // missing id would look like a real one.
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(st, i);
}

std::optional<QDateTime> moment(sqlite3_stmt *st, int i)
{
    if (sqlite3_column_type(st, i) != SQLITE_TEXT)
        return std::nullopt;
    return parseMoment(text(st, i));
}

QList<RawTodo> rawOpenTodos(sqlite3 *db, const std::string &query)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), int(query.size()), &st, nullptr);
    QList<RawTodo> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        RawTodo t;
        // The column numbers follow the select list of ops::detail::openTodosQuery, so a column
        // added or moved there has to be matched here.
        t.id = sqlite3_column_int64(st, 0);
        t.title = text(st, 1);
        t.projectId = optInt(st, 2);
        t.onDashboard = sqlite3_column_int(st, 3) == 1;
        t.boardCol = text(st, 4);
        t.priority = sqlite3_column_int(st, 5);
        t.sortOrder = sqlite3_column_int64(st, 6);
        t.dueAt = moment(st, 7);
        t.completedAt = moment(st, 8);
        t.createdAt = moment(st, 9).value_or(QDateTime());
        t.buildId = optInt(st, 10);
        t.recur = text(st, 11);
        out.append(std::move(t));
    }
    sqlite3_finalize(st);
    return out;
}

// RatioReporter::summary maps 0 and 1 to the same two words, so both places must change together.
const char *sortOf(const benchmark::State &state) { return state.range(0) == 0 ? "manual" : "due"; }

void BM_StoreOpenTodos(benchmark::State &state)
{
    const QString sort = QString::fromLatin1(sortOf(state));
    qsizetype n = 0;
    for (auto _ : state) {
        const QList<Todo> list = blockOn(ops::openTodos(AppDb::instance(), std::nullopt, sort));
        n = list.size();
        // Keeps the compiler from dropping a list whose contents are never read.
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["rows"] = double(n);
    state.SetLabel(sortOf(state));
}

void BM_RawOpenTodos(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    // The connection and the query text are made before the loop, so the timed part is preparing,
    // stepping and building the rows.
    sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string query = ops::detail::openTodosQuery(false, QString::fromLatin1(sortOf(state))).toStdString();
    size_t n = 0;
    for (auto _ : state) {
        const auto list = rawOpenTodos(db, query);
        n = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    sqlite3_close(db);
    state.counters["rows"] = double(n);
    state.SetLabel(sortOf(state));
}

BENCHMARK(BM_StoreOpenTodos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RawOpenTodos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Prints the store's time over the raw baseline's for each order once every run is in.
class RatioReporter : public bench::SummaryReporter {
protected:
    void summary() override
    {
        for (const char *arg : {"0", "1"}) {
            // The library appends further parts, such as the minimum time, after the argument, so
            // this is just the beginning of the registered name.
            const double store = timeOf(std::string("BM_StoreOpenTodos/") + arg + "/");
            const double raw = timeOf(std::string("BM_RawOpenTodos/") + arg + "/");
            // Both times must be above zero before the division, so an order lacking a usable time
            // on either side prints no line.
            if (store > 0 && raw > 0)
                std::printf("open to-dos, %s order: store %.2f ms, raw SQLite %.2f ms, ratio %.2fx (goal <= 1.5x)\n",
                            arg[0] == '0' ? "manual" : "due", store, raw, store / raw);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does at start-up
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the first call into AppDb, since a store opened earlier could not take its
    // location from the new value.
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Resets the store while the temporary directory still exists; dir removes it when main
    // returns.
    AppDb::resetForTests();
    return 0;
}
