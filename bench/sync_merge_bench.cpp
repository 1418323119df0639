// Merging another installation's export document: 100k to-dos in 1k projects, all new here, so
// every row is inserted, every to-do's project link translated through the project's uid and
// every uid looked up. The baseline inserts the same rows (the same columns and values, links
// already translated) with prepared statements of the raw SQLite C API in one transaction, into
// the same kind of fresh database. Goal: the merge takes at most 2x the baseline.
#include "bench_common.h"
#include "summary_reporter.h"

#include "core/iso_time.h"
#include "services/backup.h"
#include "services/sync_merge.h"

#include <QJsonArray>
#include <QJsonObject>
#include <variant>
#include <vector>

using namespace vexo;
using namespace vexo::bench;

namespace {

constexpr int kProjects = 1000;
constexpr int kTodos = 100000;
// Counted up by both benchmarks and put into each folder name, so no iteration meets the rows an
// earlier one inserted.
int g_round = 0;

// Holds the export that both benchmarks read. It starts as an empty object, so makeDocument has to
// run before either of them.
QJsonObject &document()
{
    static QJsonObject doc;
    return doc;
}

// The other installation: its rows are made through its own store and exported as it would.
void makeDocument()
{
    useDataFolder(QStringLiteral("source"));
    AppDb &db = AppDb::instance();
    db.runBlocking([](Sql &s) {
        Transaction tx(s);
        // Projects go in before the to-dos, whose links name them by id.
        for (int p = 0; p < kProjects; ++p)
            s.exec(QStringLiteral("INSERT INTO projects (name, tagline, sortOrder) VALUES (?, ?, ?)"),
                   {QStringLiteral("Project %1").arg(p), QStringLiteral("A tagline for project %1").arg(p), p});
        for (int i = 0; i < kTodos; ++i) {
            TodoRec t = TodoRec::sample(i);
            // Spreads the to-dos evenly, 100 to a project, over the ids 1 to 1000: i = 0 gives 1,
            // i = 999 gives 1000 and i = 1000 gives 1 again. This counts on the projects having
            // received those ids in order of insertion.
            t.projectId = 1 + i % kProjects;
            s.insert(QStringLiteral("todos"), t.toRow());
        }
        tx.commit();
    });
    const QByteArray text = blockOn(BackupService::exportString());
    QJsonObject tables = BackupService::decodeTables(text, QStringLiteral("no tables"));
    // Only the two tables: the seeds of a fresh database are the same on both sides anyway.
    document() = QJsonObject{
        {QStringLiteral("tables"), QJsonObject{{QStringLiteral("projects"), tables.value(QStringLiteral("projects"))},
                                               {QStringLiteral("todos"), tables.value(QStringLiteral("todos"))}}}};
    AppDb::resetForTests();
}

void storeMerge(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        useDataFolder(QStringLiteral("merge-store-%1").arg(++g_round));
        // An empty job makes the store open its database and create the tables while the clock is
        // paused, so the timed part is the merge alone.
        AppDb::instance().runBlocking([](Sql &) {});
        const QJsonObject doc = document();
        state.ResumeTiming();
        const MergeResult r = blockOn(SyncMerge::mergeDataset(doc));
        state.PauseTiming();
        // Expects 1,000 + 100,000 = 101,000 changes. A merge that skipped rows would look fast, so
        // it ends the benchmark with an error instead of giving a time.
        if (r.changes != kProjects + kTodos) {
            state.SkipWithError("the merge did not insert every row");
            break;
        }
        AppDb::resetForTests();
        state.ResumeTiming();
    }
    state.counters["rows"] = kProjects + kTodos;
}

// The document's rows as plain values, ids dropped, ready to bind.
using Value = std::variant<std::monostate, qint64, double, std::string>;
struct PlainTable {
    std::string insert;
    std::vector<std::vector<Value>> rows;
    // Stays -1 for a table without a link; no column index equals that, so every value is then
    // bound as it is.
    int linkCol = -1; // todos.projectId: the other side's project id
};

// Turns one table of the document into an INSERT text and rows of values in the same column order.
// The columns come from the first row's keys, so the table needs at least one row, and a key that
// a later row lacks becomes NULL.
PlainTable plain(const QString &table, const QString &link)
{
    PlainTable out;
    const QJsonArray rows = document().value(QStringLiteral("tables")).toObject().value(table).toArray();
    QStringList cols = rows.first().toObject().keys();
    cols.removeAll(QStringLiteral("id"));
    // Looked up after the id column is gone, so the position agrees with the value's place in each
    // row.
    out.linkCol = int(cols.indexOf(link));
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    // Columns name and tagline of projects would give "INSERT INTO projects (name,tagline) VALUES
    // (?,?)". SQLite assigns the ids, as id is not among the columns.
    out.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                     .toStdString();
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        std::vector<Value> row;
        for (const QString &c : cols) {
            // JSON has one number type, so whole numbers are told apart by a round trip: 3 comes
            // back as 3 and is kept as an integer, while for 2.5 toInteger gives 0, which differs,
            // and it stays a double. A value that is neither string nor number becomes NULL.
            const QJsonValue x = o.value(c);
            if (x.isString())
                row.emplace_back(x.toString().toStdString());
            else if (x.isDouble() && double(x.toInteger()) == x.toDouble())
                row.emplace_back(x.toInteger());
            else if (x.isDouble())
                row.emplace_back(x.toDouble());
            else
                row.emplace_back();
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

void rawInsert(benchmark::State &state)
{
    // Converted once, ahead of the timed loop. Both tables also outlive every statement below,
    // which the SQLITE_STATIC text bindings need because SQLite keeps only a pointer to the text.
    const PlainTable projects = plain(QStringLiteral("projects"), QString());
    const PlainTable todos = plain(QStringLiteral("todos"), QStringLiteral("projectId"));
    for (auto _ : state) {
        state.PauseTiming();
        const QString data = useDataFolder(QStringLiteral("merge-raw-%1").arg(++g_round));
        // The store creates the database with its tables, then is reset before the same file is
        // opened through the C API.
        AppDb::instance().runBlocking([](Sql &) {});
        AppDb::resetForTests();
        sqlite3 *db = rawOpen(QDir(data).filePath(QStringLiteral("vexo_portal.db")));
        state.ResumeTiming();
        rawExec(db, "BEGIN");
        // Maps a project's id in the document to its id in this database. Ids start at 1, so slot
        // 0 is unused and the size is one more than the number of projects.
        std::vector<qint64> localProject(kProjects + 1, 0);
        // The order matters: the projects fill localProject, and the to-dos then read their links
        // from it.
        for (const PlainTable *t : {&projects, &todos}) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, t->insert.c_str(), -1, &st, nullptr);
            int n = 0;
            for (const auto &row : t->rows) {
                // Parameters are numbered from 1, hence i + 1. Each column is bound for each row,
                // NULL included, because sqlite3_reset keeps the previous row's bindings.
                for (int i = 0; i < int(row.size()); ++i) {
                    const Value &v = row[i];
                    if (i == t->linkCol && std::holds_alternative<qint64>(v))
                        sqlite3_bind_int64(st, i + 1, localProject[std::get<qint64>(v)]);
                    else if (std::holds_alternative<qint64>(v))
                        sqlite3_bind_int64(st, i + 1, std::get<qint64>(v));
                    else if (std::holds_alternative<double>(v))
                        sqlite3_bind_double(st, i + 1, std::get<double>(v));
                    else if (const auto *s = std::get_if<std::string>(&v))
                        sqlite3_bind_text(st, i + 1, s->data(), int(s->size()), SQLITE_STATIC);
                    else
                        sqlite3_bind_null(st, i + 1);
                }
                // Any failed insert stops the process, so a time is never reported for an
                // incomplete set of rows.
                if (sqlite3_step(st) != SQLITE_DONE)
                    std::abort();
                sqlite3_reset(st);
                // Takes the nth project row to be the one with id n in the document, which holds
                // while the export lists projects by ascending id from 1.
                if (t == &projects)
                    localProject[++n] = sqlite3_last_insert_rowid(db);
            }
            sqlite3_finalize(st);
        }
        rawExec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.counters["rows"] = kProjects + kTodos;
}

class MergeReporter : public SummaryReporter {
protected:
    void summary() override
    {
        // The prefixes must match the beginnings of the names registered below. timeOf returns 0
        // for a benchmark that a filter left out, and the ratio is then not printed.
        const double store = timeOf("store/merge");
        const double raw = timeOf("raw/insert");
        if (store > 0 && raw > 0)
            std::printf("merge of 100k to-dos in 1k new projects: store %.1f ms, raw SQLite inserts %.1f ms, "
                        "ratio %.2fx (goal <= 2x)\n",
                        store, raw, store / raw);
    }
};

} // namespace

BENCHMARK(storeMerge)->Name("store/merge 100k to-dos in 1k projects")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(rawInsert)->Name("raw/insert 100k to-dos in 1k projects")->Unit(benchmark::kMillisecond)->Iterations(3);

// The scratch folder is checked before anything is written to it, and the document is built before
// the run because both benchmarks start from it.
int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!scratch().isValid())
        return 1;
    makeDocument();
    MergeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    AppDb::resetForTests();
    return 0;
}
