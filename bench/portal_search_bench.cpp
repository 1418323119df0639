// The assistant's search over every data section (PortalQuery::searchAll: its own read-only
// connection and thread, the guard on that connection, the text for the model) with 100k to-dos,
// 20k notes and 5k rows in each other section, against the same 19 LIKE statements stepped
// through the raw SQLite C API in this process.
#include "ai/portal_data.h"
#include "ai/portal_query.h"
#include "core/app_db.h"
#include "core/async.h"
#include "core/iso_time.h"
#include "summary_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace vexo;

namespace {

int rowsOf(const DataSection &s)
{
    if (s.table == QLatin1String("todos"))
        return 100000;
    if (s.table == QLatin1String("notes"))
        return 20000;
    return 5000;
}

// Every row carries text in its search columns; a few rows of each section hold "quokka".
void fill()
{
    AppDb::instance().runBlocking([](Sql &sql) {
        Transaction tx(sql);
        const QStringList numbers{"amount", "goalId", "projectId"};
        const QStringList moments{"startAt", "remindAt"};
        for (const DataSection &s : dataSections()) {
            QStringList cols = s.required + s.search;
            cols << s.titleColumn;
            cols.removeDuplicates();
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            Stmt st = sql.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(s.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            const int n = rowsOf(s);
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < cols.size(); ++c) {
                    const QString &col = cols.at(c);
                    if (numbers.contains(col))
                        st.bind(c + 1, qint64(1 + r % 50));
                    else if (col == QLatin1String("day"))
                        st.bind(c + 1, dayKey(QDate(2020, 1, 1).addDays(r)));
                    else if (moments.contains(col))
                        st.bind(c + 1, localIso(QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(qint64(r) * 3600)));
                    else
                        st.bind(c + 1, QStringLiteral("%1 %2 number %3 with some ordinary words%4")
                                           .arg(s.name, col)
                                           .arg(r)
                                           .arg(r % 997 == 5 ? QStringLiteral(" and a quokka") : QString()));
                }
                st.run();
                sqlite3_reset(st.handle());
            }
        }
        tx.commit();
    });
}

const char *queryOf(const benchmark::State &state) { return state.range(0) == 0 ? "quokka" : "ordinary"; }

// The raw baseline: the same statements, prepared once, bound and stepped; ids and titles read.
class RawSearch {
public:
    RawSearch()
    {
        sqlite3_open_v2(AppDb::instance().dbPath().toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        for (const DataSection &s : dataSections()) {
            QStringList conds;
            for (const QString &c : s.search)
                conds << QStringLiteral("COALESCE(%1,'') LIKE ?").arg(c);
            const std::string text = QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 LIMIT 5")
                                         .arg(s.titleColumn, s.table, conds.join(QStringLiteral(" OR ")))
                                         .toStdString();
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v3(m_db, text.c_str(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
            m_statements.emplace_back(st, int(s.search.size()));
        }
    }
    ~RawSearch()
    {
        for (auto &[st, binds] : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    size_t run(const std::string &pattern)
    {
        size_t hits = 0;
        for (auto &[st, binds] : m_statements) {
            for (int i = 1; i <= binds; ++i)
                sqlite3_bind_text(st, i, pattern.c_str(), int(pattern.size()), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
                ++hits;
            }
            sqlite3_reset(st);
        }
        return hits;
    }

private:
    sqlite3 *m_db = nullptr;
    std::vector<std::pair<sqlite3_stmt *, int>> m_statements;
};

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1))];
}

// The machine is shared with other work whose load changes by the second; so each iteration
// runs searchAll and then the raw statements, one right after the other, and the figures are
// the lower tenth of each kind's times and the median of the paired ratios.
void BM_Pair(benchmark::State &state)
{
    const QString q = QString::fromLatin1(queryOf(state));
    const std::string pattern = std::string("%") + queryOf(state) + "%";
    RawSearch raw;
    std::vector<double> oursMs, rawMs, ratios;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const QString text = blockOn(PortalQuery::searchAll(q));
        benchmark::DoNotOptimize(text.constData());
        oursMs.push_back(msSince(t0));
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(raw.run(pattern));
        rawMs.push_back(msSince(t0));
        ratios.push_back(oursMs.back() / rawMs.back());
    }
    state.SetLabel(queryOf(state));
    state.counters["ours_ms"] = quantile(oursMs, 0.1);
    state.counters["raw_ms"] = quantile(rawMs, 0.1);
    state.counters["ratio"] = quantile(ratios, 0.5);
}

BENCHMARK(BM_Pair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public bench::SummaryReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        SummaryReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration)
                m_runs[r.run_name.args] = r.counters;
    }

protected:
    void summary() override
    {
        for (const char *arg : {"0", "1"}) {
            const auto it = m_runs.find(arg);
            if (it == m_runs.end())
                continue;
            std::printf("search everything, %s (goal <= 1.5x): searchAll %.3f ms, raw SQLite %.3f ms, ratio %.2fx\n",
                        arg[0] == '0' ? "a rare word, every table scanned" : "a common word, 5 hits a section",
                        double(it->second.at("ours_ms")), double(it->second.at("raw_ms")),
                        double(it->second.at("ratio")));
        }
    }

private:
    std::map<std::string, benchmark::UserCounters> m_runs;
};

} // namespace

int main(int argc, char **argv)
{
    // searchAll runs on the reader's thread and the baseline on this one. On a shared machine two
    // cores can differ in speed by half (a busy sibling thread), which would decide the ratio; so
    // every thread of the process runs on the core it starts on. Nothing here runs in parallel:
    // searchAll's caller waits for it.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    pinLocalTimeZone(); // as the app does at start-up
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toLocal8Bit());
    AppDb::resetForTests();
    fill();
    blockOn(PortalQuery::searchAll(QStringLiteral("warm up")));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PortalQuery::reset();
    AppDb::resetForTests();
    return 0;
}
