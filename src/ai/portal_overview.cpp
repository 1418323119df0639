// PortalQuery's descriptions: the columns behind the data sections and the overview of counts and
// headline figures.
#include "ai/portal_query.h"

#include "ai/portal_data.h"
#include "ai/portal_reader.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/assistant_ops.h"
#include "core/ops/assistant_read_ops.h"

namespace vexo {

using portal::onReader;

namespace {

// Gives one section as two lines, such as `milestones (table "…")` and below it the indented
// columns, each with its declared type if it has one. An empty string stands for a table that
// can't be described, and the callers depend on that: a request for one section turns it into a
// sentence, the full listing leaves the section out.
QString describeTable(Sql &sql, const DataSection &s)
{
    QStringList cols;
    try {
        // A column declared without a type is listed by its bare name, so no trailing space gets
        // in before the comma.
        for (const ops::TableColumn &c : ops::detail::tableColumns(sql, s.table))
            cols << (c.type.isEmpty() ? c.name : c.name + QLatin1Char(' ') + c.type);
    } catch (const SqlError &) {
        return {};
    }
    if (cols.isEmpty())
        return {};
    return s.name + QStringLiteral(" (table \"") + s.table + QStringLiteral("\")\n  ") +
           cols.join(QStringLiteral(", "));
}

// Fixed notation with two decimals and no currency sign: 12.5 becomes "12.50".
QString money(double v) { return QString::number(v, 'f', 2); }

} // namespace

// A missing or blank section falls through to the full listing; an unknown one is answered with
// the valid names, so the model can correct itself.
QCoro::Task<QString> PortalQuery::describe(std::optional<QString> section)
{
    if (section && !section->trimmed().isEmpty()) {
        // Aliases and table names work here too: "Calendar" is lowered, found among the aliases
        // and resolves to events.
        const auto s = sectionByName(*section);
        if (!s)
            co_return QStringLiteral("There is no section called \"") + *section +
                QStringLiteral("\". The sections are: ") + sectionNameList() + QLatin1Char('.');
        // The job captures its own copy of the section, so it holds no reference into this
        // coroutine's locals while it runs on the reader's thread.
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

// Counts first, then headlines, all gathered in a single job on the reader.
QCoro::Task<QString> PortalQuery::overview()
{
    // The day is fixed before the job is queued and captured by value, in the two forms the event
    // and subscription figures take.
    const QString today = todayKey();
    const QDate todayDate = Clock::current().date();
    auto job = onReader([today, todayDate](Sql &sql, const StoreReader::Guard &) {
        QString out = QStringLiteral("SECTION COUNTS\n");
        // The test is for a missing count, not for zero: an empty table still gets its "- name: 0"
        // line.
        for (const DataSection &s : dataSections())
            if (const auto n = ops::detail::rowCount(sql, s.table))
                out += QStringLiteral("- %1: %2\n").arg(s.name).arg(*n);
        out += QStringLiteral("\nHEADLINES\n");
        if (const auto n = ops::detail::openTodoCount(sql))
            out += QStringLiteral("- open to-dos: %1\n").arg(*n);
        if (const auto n = ops::detail::upcomingEventCount(sql, today))
            out += QStringLiteral("- upcoming events: %1\n").arg(*n);
        // Unlike the counts, the money figures are left out when they are zero.
        const double owned = ops::detail::ownedInventoryValue(sql);
        if (owned > 0)
            out += QStringLiteral("- inventory value (owned): %1\n").arg(money(owned));
        const SubscriptionCosts subs = ops::detail::subscriptionCosts(sql, todayDate);
        if (subs.perYearCents > 0)
            out += QStringLiteral("- subscriptions: %1 per month (%2 per year)\n")
                       .arg(money(subs.perMonth()), money(subs.perYear()));
        if (const auto n = ops::detail::activeGoalCount(sql))
            out += QStringLiteral("- active goals: %1\n").arg(*n);
        QStringList parts;
        // Projects without a status stay visible as a group of their own, as in "active: 3, null:
        // 1".
        for (const ops::StatusCount &c : ops::detail::projectStatusCounts(sql))
            parts << (c.status.isNull() ? QStringLiteral("null") : c.status.toString()) + QStringLiteral(": ") +
                         QString::number(c.count);
        if (!parts.isEmpty())
            out += QStringLiteral("- projects by status: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('\n');
        out += QStringLiteral("\nUse describe_data for columns, then query_data for anything more specific.");
        return out.trimmed();
    });
    co_return co_await job;
}

} // namespace vexo
