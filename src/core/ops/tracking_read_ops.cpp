/*
 * Answers the read side of habits, goals, the journal and the reviews with plain SELECTs on an Sql
 * handle the caller already holds; nothing here writes. Counting and summing stay in SQL, and full
 * records are built only where a list of them is returned. Period bounds arrive as text in the
 * stored form, so the database compares them with the columns directly. The weekly and period
 * reviews also take their money totals from finSums, which gets the moments as QDateTime instead
 * of text.
 */
#include "core/ops/tracking_read_ops.h"

#include "core/iso_time.h"
#include "core/record_io.h"
#include "core/records/finance.h"
#include "core/tables.h"

namespace vexo {

namespace {

// A NULL answer becomes 0, so a caller can store the result without a check of its own.
qint64 countOf(Sql &sql, const QString &statement, const QVariantList &params)
{
    const QVariant v = sql.scalar(statement, params);
    return v.isNull() ? 0 : v.toLongLong();
}

// SUM over no rows is NULL in SQL, not 0: a period without focus sessions ends as 0.0 here.
double sumOf(Sql &sql, const QString &statement, const QVariantList &params)
{
    const QVariant v = sql.scalar(statement, params);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

// The two branches differ for a habit without kept days: unfiltered it has no key in the result,
// while with `only` each asked id has one, if need be with an empty set.
QHash<qint64, QSet<QString>> ops::detail::habitLogByHabit(Sql &sql, const std::optional<QList<qint64>> &only)
{
    QHash<qint64, QSet<QString>> out;
    const auto readAll = [&](Stmt &st) {
        // `days` points at the set of the habit being read, so the hash is searched once per run
        // of rows with the same id. A later insertion may move the hash's contents, which is
        // harmless because the pointer is fetched again right then. The null test makes the first
        // row fetch it whatever its id.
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
    };
    if (!only) {
        // The order keeps one habit's rows together, which is what lets readAll hold on to its set
        // between rows.
        Stmt st = sql.prepare(QStringLiteral("SELECT habitId, day FROM habit_log ORDER BY habitId"));
        readAll(st);
        return out;
    }
    for (const qint64 id : *only) {
        out.insert(id, {});
        Stmt st = sql.prepare(QStringLiteral("SELECT habitId, day FROM habit_log WHERE habitId = ?"));
        st.bind(1, id);
        readAll(st);
    }
    return out;
}

// COUNT(completedAt) skips NULLs: five to-dos of which two have a completion time give total 5 and
// done 2.
TodoTally ops::detail::projectTodoTally(Sql &sql, qint64 projectId)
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

// Both ends count here, unlike the half-open periods of periodTotals: a habit kept on the 1st, 3rd
// and 7th gives 3 for the 1st to the 7th.
int ops::detail::habitCheckinsBetween(Sql &sql, qint64 habitId, const QString &fromDay, const QString &toDay)
{
    return int(countOf(sql,
                       QStringLiteral("SELECT COUNT(*) FROM habit_log WHERE habitId = ? AND day >= ? AND day <= ?"),
                       {habitId, fromDay, toDay}));
}

// Each bound pair is half-open, so neighbouring periods share a boundary without counting a row
// twice: May runs from 1 May up to, not including, 1 June. Columns holding a moment are compared
// with `moments` and those holding a day key with `days`; mixing the two forms would shift rows at
// the edges.
PeriodTotals ops::detail::periodTotals(Sql &sql, const PeriodBounds &b, std::optional<int> watchedYear)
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
    // Entries with mood 0 are left out of the average but still count as journal days: moods 0, 4
    // and 5 give 3 days and an average of 4.5. With no mood above 0 AVG is NULL and avgMood stays
    // unset.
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
    // The year is looked for anywhere in the text, so a title whose yearWatched lists several
    // years counts once in each of them.
    if (watchedYear)
        t.watched = countOf(sql, QStringLiteral("SELECT COUNT(*) FROM media WHERE yearWatched LIKE ?"),
                            {QStringLiteral("%") + QString::number(*watchedYear) + QStringLiteral("%")});
    t.money = finTotal(detail::finSums(sql, {b.from, b.to}));
    return t;
}

JournalReads ops::detail::journalReads(Sql &sql, const QDate &today, const QString &monthFrom, const QString &monthTo,
                                       int recent)
{
    JournalReads r;
    const QString &table = table::kJournal;
    // Three separate reads, since today's entry may lie outside the month shown and an older month
    // outside the newest entries.
    r.recent = queryRecords<JournalEntry>(sql, table, QStringLiteral("SELECT * FROM journal ORDER BY day DESC LIMIT ?"),
                                          {recent}, &JournalEntry::fromRow);
    const QString todayKey = dayKey(today);
    const QList<JournalEntry> todays = queryRecords<JournalEntry>(
        sql, table, QStringLiteral("SELECT * FROM journal WHERE day = ? LIMIT 1"), {todayKey}, &JournalEntry::fromRow);
    if (!todays.isEmpty())
        r.today = todays.first();
    r.month = queryRecords<JournalEntry>(
        sql, table, QStringLiteral("SELECT * FROM journal WHERE day >= ? AND day < ? ORDER BY day DESC"),
        {monthFrom, monthTo}, &JournalEntry::fromRow);
    // Stepped back from the newest day until the first gap: a long journal is not read whole.
    Stmt st = sql.prepare(QStringLiteral("SELECT DISTINCT day FROM journal WHERE day <= ? ORDER BY day DESC"));
    st.bind(1, todayKey);
    // `expected` is the day the next key must match for the run to go on. With today the 10th,
    // keys 10, 9 and 7 give the run 10 and 9; keys 9 and 8 give both; a newest key of 8 gives an
    // empty run.
    QDate expected = today;
    bool first = true;
    while (st.step()) {
        const QString key = st.column(0).toString();
        const std::optional<QDate> d = parseDayKey(key);
        // A key that does not parse is passed over before `first` is cleared, so the next readable
        // one still decides where the run starts.
        if (!d)
            continue;
        // A day not yet written today does not end the run: it may start from yesterday instead.
        if (first && *d != today)
            expected = today.addDays(-1);
        first = false;
        if (*d > expected)
            continue;
        if (*d < expected)
            break;
        r.run.insert(key);
        expected = expected.addDays(-1);
    }
    return r;
}

QList<Habit> ops::detail::habitsInOrder(Sql &sql)
{
    return queryRecords<Habit>(sql, table::kHabits, QStringLiteral("SELECT * FROM habits ORDER BY id"), {},
                               &Habit::fromRow);
}

// The to-do windows meet at the week's start: a to-do completed exactly then belongs to this week
// and not to the last.
ReviewWeekReads ops::detail::reviewWeekReads(Sql &sql, const QDateTime &weekStart, const QDateTime &now,
                                             const QString &firstDay, const QString &lastDay)
{
    ReviewWeekReads r;
    // addDays steps by calendar days, so the earlier week starts at the same local clock time even
    // across a daylight saving change.
    const QString ws = localIso(weekStart), prev = localIso(weekStart.addDays(-7)), until = localIso(now);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM todos WHERE completedAt >= ? AND completedAt < ?");
    r.todosThis = countOf(sql, count, {ws, until});
    r.todosLast = countOf(sql, count, {prev, ws});
    // One pass over both weeks, split at ?1. A CASE without ELSE gives NULL, which TOTAL skips,
    // and TOTAL answers 0.0 where SUM would give NULL. The casts drop a fraction of a minute: 89.5
    // becomes 89.
    if (const auto f = sql.queryOne(QStringLiteral("SELECT TOTAL(CASE WHEN startedAt < ?1 THEN minutes END) AS last, "
                                                   "TOTAL(CASE WHEN startedAt >= ?1 THEN minutes END) AS this "
                                                   "FROM focus_sessions WHERE startedAt >= ?2"),
                                    {ws, prev})) {
        r.focusLast = qint64(f->real(u"last", 0));
        r.focusThis = qint64(f->real(u"this", 0));
    }
    r.habits = habitsInOrder(sql);
    // A habit with no kept day in the week gets no key in habitDays, though it is still listed in
    // r.habits.
    for (const Row &row : sql.query(QStringLiteral("SELECT habitId, day FROM habit_log WHERE day >= ? AND day <= ?"),
                                    {firstDay, lastDay}))
        r.habitDays[row.integer(u"habitId")].insert(row.text(u"day"));
    for (const Row &row :
         sql.query(QStringLiteral("SELECT day FROM workout_log WHERE day >= ? AND day <= ?"), {firstDay, lastDay}))
        r.workoutDays.insert(row.text(u"day"));
    r.money = finTotal(detail::finSums(sql, {weekStart, QDateTime()})); // later entries too
    r.activeGoals = queryRecords<Goal>(
        sql, table::kGoals, QStringLiteral("SELECT * FROM goals WHERE status = 'active' ORDER BY sortOrder, id"), {},
        &Goal::fromRow);
    for (const Row &row : sql.query(QStringLiteral("SELECT day FROM journal ORDER BY day DESC LIMIT 30")))
        r.journalDays << row.text(u"day");
    return r;
}

} // namespace vexo
