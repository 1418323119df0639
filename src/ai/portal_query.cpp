#include "ai/portal_query.h"

#include "ai/portal_data.h"
#include "core/iso_time.h"
#include "core/ops/assistant_ops.h"
#include "core/ops/assistant_read_ops.h"
#include "core/store_reader.h"

#include <QRegularExpression>
#include <cmath>

namespace vexo {

namespace {

// The assistant reads through the store's reader: only the data sections' tables, each statement
// stopped after kTimeLimit, no value over kValueLimit bytes.
StoreReader::Limits limits() { return {readableTables(), PortalQuery::kTimeLimit, PortalQuery::kValueLimit}; }

template <typename F>
auto onReader(F fn)
{
    return StoreReader::instance().guarded(limits(), std::move(fn));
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
        for (const ops::TableColumn &c : ops::tableColumns(sql, s.table))
            cols << (c.type.isEmpty() ? c.name : c.name + QLatin1Char(' ') + c.type);
    } catch (const SqlError &) {
        return {};
    }
    if (cols.isEmpty())
        return {};
    return s.name + QStringLiteral(" (table \"") + s.table + QStringLiteral("\")\n  ") +
           cols.join(QStringLiteral(", "));
}

QString money(double v) { return QString::number(v, 'f', 2); }

} // namespace

void PortalQuery::reset() { StoreReader::instance().close(); }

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
    auto job = onReader([statement](Sql &db, const StoreReader::Guard &guard) -> QString {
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
        auto job = onReader([one](Sql &sql, const StoreReader::Guard &) { return describeTable(sql, one); });
        const QString text = co_await job;
        co_return text.isEmpty() ? QStringLiteral("That table does not exist in this save.") : text;
    }
    auto job = onReader([](Sql &sql, const StoreReader::Guard &) {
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
    auto job = onReader([today](Sql &sql, const StoreReader::Guard &) {
        QString out = QStringLiteral("SECTION COUNTS\n");
        for (const DataSection &s : dataSections())
            if (const auto n = ops::rowCount(sql, s.table))
                out += QStringLiteral("- %1: %2\n").arg(s.name).arg(*n);
        out += QStringLiteral("\nHEADLINES\n");
        if (const auto n = ops::openTodoCount(sql))
            out += QStringLiteral("- open to-dos: %1\n").arg(*n);
        if (const auto n = ops::upcomingEventCount(sql, today))
            out += QStringLiteral("- upcoming events: %1\n").arg(*n);
        const double owned = ops::ownedInventoryValue(sql);
        if (owned > 0)
            out += QStringLiteral("- inventory value (owned): %1\n").arg(money(owned));
        const double monthly = ops::monthlySubscriptionCost(sql);
        if (monthly > 0)
            out += QStringLiteral("- subscriptions: %1 per month (%2 per year)\n")
                       .arg(money(monthly), money(monthly * 12));
        if (const auto n = ops::activeGoalCount(sql))
            out += QStringLiteral("- active goals: %1\n").arg(*n);
        QStringList parts;
        for (const ops::StatusCount &c : ops::projectStatusCounts(sql))
            parts << (c.status.isNull() ? QStringLiteral("null") : c.status.toString()) + QStringLiteral(": ") +
                         QString::number(c.count);
        if (!parts.isEmpty())
            out += QStringLiteral("- projects by status: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('\n');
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
    auto job = onReader([q](Sql &sql, const StoreReader::Guard &) {
        // The sections with search columns, in the sections' order.
        static const auto [names, tables] = [] {
            QStringList n;
            QList<ops::SearchedTable> t;
            for (const DataSection &s : dataSections())
                if (!s.search.isEmpty()) {
                    n << s.name;
                    t.append({s.table, s.titleColumn, s.search});
                }
            return std::pair{n, t};
        }();
        const QList<QList<ops::IdTitle>> found = ops::searchTables(sql, tables, q, kSearchHits);
        QString out;
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (found.at(i).isEmpty())
                continue;
            QString hits;
            for (const ops::IdTitle &h : found.at(i)) {
                QString title = h.title;
                if (title.contains(QLatin1Char('\n')) || title.contains(QLatin1Char('\r')))
                    title = oneLine(title);
                hits += QLatin1String("  #");
                hits += QString::number(h.id);
                hits += QLatin1Char(' ');
                hits += ellipsize(title.trimmed(), kTitleLength);
                hits += QLatin1Char('\n');
            }
            out += names.at(i) + QStringLiteral(":\n") + hits;
        }
        if (out.isEmpty())
            return QStringLiteral("Nothing anywhere matches \"") + q + QStringLiteral("\".");
        return out.trimmed();
    });
    co_return co_await job;
}

QCoro::Task<QList<PortalProject>> PortalQuery::findProjects(QString name)
{
    auto job = onReader([name](Sql &sql, const StoreReader::Guard &) {
        const QString key = name.trimmed().toLower();
        QList<PortalProject> rows;
        if (key.isEmpty())
            return rows;
        for (const ops::ProjectName &p : ops::projectNames(sql))
            rows.append({p.id, p.name, p.status});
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
