#include "core/sqlite_tap.h"
#include "core/tables.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

namespace vexo::sqlite_tap {

namespace {
// What each name of the file's schema counts as in a recording; a name it lacks counts as
// nothing. Read afresh for every statement prepared during a recording: a recording is a test's.
// `triggers` gets the names of the file's triggers.
QHash<QString, QString> countedNames(sqlite3 *db, Sql::Tap &tap, QSet<QString> &triggers)
{
    static const QRegularExpression contentOption(QStringLiteral(R"(\bcontent\s*=\s*['"]?([A-Za-z_][A-Za-z0-9_]*))"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> counted;
    QHash<QString, QString> virtuals; // a virtual table's name: what it counts as
    QStringList plain;
    tap.internal = true;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM main.sqlite_schema WHERE type IN ('table', 'trigger')", -1,
                           &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            if (qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "trigger") == 0) {
                triggers.insert(name);
                continue;
            }
            if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            if (sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive)) {
                // An index over another table's rows (FTS with content=) answers for those rows.
                const QRegularExpressionMatch m = contentOption.match(sql);
                virtuals.insert(name, m.hasMatch() ? m.captured(1) : name);
            } else {
                plain << name;
            }
        }
    }
    sqlite3_finalize(st);
    tap.internal = false;
    for (const QString &name : plain) {
        QString as = name;
        // A virtual table's shadow tables (<name>_data, <name>_idx, …) count as it does.
        for (auto it = virtuals.cbegin(); it != virtuals.cend(); ++it) {
            const qsizetype n = it.key().size();
            if (name.size() > n + 1 && name.startsWith(it.key()) && name.at(n) == u'_' &&
                !name.mid(n + 1).contains(u'_'))
                as = it.value();
        }
        counted.insert(name, as);
    }
    for (auto it = virtuals.cbegin(); it != virtuals.cend(); ++it)
        counted.insert(it.key(), it.value());
    return counted;
}

} // namespace

// Records the tables a statement prepared during a recording names (core/table_recording.h),
// then asks the connection's guard, if it has one.
int tapAuthorize(void *ctx, int action, const char *a, const char *b, const char *dbName, const char *inner)
{
    auto *tap = static_cast<Sql::Tap *>(ctx);
    if (tap->internal)
        return SQLITE_OK;
    // Only the file's own tables: a temporary table is no table of the store. A read of a
    // table's rows alone (count(*)) comes with no database name.
    if (tap->writes && a && (!dbName || qstrcmp(dbName, "main") == 0)) {
        switch (action) {
        case SQLITE_READ:
            if (!tap->reads)
                break;
            if (inner)
                tap->innerReads->insert({QString::fromUtf8(a), QString::fromUtf8(inner)});
            else
                tap->reads->insert(QString::fromUtf8(a));
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            tap->writes->insert(QString::fromUtf8(a));
            break;
        default:
            break;
        }
    }
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
        tap->countedStale = true; // the kept names may no longer be the schema's
        break;
    default:
        break;
    }
    return tap->guard ? tap->guard(tap->guardCtx, action, a, b, dbName, inner) : SQLITE_OK;
}

std::shared_ptr<const StatementTables> countedTables(sqlite3 *db, Sql::Tap &tap, const Captured &captured)
{
    auto tables = std::make_shared<StatementTables>();
    if (captured.reads.isEmpty() && captured.writes.isEmpty() && captured.innerReads.isEmpty())
        return tables;
    QSet<QString> triggers;
    const QHash<QString, QString> counted = countedNames(db, tap, triggers);
    const auto add = [&](const QString &name, QStringList &out) {
        const QString as = counted.value(name);
        if (!as.isEmpty() && !out.contains(as))
            out << as;
    };
    for (const QString &name : captured.reads)
        add(name, tables->reads);
    // A view's reads are the statement's; a trigger's are the write's that fires it, not what
    // the statement reads.
    for (const auto &[name, inner] : captured.innerReads)
        if (!triggers.contains(inner))
            add(name, tables->reads);
    for (const QString &name : captured.writes)
        add(name, tables->writes);
    return tables;
}

std::shared_ptr<const QStringList> countedWrites(sqlite3 *db, Sql::Tap &tap, const Captured &captured)
{
    if (captured.writes.isEmpty())
        return {};
    const auto refresh = [&] {
        QSet<QString> triggers;
        tap.counted = countedNames(db, tap, triggers);
        tap.countedStale = false;
    };
    if (tap.countedStale)
        refresh();
    else
        for (const QString &name : captured.writes)
            if (!tap.counted.contains(name) && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
                refresh(); // another connection changed the schema
                break;
            }
    auto out = std::make_shared<QStringList>();
    for (const QString &name : captured.writes) {
        // The sync triggers' switch: set and emptied again inside one job, it holds nothing to show.
        if (name == table::kSyncGuard)
            continue;
        const QString as = tap.counted.value(name);
        if (!as.isEmpty() && !out->contains(as))
            out->append(as);
    }
    if (out->isEmpty())
        return {};
    std::sort(out->begin(), out->end());
    return out;
}

} // namespace vexo::sqlite_tap

namespace vexo {

// A connection's guard and its record of written tables, beside the authorizer that feeds them.
void Sql::guardWith(Authorizer fn, void *ctx)
{
    m_tap->guard = fn;
    m_tap->guardCtx = ctx;
}

void Sql::noteWritten(const std::shared_ptr<const QStringList> &tables)
{
    // A statement run again and again in one job adds its names once.
    if (tables == m_lastWritten)
        return;
    m_lastWritten = tables;
    for (const QString &t : *tables)
        if (!m_written->contains(t))
            m_written->append(t);
}

} // namespace vexo
