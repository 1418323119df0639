#include "core/ops/tracking_read_ops.h"

namespace vexo {

namespace {

qint64 countOf(Sql &sql, const QString &statement, const QVariantList &params)
{
    const QVariant v = sql.scalar(statement, params);
    return v.isNull() ? 0 : v.toLongLong();
}

double sumOf(Sql &sql, const QString &statement, const QVariantList &params)
{
    const QVariant v = sql.scalar(statement, params);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

QHash<qint64, QSet<QString>> habitLogByHabit(Sql &sql)
{
    QHash<qint64, QSet<QString>> out;
    Stmt st = sql.prepare(QStringLiteral("SELECT habitId, day FROM habit_log ORDER BY habitId"));
    qint64 current = -1;
    QSet<QString> *days = nullptr;
    while (st.step()) {
        const qint64 id = st.column(0).toLongLong();
        if (!days || id != current) {
            current = id;
            days = &out[id];
        }
        days->insert(st.column(1).toString());
    }
    return out;
}

TodoTally projectTodoTally(Sql &sql, qint64 projectId)
{
    TodoTally t;
    if (auto row = sql.queryOne(QStringLiteral("SELECT COUNT(*) AS total, COUNT(completedAt) AS done FROM todos "
                                               "WHERE projectId = ?"),
                                {projectId})) {
        t.total = int(row->integer(u"total"));
        t.done = int(row->integer(u"done"));
    }
    return t;
}

int habitCheckinsBetween(Sql &sql, qint64 habitId, const QString &fromDay, const QString &toDay)
{
    return int(countOf(sql,
                       QStringLiteral("SELECT COUNT(*) FROM habit_log WHERE habitId = ? AND day >= ? AND day <= ?"),
                       {habitId, fromDay, toDay}));
}

PeriodTotals periodTotals(Sql &sql, const PeriodBounds &b, std::optional<int> watchedYear)
{
    const QVariantList moments{b.fromMoment, b.toMoment};
    const QVariantList days{b.fromDay, b.toDay};
    PeriodTotals t;
    t.todosDone =
        countOf(sql, QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt >= ? AND completedAt < ?"), moments);
    t.habitCheckins = countOf(sql, QStringLiteral("SELECT COUNT(*) FROM habit_log WHERE day >= ? AND day < ?"), days);
    t.workouts = countOf(sql, QStringLiteral("SELECT COUNT(*) FROM workout_log WHERE day >= ? AND day < ?"), days);
    t.focusMinutes = sumOf(
        sql, QStringLiteral("SELECT SUM(minutes) FROM focus_sessions WHERE startedAt >= ? AND startedAt < ?"), moments);
    t.journalDays = countOf(sql, QStringLiteral("SELECT COUNT(*) FROM journal WHERE day >= ? AND day < ?"), days);
    const QVariant mood =
        sql.scalar(QStringLiteral("SELECT AVG(mood) FROM journal WHERE day >= ? AND day < ? AND mood > 0"), days);
    if (!mood.isNull())
        t.avgMood = mood.toDouble();
    t.releases = countOf(
        sql, QStringLiteral("SELECT COUNT(*) FROM builds WHERE released = 1 AND releasedAt >= ? AND releasedAt < ?"),
        moments);
    t.goalsAchieved = countOf(
        sql,
        QStringLiteral("SELECT COUNT(*) FROM goals WHERE status = 'done' AND completedAt >= ? AND completedAt < ?"),
        moments);
    t.booksFinished = countOf(
        sql,
        QStringLiteral("SELECT COUNT(*) FROM books WHERE status = 'Finished' AND finishedAt >= ? AND finishedAt < ?"),
        days);
    if (watchedYear)
        t.watched = countOf(sql, QStringLiteral("SELECT COUNT(*) FROM media WHERE yearWatched LIKE ?"),
                            {QStringLiteral("%") + QString::number(*watchedYear) + QStringLiteral("%")});
    t.income = sumOf(
        sql, QStringLiteral("SELECT SUM(amount) FROM fin_entries WHERE kind = 'Income' AND date >= ? AND date < ?"),
        days);
    t.expenses = sumOf(
        sql, QStringLiteral("SELECT SUM(amount) FROM fin_entries WHERE kind != 'Income' AND date >= ? AND date < ?"),
        days);
    return t;
}

} // namespace vexo

#include "core/record_io.h"

namespace vexo {
QList<Habit> habitsInOrder(Sql &sql)
{
    return queryRecords<Habit>(sql, QStringLiteral("habits"), QStringLiteral("SELECT * FROM habits ORDER BY id"), {},
                               &Habit::fromRow);
}

void insertHabitDays(Sql &sql, qint64 habitId, const QSet<QString> &days)
{
    Transaction tx(sql);
    for (const QString &day : days)
        sql.exec(QStringLiteral("INSERT OR IGNORE INTO habit_log (habitId, day) VALUES (?, ?)"), {habitId, day});
    tx.commit();
}
} // namespace vexo
