// Shared by the benchmarks: a scratch data folder, a minimal to-do record, the raw SQLite
// helpers of the baselines, and a main that prints each store figure beside its baseline.
//
// Every benchmark registers pairs named "store/<work>" and "raw/<work>"; after the run one line
// per pair gives both times and their ratio. The scratch folder is on tmpfs (/dev/shm) when
// there is one, so the figures show the cost of the code rather than of the disk's flushes;
// VEXO_BENCH_DIR chooses another place.
#pragma once

#include "core/app_db.h"
#include "core/async.h"
#include "core/sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <sqlite3.h>

namespace vexo::bench {

// The columns a to-do record reads and writes; enough to make the row work realistic.
struct TodoRec {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> projectId;
    bool onDashboard = false;
    QString boardCol = QStringLiteral("backlog");
    int priority = 0;
    qint64 sortOrder = 0;
    std::optional<QString> dueAt, completedAt;
    QString createdAt;
    std::optional<qint64> buildId;
    QString recur;

    QVariantMap toRow() const
    {
        QVariantMap m;
        if (id)
            m.insert(QStringLiteral("id"), *id);
        m.insert(QStringLiteral("title"), title);
        m.insert(QStringLiteral("projectId"), projectId ? QVariant(*projectId) : QVariant());
        m.insert(QStringLiteral("onDashboard"), onDashboard ? 1 : 0);
        m.insert(QStringLiteral("boardCol"), boardCol);
        m.insert(QStringLiteral("priority"), priority);
        m.insert(QStringLiteral("sortOrder"), sortOrder);
        m.insert(QStringLiteral("dueAt"), dueAt ? QVariant(*dueAt) : QVariant());
        m.insert(QStringLiteral("completedAt"), completedAt ? QVariant(*completedAt) : QVariant());
        m.insert(QStringLiteral("createdAt"), createdAt);
        m.insert(QStringLiteral("buildId"), buildId ? QVariant(*buildId) : QVariant());
        m.insert(QStringLiteral("recur"), recur);
        return m;
    }
    static TodoRec fromRow(const Row &r)
    {
        TodoRec t;
        t.id = r.optInteger(u"id");
        t.title = r.requireText(u"title");
        t.projectId = r.optInteger(u"projectId");
        t.onDashboard = r.flag(u"onDashboard");
        t.boardCol = r.text(u"boardCol", QStringLiteral("backlog"));
        t.priority = int(r.integer(u"priority"));
        t.sortOrder = r.integer(u"sortOrder");
        t.dueAt = r.optText(u"dueAt");
        t.completedAt = r.optText(u"completedAt");
        t.createdAt = r.text(u"createdAt");
        t.buildId = r.optInteger(u"buildId");
        t.recur = r.text(u"recur");
        return t;
    }
    static TodoRec sample(int i)
    {
        TodoRec t;
        t.title = QStringLiteral("To-do number %1 with a realistic title").arg(i);
        t.projectId = i % 7 ? std::optional<qint64>(i % 50) : std::nullopt;
        t.onDashboard = i % 3 == 0;
        t.priority = i % 4;
        t.sortOrder = i;
        if (i % 5 == 0)
            t.dueAt = QStringLiteral("2026-04-01T09:00:00.000");
        t.createdAt = QStringLiteral("2026-03-01T08:00:00.000");
        return t;
    }
};

inline QString scratchRoot()
{
    const QByteArray chosen = qgetenv("VEXO_BENCH_DIR");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// One scratch folder for the whole run, removed at exit.
inline QTemporaryDir &scratch()
{
    static QTemporaryDir dir(QDir(scratchRoot()).filePath(QStringLiteral("vexo-bench-XXXXXX")));
    return dir;
}

// Points the store at a (new) data folder below the scratch folder and starts it afresh.
inline QString useDataFolder(const QString &name)
{
    const QString base = QDir(scratch().path()).filePath(name);
    QDir().mkpath(base);
    qputenv("LOCALAPPDATA", base.toLocal8Bit());
    AppDb::resetForTests();
    return QDir(base).filePath(QStringLiteral("VexoPortal"));
}

// ---- raw SQLite helpers for the baselines ----

inline sqlite3 *rawOpen(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open failed: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return db;
}

inline void rawExec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n  in %s\n", err ? err : "?", sql);
        std::abort();
    }
}

// Fills the store's database with n to-dos in one transaction (set-up, not measured).
inline void fillTodos(Sql &s, int n)
{
    Transaction tx(s);
    for (int i = 0; i < n; ++i)
        s.insert(QStringLiteral("todos"), TodoRec::sample(i).toRow());
    tx.commit();
}

// ---- the report ----

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            m_seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
        }
    }
    void printRatios() const
    {
        std::printf("\n%-44s %14s %14s %8s\n", "work", "store", "raw SQLite", "ratio");
        for (const auto &[name, storeSec] : m_seconds) {
            if (name.rfind("store/", 0) != 0)
                continue;
            const std::string work = name.substr(6);
            // "store/<work> (variant)" is compared with "raw/<work>".
            auto raw = m_seconds.find("raw/" + work.substr(0, work.find(" (")));
            if (raw == m_seconds.end())
                continue;
            const double ratio = storeSec / raw->second;
            std::printf("%-44s %11.3f ms %11.3f ms %7.2fx%s\n", work.c_str(), storeSec * 1e3, raw->second * 1e3, ratio,
                        ratio <= 1.5 ? "" : "  (over the 1.5x goal)");
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

inline int runAll(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!scratch().isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    AppDb::resetForTests();
    benchmark::Shutdown();
    return 0;
}

} // namespace vexo::bench

#define VEXO_BENCH_MAIN()                                                                                              \
    int main(int argc, char **argv) { return vexo::bench::runAll(argc, argv); }
