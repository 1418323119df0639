#include "core/ops/calendar_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"

namespace vexo {

namespace {

CalendarOverlayRows readCalendarOverlayRows(Sql &sql)
{
    CalendarOverlayRows out;
    {
        Stmt st = sql.prepare(QStringLiteral(
            "SELECT title, dueAt FROM todos WHERE completedAt IS NULL AND dueAt IS NOT NULL ORDER BY rowid"));
        while (st.step()) {
            const auto due = parseLocalIso(st.column(1).toString());
            if (due)
                out.todos.append(st.column(0).toString(), *due);
        }
    }
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT version, buildNumber, releasedAt FROM builds "
                                             "WHERE released = 1 AND releasedAt IS NOT NULL ORDER BY rowid"));
        while (st.step()) {
            const auto at = parseLocalIso(st.column(2).toString());
            if (at)
                out.builds.append({st.column(0).toString(), st.column(1).toLongLong(), *at});
        }
    }
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT day FROM workout_log ORDER BY rowid"));
        while (st.step())
            out.workoutDays << st.column(0).toString();
    }
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT habitId, day FROM habit_log"));
        out.habitDays.reserve(1024);
        while (st.step())
            out.habitDays.append({st.column(0).toLongLong(), st.column(1).toString()});
    }
    return out;
}

} // namespace

OverlayTodos::OverlayTodos(std::initializer_list<OverlayTodo> rows)
{
    for (const OverlayTodo &r : rows)
        append(r.title, r.dueAt);
}

void OverlayTodos::append(QStringView title, const QDateTime &dueAt)
{
    const qsizetype from = m_titles.size();
    m_titles += title.toUtf8();
    m_rows.append({dueAt, from, m_titles.size() - from});
}

QString OverlayTodos::title(qsizetype i) const
{
    const Row &r = m_rows.at(i);
    return QString::fromUtf8(m_titles.constData() + r.from, r.length);
}

QCoro::Task<CalendarOverlayRows> ops::calendarOverlayRows(AppDb &db)
{
    auto job = db.run([](Sql &sql) { return readCalendarOverlayRows(sql); });
    co_return co_await job;
}

} // namespace vexo
