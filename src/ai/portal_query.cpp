#include "ai/portal_query.h"

#include "ai/portal_data.h"
#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/sqlite.h"
#include "core/store_worker.h"

#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <sqlite3.h>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vexo {

namespace {

using Clock = std::chrono::steady_clock;

// What the connection's authorizer and progress handler share with the job that runs.
struct Guard {
    Clock::time_point deadline = Clock::time_point::max();
    bool timedOut = false;
    QString deniedTable; // the last table the authorizer refused
    // The names of the file's own tables and views, lower-cased, read before each job: a name
    // the authorizer meets that is none of them is a CTE's or a subquery's.
    QSet<QString> fileTables;
    bool internal = false; // reading those names: everything is allowed

    void learnTables(Sql &sql)
    {
        internal = true;
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{internal};
        fileTables.clear();
        for (const Row &r : sql.query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')")))
            fileTables.insert(r.text(u"name").toLower());
    }

    void arm()
    {
        deadline = Clock::now() + PortalQuery::kTimeLimit;
        timedOut = false;
        deniedTable.clear();
    }
    void disarm() { deadline = Clock::time_point::max(); }
};

bool readable(const char *table)
{
    return table && readableTables().contains(QString::fromUtf8(table), Qt::CaseInsensitive);
}

// A name read that is no table of the file: a CTE, a subquery or a table-valued function. The
// functions that show the file's insides are refused with the tables.
bool ownName(const Guard &guard, const char *table)
{
    if (!table)
        return false;
    const QString name = QString::fromUtf8(table).toLower();
    return !guard.fileTables.contains(name) && !name.startsWith(QLatin1String("sqlite_")) &&
           !name.startsWith(QLatin1String("pragma_")) && name != QLatin1String("dbstat");
}

// Reads of the sections' tables, the functions and CTEs that reads use, and table_info.
int authorize(void *ctx, int action, const char *a, const char *b, const char *, const char *)
{
    auto *guard = static_cast<Guard *>(ctx);
    if (guard->internal)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Denied unless listed: a table added by a newer version, by the user or by another
        // program is closed like the settings. A CTE's or a subquery's own reads are checked
        // where they reach a table.
        if (readable(a) || ownName(*guard, a))
            return SQLITE_OK;
        // Preparing a statement that uses a table-valued function such as json_each checks the
        // schema table's row ids as part of registering it.
        if (qstrcmp(a, "sqlite_master") == 0 && qstrcmp(b, "ROWID") == 0)
            return SQLITE_OK;
        guard->deniedTable = QString::fromUtf8(a ? a : "");
        return SQLITE_DENY;
    case SQLITE_UPDATE:
        // The same registration, on a connection that is opened read-only: nothing is written.
        return qstrcmp(a, "sqlite_master") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
        return qstricmp(a, "table_info") == 0 && readable(b) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

int progress(void *ctx)
{
    auto *guard = static_cast<Guard *>(ctx);
    if (Clock::now() < guard->deadline)
        return 0;
    guard->timedOut = true;
    return 1;
}

// The model's statements may run for seconds: the thread that runs them gives way to the
// interface and to the store's worker whenever they want the processor.
void lowerThisThreadsPriority()
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
}

// The connection and the thread it is used on; process-wide, as the store's own.
struct Reader {
    Guard guard;
    std::unique_ptr<Sql> conn; // touched on the worker only
    QString path;
    // The search's statements on this connection, prepared on first use; a null entry failed.
    QList<sqlite3_stmt *> search;
    bool searchPrepared = false;
    StoreWorker worker; // declared last: ends first, running what is still queued

    ~Reader()
    {
        worker.post([this] { close(); });
    }

    Sql &open(const QString &dbPath)
    {
        if (conn && path == dbPath)
            return *conn;
        static const bool lowered = (lowerThisThreadsPriority(), true);
        Q_UNUSED(lowered);
        close();
        auto c = std::make_unique<Sql>(dbPath, Sql::Mode::ReadOnly);
        try {
            c->execScript(QStringLiteral("PRAGMA query_only = 1"));
        } catch (const SqlError &) {
        }
        sqlite3 *h = c->handle();
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, PortalQuery::kValueLimit);
        // A write of the store holds its lock for milliseconds; wait for it rather than fail.
        sqlite3_busy_timeout(h, 2000);
        sqlite3_set_authorizer(h, &authorize, &guard);
        sqlite3_progress_handler(h, 100000, &progress, &guard);
        conn = std::move(c);
        path = dbPath;
        return *conn;
    }
    void close()
    {
        for (sqlite3_stmt *st : std::as_const(search))
            sqlite3_finalize(st);
        search.clear();
        searchPrepared = false;
        std::unique_ptr<Sql> old = std::move(conn);
        path.clear();
        try {
            old.reset();
        } catch (...) {
        }
    }
};

Reader &reader()
{
    static Reader r;
    return r;
}

// Runs fn(Sql &, Guard &) on the reader's thread, on the connection for the store's current
// file; the store is opened first so that the file exists and is upgraded.
template <typename F>
QCoro::Task<std::invoke_result_t<F &, Sql &, Guard &>> onReader(F fn)
{
    using R = std::invoke_result_t<F &, Sql &, Guard &>;
    co_await AppDb::instance().db();
    const QString path = AppDb::instance().dbPath();
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    reader().worker.post([promise, path, fn = std::move(fn)]() mutable {
        Reader &r = reader();
        try {
            Sql &sql = r.open(path);
            r.guard.learnTables(sql);
            r.guard.arm();
            struct Disarm {
                Guard &g;
                ~Disarm() { g.disarm(); }
            } disarm{r.guard};
            if constexpr (std::is_void_v<R>)
                fn(sql, r.guard);
            else
                promise->addResult(fn(sql, r.guard));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // Most answers take well under a millisecond: watching for that long costs less than being
    // woken by the future's watcher. A longer job is awaited as usual.
    const auto until = Clock::now() + std::chrono::milliseconds(1);
    while (!future.isFinished() && Clock::now() < until)
        std::this_thread::yield();
    co_return co_await future;
}

const QRegularExpression &banned()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(insert|update|delete|drop|alter|create|replace|attach|detach|vacuum|reindex|trigger|"
                       "pragma|begin|commit|rollback)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &leading()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(select|with)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString realText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double a = std::fabs(v);
    if (a != 0 && (a >= 1e21 || a < 1e-6))
        return QString::number(v, 'e', QLocale::FloatingPointShortest);
    QString s = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

QString deniedSentence(const QString &table)
{
    return QStringLiteral("The table \"") + table +
           QStringLiteral("\" is not open to the assistant. It can read these tables: ") +
           readableTables().join(QStringLiteral(", ")) + QLatin1Char('.');
}

const QString kTimedOut =
    QStringLiteral("The query ran longer than 5 seconds and was stopped. Add a LIMIT or an aggregate.");

QString describeTable(Sql &sql, const DataSection &s)
{
    QStringList cols;
    try {
        for (const Row &r : sql.query(QStringLiteral("PRAGMA table_info(%1)").arg(Sql::checkedIdentifier(s.table)))) {
            const QString type = r.text(u"type");
            cols << (type.isEmpty() ? r.text(u"name") : r.text(u"name") + QLatin1Char(' ') + type);
        }
    } catch (const SqlError &) {
        return {};
    }
    if (cols.isEmpty())
        return {};
    return s.name + QStringLiteral(" (table \"") + s.table + QStringLiteral("\")\n  ") +
           cols.join(QStringLiteral(", "));
}

qint64 count(Sql &sql, const QString &table, const QString &where = {}, const QVariantList &params = {})
{
    try {
        QString q = QStringLiteral("SELECT COUNT(*) c FROM ") + Sql::checkedIdentifier(table);
        if (!where.isEmpty())
            q += QStringLiteral(" WHERE ") + where;
        return sql.scalar(q, params).toLongLong();
    } catch (const SqlError &) {
        return -1;
    }
}

double sum(Sql &sql, const QString &query)
{
    try {
        const QVariant v = sql.scalar(query);
        return v.isNull() ? 0 : v.toDouble();
    } catch (const SqlError &) {
        return 0;
    }
}

double monthlySubscriptions(Sql &sql)
{
    try {
        double m = 0;
        for (const Row &r : sql.query(QStringLiteral("SELECT price, cycle, status FROM subscriptions"))) {
            if (r.text(u"status").toLower() != QLatin1String("active"))
                continue;
            const double price = r.real(u"price", 0);
            const QString cycle = r.text(u"cycle").toLower();
            if (cycle.startsWith(QLatin1String("year")))
                m += price / 12.0;
            else if (cycle.startsWith(QLatin1String("week")))
                m += price * 4.345;
            else
                m += price;
        }
        return m;
    } catch (const SqlError &) {
        return 0;
    }
}

QString money(double v) { return QString::number(v, 'f', 2); }

} // namespace

void PortalQuery::reset()
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> f = done->future();
    done->start();
    reader().worker.post([done] {
        reader().close();
        done->finish();
    });
    f.waitForFinished();
}

std::optional<QString> PortalQuery::refuse(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    if (text.isEmpty())
        return QStringLiteral("The query was empty.");
    if (text.contains(QLatin1Char(';')))
        return QStringLiteral("Send one statement at a time — no semicolons.");
    if (!leading().match(text).hasMatch())
        return QStringLiteral("Only SELECT (or WITH ... SELECT) can be run here. To change a record use "
                              "create_record or update_record.");
    const QRegularExpressionMatch m = banned().match(text);
    if (m.hasMatch())
        return QStringLiteral("The word \"") + m.captured(1) +
               QStringLiteral("\" is not allowed in a query. This tool reads; it never writes.");
    return std::nullopt;
}

QCoro::Task<QString> PortalQuery::select(QString sql)
{
    if (const auto refusal = refuse(sql))
        co_return *refusal;
    QString statement = sql.trimmed();
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    auto job = onReader([statement](Sql &db, Guard &guard) -> QString {
        QStringList header;
        QStringList lines;
        qint64 total = 0;
        bool more = false;
        try {
            Stmt st = db.prepare(statement, false);
            while (st.step()) {
                if (total == kFetchedRows) {
                    more = true; // stepped one row past the cap: there are more
                    break;
                }
                ++total;
                if (header.isEmpty())
                    for (int i = 0; i < st.columnCount(); ++i)
                        header << st.columnName(i);
                if (total > kShownRows)
                    continue;
                QStringList cells;
                for (int i = 0; i < st.columnCount(); ++i)
                    cells << _cell(st.column(i));
                lines << cells.join(QStringLiteral(" | "));
            }
        } catch (const SqlError &e) {
            if (guard.timedOut)
                return kTimedOut;
            if (!guard.deniedTable.isEmpty())
                return deniedSentence(guard.deniedTable);
            return QStringLiteral("SQLite rejected that query: ") + e.message() +
                   QStringLiteral("\nCall describe_data to check the table and column names.");
        }
        if (total == 0)
            return QStringLiteral("No rows matched.");
        QString out = header.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        for (const QString &line : lines)
            out += line + QLatin1Char('\n');
        if (more)
            out +=
                QStringLiteral("… more than %1 rows not shown (more than %2 in total). Add a LIMIT or an aggregate.\n")
                    .arg(kFetchedRows - kShownRows)
                    .arg(kFetchedRows);
        else if (total > kShownRows)
            out += QStringLiteral("… %1 more rows not shown (%2 total). Add a LIMIT or an aggregate.\n")
                       .arg(total - kShownRows)
                       .arg(total);
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        return out;
    });
    co_return co_await job;
}

QString PortalQuery::_cell(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
        text = realText(value.toDouble());
        break;
    case QMetaType::QByteArray:
        text = QStringLiteral("x'") + QString::fromLatin1(value.toByteArray().left(kCellLength).toHex()) +
               QLatin1Char('\'');
        break;
    default:
        text = value.toString();
    }
    return ellipsize(oneLine(text).trimmed(), kCellLength);
}

QCoro::Task<QString> PortalQuery::describe(std::optional<QString> section)
{
    if (section && !section->trimmed().isEmpty()) {
        const auto s = sectionByName(*section);
        if (!s)
            co_return QStringLiteral("There is no section called \"") + *section +
                QStringLiteral("\". The sections are: ") + sectionNameList() + QLatin1Char('.');
        const DataSection one = *s;
        auto job = onReader([one](Sql &sql, Guard &) { return describeTable(sql, one); });
        const QString text = co_await job;
        co_return text.isEmpty() ? QStringLiteral("That table does not exist in this save.") : text;
    }
    auto job = onReader([](Sql &sql, Guard &) {
        QString out = QStringLiteral("Sections, and the tables behind them.\nQuery them with query_data using the "
                                     "table name.\n\n");
        for (const DataSection &s : dataSections()) {
            const QString d = describeTable(sql, s);
            if (!d.isEmpty())
                out += d + QStringLiteral("\n\n");
        }
        out += QStringLiteral(
            "Joins worth knowing: todos.projectId, notes.projectId, reminders.projectId, goals.projectId, "
            "builds.projectId and focus_sessions.projectId all point at projects.id. goal_milestones.goalId points "
            "at goals.id. fin_entries.profileId points at fin_profiles.id.");
        return out.trimmed();
    });
    co_return co_await job;
}

QCoro::Task<QString> PortalQuery::overview()
{
    const QString today = todayKey();
    auto job = onReader([today](Sql &sql, Guard &) {
        QString out = QStringLiteral("SECTION COUNTS\n");
        for (const DataSection &s : dataSections()) {
            const qint64 n = count(sql, s.table);
            if (n >= 0)
                out += QStringLiteral("- %1: %2\n").arg(s.name).arg(n);
        }
        out += QStringLiteral("\nHEADLINES\n");
        if (const qint64 n = count(sql, QStringLiteral("todos"), QStringLiteral("completedAt IS NULL")); n >= 0)
            out += QStringLiteral("- open to-dos: %1\n").arg(n);
        if (const qint64 n = count(sql, QStringLiteral("events"), QStringLiteral("date(startAt) >= date(?)"), {today});
            n >= 0)
            out += QStringLiteral("- upcoming events: %1\n").arg(n);
        const double owned = sum(sql, QStringLiteral("SELECT SUM(price) FROM inventory WHERE ownedFlag = 1"));
        if (owned > 0)
            out += QStringLiteral("- inventory value (owned): %1\n").arg(money(owned));
        const double monthly = monthlySubscriptions(sql);
        if (monthly > 0)
            out += QStringLiteral("- subscriptions: %1 per month (%2 per year)\n")
                       .arg(money(monthly), money(monthly * 12));
        if (const qint64 n = count(sql, QStringLiteral("goals"), QStringLiteral("status = 'active'")); n >= 0)
            out += QStringLiteral("- active goals: %1\n").arg(n);
        try {
            QStringList parts;
            for (const Row &r :
                 sql.query(QStringLiteral("SELECT status, COUNT(*) c FROM projects GROUP BY status ORDER BY c DESC"))) {
                const QVariant status = r.value(u"status");
                parts << (status.isNull() ? QStringLiteral("null") : status.toString()) + QStringLiteral(": ") +
                             QString::number(r.integer(u"c"));
            }
            if (!parts.isEmpty())
                out += QStringLiteral("- projects by status: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('\n');
        } catch (const SqlError &) {
        }
        out += QStringLiteral("\nUse describe_data for columns, then query_data for anything more specific.");
        return out.trimmed();
    });
    co_return co_await job;
}

QCoro::Task<QString> PortalQuery::searchAll(QString query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        co_return QStringLiteral("Give me something to search for.");
    auto job = onReader([q](Sql &sql, Guard &) {
        // The sections with search columns and their statements; the statements are prepared
        // once per connection and kept, since a search runs all of them.
        static const QList<std::pair<DataSection, QByteArray>> sections = [] {
            QList<std::pair<DataSection, QByteArray>> out;
            for (const DataSection &s : dataSections()) {
                if (s.search.isEmpty())
                    continue;
                QStringList conds;
                for (const QString &c : s.search)
                    conds << QStringLiteral("COALESCE(%1,'') LIKE ?").arg(c);
                out.append({s, QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 LIMIT %4")
                                   .arg(s.titleColumn, s.table, conds.join(QStringLiteral(" OR ")))
                                   .arg(kSearchHits)
                                   .toUtf8()});
            }
            return out;
        }();
        Reader &r = reader();
        if (!r.searchPrepared) {
            for (const auto &[s, statement] : sections) {
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v3(sql.handle(), statement.constData(), int(statement.size()),
                                       SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
                    sqlite3_finalize(st);
                    st = nullptr; // a missing table: the section is skipped
                }
                r.search.append(st);
            }
            r.searchPrepared = true;
        }
        const QByteArray pattern = (QLatin1Char('%') + q + QLatin1Char('%')).toUtf8();
        QString out;
        for (qsizetype i = 0; i < sections.size(); ++i) {
            sqlite3_stmt *st = r.search.at(i);
            if (!st)
                continue;
            const DataSection &s = sections.at(i).first;
            for (int b = 1; b <= s.search.size(); ++b)
                sqlite3_bind_text(st, b, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
            QString hits;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
                QString title = text ? QString::fromUtf8(text, sqlite3_column_bytes(st, 1)) : QString();
                if (title.contains(QLatin1Char('\n')) || title.contains(QLatin1Char('\r')))
                    title = oneLine(title);
                hits += QLatin1String("  #");
                hits += QString::number(sqlite3_column_int64(st, 0));
                hits += QLatin1Char(' ');
                hits += ellipsize(title.trimmed(), kTitleLength);
                hits += QLatin1Char('\n');
            }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                continue; // a failure skips the section
            if (!hits.isEmpty())
                out += s.name + QStringLiteral(":\n") + hits;
        }
        if (out.isEmpty())
            return QStringLiteral("Nothing anywhere matches \"") + q + QStringLiteral("\".");
        return out.trimmed();
    });
    co_return co_await job;
}

QCoro::Task<QList<PortalProject>> PortalQuery::findProjects(QString name)
{
    auto job = onReader([name](Sql &sql, Guard &) {
        const QString key = name.trimmed().toLower();
        QList<PortalProject> rows;
        if (key.isEmpty())
            return rows;
        for (const Row &r : sql.query(QStringLiteral("SELECT id, name, status FROM projects ORDER BY sortOrder, name")))
            rows.append({r.integer(u"id"), r.text(u"name"), r.text(u"status")});
        const std::function<bool(const QString &)> tests[] = {
            [&](const QString &n) { return n == key; },
            [&](const QString &n) { return n.startsWith(key); },
            [&](const QString &n) { return n.contains(key); },
        };
        for (const auto &test : tests) {
            QList<PortalProject> hits;
            for (const PortalProject &p : rows)
                if (test(p.name.toLower()))
                    hits.append(p);
            if (!hits.isEmpty())
                return hits;
        }
        return QList<PortalProject>{};
    });
    co_return co_await job;
}

} // namespace vexo
