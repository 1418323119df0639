#include "core/store_changes.h"

#include "core/app_db.h"

#include <algorithm>

namespace vexo {

namespace {

QStringList &current()
{
    thread_local QStringList tables;
    return tables;
}

bool &merged()
{
    thread_local bool fromElsewhere = false;
    return fromElsewhere;
}

// `read` ending in "*" reads every name that starts with what comes before it.
bool meet(const QString &a, const QString &b)
{
    if (b.endsWith(QLatin1Char('*')))
        return a.startsWith(QStringView(b).chopped(1));
    if (a == b)
        return true;
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    return longer.size() > shorter.size() && longer.startsWith(shorter) && longer.at(shorter.size()) == u'/';
}

// Whether `named` holds a finer name of `table` ("settings/<key>" of "settings").
bool refines(const QStringList &named, const QString &table)
{
    for (const QString &n : named)
        if (n.size() > table.size() && n.at(table.size()) == u'/' && n.startsWith(table))
            return true;
    return false;
}

// The hand-named tables and every table that SQLite says the jobs that ended since the last
// notice wrote rows in, so that a name a write forgot still reaches the views reading it. A
// finer hand name stands for the table it refines in the job it speaks for: the one job that
// ended, or a job that wrote only what the names cover; any other job's tables go whole.
QStringList withWritten(QStringList named, const QList<QStringList> &written)
{
    for (const QStringList &job : written) {
        const auto covered = [&](const QString &t) { return named.contains(t) || refines(named, t); };
        const bool refined = written.size() == 1 || std::all_of(job.cbegin(), job.cend(), covered);
        for (const QString &t : job)
            if (!named.contains(t) && !(refined && refines(named, t)))
                named.append(t);
    }
    return named;
}

} // namespace

void bumpTables(AppDb &db, QStringList tables, bool touch)
{
    // No names: the write may have touched anything, which says more than any list.
    const QList<QStringList> written = db._takeWritten();
    if (!tables.isEmpty() && !written.isEmpty())
        tables = withWritten(std::move(tables), written);
    // The notice is delivered to the slots of this thread before advance() returns.
    current() = std::move(tables);
    struct Clear {
        ~Clear() { current().clear(); }
    } clear;
    db._bump(touch);
}

void bumpMergedTables(AppDb &db, QStringList tables)
{
    merged() = true;
    struct Clear {
        ~Clear() { merged() = false; }
    } clear;
    bumpTables(db, std::move(tables), false);
}

const QStringList &lastTouchedTables() { return current(); }

bool lastTablesMerged() { return merged(); }

bool touchesTables(const QStringList &touched, const QStringList &read)
{
    if (touched.isEmpty())
        return true;
    for (const QString &t : touched)
        for (const QString &r : read)
            if (meet(t, r))
                return true;
    return false;
}

} // namespace vexo
