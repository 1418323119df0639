#include "core/store_changes.h"

#include "core/app_db.h"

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

} // namespace

void bumpTables(AppDb &db, QStringList tables, bool touch)
{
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
