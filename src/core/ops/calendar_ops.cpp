#include "core/ops/calendar_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"

namespace vexo {

namespace {

// A moment's text that starts with its date sorts with the days; one written with an offset can
// fall on the day before or after once read as local time, and one in any other form is read to
// see. Day keys are compared as they are: only "yyyy-MM-dd" reads as a day.
constexpr auto kMomentNear = "((%1 >= ? AND %1 < ?) OR %1 NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*')";

CalendarOverlayRows readCalendarOverlayRows(Sql &sql, const QDate &first, const QDate &last)
{
    CalendarOverlayRows out;
    const QVariantList near{dayKey(first.addDays(-1)), dayKey(last.addDays(2))};
    const QVariantList days{dayKey(first), dayKey(last)};
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT title, dueAt FROM todos WHERE completedAt IS NULL AND "
                                             "dueAt IS NOT NULL AND %1 ORDER BY rowid")
                                  .arg(QString::fromLatin1(kMomentNear).arg(QStringLiteral("dueAt"))));
        st.bindAll(near);
        while (st.step()) {
            const auto due = parseLocalIso(st.column(1).toString());
            if (due)
                out.todos.append(st.column(0).toString(), *due);
        }
    }
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT version, buildNumber, releasedAt FROM builds "
                                             "WHERE released = 1 AND releasedAt IS NOT NULL AND %1 ORDER BY rowid")
                                  .arg(QString::fromLatin1(kMomentNear).arg(QStringLiteral("releasedAt"))));
        st.bindAll(near);
        while (st.step()) {
            const auto at = parseLocalIso(st.column(2).toString());
            if (at)
                out.builds.append({st.column(0).toString(), st.column(1).toLongLong(), *at});
        }
    }
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT day FROM workout_log WHERE day BETWEEN ? AND ? ORDER BY rowid"));
        st.bindAll(days);
        while (st.step())
            out.workoutDays << st.column(0).toString();
    }
    {
        Stmt st = sql.prepare(QStringLiteral("SELECT habitId, day FROM habit_log WHERE day BETWEEN ? AND ?"));
        st.bindAll(days);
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

QCoro::Task<CalendarOverlayRows> ops::calendarOverlayRows(AppDb &db, QDate first, QDate last)
{
    auto job = db.run([first, last](Sql &sql) { return readCalendarOverlayRows(sql, first, last); });
    co_return co_await job;
}

} // namespace vexo
