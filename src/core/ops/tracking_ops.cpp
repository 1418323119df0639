/*
 * Stores and reads what a person tracks over time: habits with their checked days, journal
 * entries, goals with milestones, and focus sessions, along with the totals that reviews show.
 * Reads that belong together run in one db.run job, and several of them leave the SQL to helpers
 * in ops::detail. Saves mostly pass the record and its loaded state on to the shared record
 * operations, and most deletions answer the removed rows. Habits differ: they are deleted here
 * together with their log, and come back through restoreHabit.
 */
#include "core/ops/tracking_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/store_changes.h"
#include "core/tables.h"

namespace vexo {

namespace {

using table::kGoals;
using table::kHabitLog;
using table::kHabits;
using table::kJournal;
const QString &kMilestones = table::kGoalMilestones;
const QString &kFocus = table::kFocusSessions;

// Runs inside a caller's job, so that saveJournal can look up a day and save in the same one. The
// day must be written exactly as it is stored, since the match is on plain text.
std::optional<JournalEntry> journalForDay(Sql &sql, const QString &day)
{
    const auto found = queryRecords<JournalEntry>(
        sql, kJournal, QStringLiteral("SELECT * FROM journal WHERE day = ? LIMIT 1"), {day}, &JournalEntry::fromRow);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace

// ---- habits ----

QCoro::Task<QList<Habit>> ops::habits(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        return queryRecords<Habit>(sql, kHabits, QStringLiteral("SELECT * FROM habits ORDER BY id"), {},
                                   &Habit::fromRow);
    });
    co_return co_await job;
}

// Answers an empty set both for a habit with no checked days and for an id that does not exist.
QCoro::Task<QSet<QString>> ops::habitDays(AppDb &db, qint64 habitId)
{
    auto job = db.run([habitId](Sql &sql) {
        QSet<QString> days;
        Stmt st = sql.prepare(QStringLiteral("SELECT day FROM habit_log WHERE habitId = ?"));
        st.bind(1, habitId);
        while (st.step())
            days.insert(st.column(0).toString());
        return days;
    });
    co_return co_await job;
}

// The deletion doubles as the test: if it removed a row the day was checked and is now clear, and
// if it removed none the day is inserted. At most one of the two statements changes anything, so
// no half-done state can remain.
QCoro::Task<> ops::toggleHabitDay(AppDb &db, qint64 habitId, QString day)
{
    auto job = db.run([habitId, day](Sql &sql) {
        const int removed =
            sql.exec(QStringLiteral("DELETE FROM habit_log WHERE habitId = ? AND day = ?"), {habitId, day});
        if (removed == 0)
            sql.exec(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (?, ?)"), {habitId, day});
        // Named with the habit, so that a reader of every habit's days can read this one's again.
        noteWrittenAs(kHabitLog + QLatin1Char('/') + QString::number(habitId));
    });
    co_await job;
}

QCoro::Task<qint64> ops::saveHabit(AppDb &db, Habit habit, std::optional<Habit> loaded)
{
    return ops::saveEdit(db, kHabits, std::move(habit), std::move(loaded));
}

// The log rows and the habit go in one transaction, so a failure cannot leave a habit stripped of
// its days. Nothing is answered for an undo: a caller that wants one must have kept the habit and
// its days for restoreHabit.
QCoro::Task<> ops::deleteHabit(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) {
        Transaction tx(sql);
        sql.exec(QStringLiteral("DELETE FROM habit_log WHERE habitId = ?"), {id});
        sql.exec(QStringLiteral("DELETE FROM habits WHERE id = ?"), {id});
        tx.commit();
    });
    co_await job;
}

QCoro::Task<qint64> ops::restoreHabit(AppDb &db, Habit habit, QSet<QString> days)
{
    // Cleared before toRow reads the habit, so that it is stored as a new row. The days are then
    // logged under the id that row receives, and callers must use the answered id from here on,
    // not the old one.
    habit.id.reset();
    auto job = db.run([row = habit.toRow(), days](Sql &sql) {
        Transaction tx(sql);
        const qint64 id = saveRow(sql, kHabits, row, std::nullopt);
        // One transaction covers the habit and all its days, and OR IGNORE skips a day that the
        // table's constraints refuse as a duplicate.
        for (const QString &day : days)
            sql.exec(QStringLiteral("INSERT OR IGNORE INTO habit_log (habitId, day) VALUES (?, ?)"), {id, day});
        tx.commit();
        return id;
    });
    const qint64 id = co_await job;
    co_return id;
}

QCoro::Task<HabitLog> ops::habitLog(AppDb &db, std::optional<QList<qint64>> only)
{
    auto job = db.run([only](Sql &sql) {
        HabitLog log;
        // With `only` the caller gets the days alone, and log.habits stays as HabitLog starts it.
        if (!only)
            log.habits = detail::habitsInOrder(sql);
        log.days = detail::habitLogByHabit(sql, only);
        return log;
    });
    co_return co_await job;
}

// ---- journal ----

QCoro::Task<QList<JournalEntry>> ops::journalEntries(AppDb &db, std::optional<int> limit)
{
    auto job = db.run([limit](Sql &sql) {
        // LIMIT -1 means no limit in SQLite.
        return queryRecords<JournalEntry>(sql, kJournal,
                                          QStringLiteral("SELECT * FROM journal ORDER BY day DESC LIMIT ?"),
                                          {limit ? qint64(*limit) : qint64(-1)}, &JournalEntry::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<std::optional<JournalEntry>> ops::journalFor(AppDb &db, QString day)
{
    auto job = db.run([day](Sql &sql) { return journalForDay(sql, day); });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveJournal(AppDb &db, JournalEntry entry, std::optional<JournalEntry> loaded)
{
    // An edit of a stored entry writes that entry, under its own day, whatever day it is now.
    if (loaded && loaded->id && loaded->id == entry.id)
        return ops::saveChanges(db, kJournal, std::move(*loaded), std::move(entry));
    // A new entry for a day that already has one writes that day's row; the look-up runs in the
    // save's own job, so no other write can slip in between.
    const QString day = entry.day;
    // The day is copied beforehand because entry is moved into the same call that takes this
    // function. An id that is given passes through unchanged; without one, the day's stored entry
    // supplies it, and if there is none the empty id stands for a new row.
    auto target = [day](Sql &sql, std::optional<qint64> id) -> std::optional<qint64> {
        if (!id)
            if (auto existing = journalForDay(sql, day))
                return existing->id;
        return id;
    };
    return ops::saveRecord(db, kJournal, std::move(entry), std::move(target));
}

QCoro::Task<RemovedRows> ops::deleteJournal(AppDb &db, qint64 id) { return ops::removeRecord(db, kJournal, id); }

QCoro::Task<JournalReads> ops::readJournal(AppDb &db, QDate today, QDate month, int recent)
{
    // Any date within the month will do, since it is brought back to the first. The 17th of
    // December gives the keys of the 1st of December and the 1st of January, as addMonths carries
    // over into the next year.
    const QDate first(month.year(), month.month(), 1);
    auto job = db.run([today, from = dayKey(first), to = dayKey(first.addMonths(1)), recent](Sql &sql) {
        return detail::journalReads(sql, today, from, to, recent);
    });
    co_return co_await job;
}

// ---- goals and milestones ----

QCoro::Task<QList<Goal>> ops::goals(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        return queryRecords<Goal>(sql, kGoals, QStringLiteral("SELECT * FROM goals ORDER BY sortOrder, id"), {},
                                  &Goal::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveGoal(AppDb &db, Goal goal, std::optional<Goal> loaded)
{
    return ops::saveEdit(db, kGoals, std::move(goal), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteGoal(AppDb &db, qint64 id) { return ops::removeRecord(db, kGoals, id); }

QCoro::Task<MilestonesByGoal> ops::allMilestones(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        MilestonesByGoal out;
        const auto all = queryRecords<GoalMilestone>(
            sql, kMilestones, QStringLiteral("SELECT * FROM goal_milestones ORDER BY sortOrder, id"), {},
            &GoalMilestone::fromRow);
        for (const GoalMilestone &m : all) {
            // goalIds records the goals in the order their first milestone turns up: rows for
            // goals 4, 2, 4 give the ids 4, 2 and a list of two for goal 4. Within a list the
            // query's order is kept, and a goal without milestones has no entry.
            auto it = out.lists.find(m.goalId);
            if (it == out.lists.end()) {
                out.goalIds.append(m.goalId);
                it = out.lists.insert(m.goalId, {});
            }
            it->append(m);
        }
        return out;
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveMilestone(AppDb &db, GoalMilestone milestone, std::optional<GoalMilestone> loaded)
{
    return ops::saveEdit(db, kMilestones, std::move(milestone), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteMilestone(AppDb &db, qint64 id) { return ops::removeRecord(db, kMilestones, id); }

QCoro::Task<QHash<qint64, TodoTally>> ops::goalTallies(AppDb &db, QList<GoalTallyAsk> asks)
{
    auto job = db.run([asks](Sql &sql) {
        QHash<qint64, TodoTally> out;
        for (const GoalTallyAsk &a : asks) {
            // A project takes precedence when an ask names both. An ask with neither adds nothing,
            // so readers must expect goals without a tally. If two asks share a goalId, the later
            // result replaces the earlier.
            if (a.projectId)
                out.insert(a.goalId, detail::projectTodoTally(sql, *a.projectId));
            else if (a.habitId)
                out.insert(a.goalId, {0, detail::habitCheckinsBetween(sql, *a.habitId, a.fromDay, a.toDay)});
        }
        return out;
    });
    co_return co_await job;
}

// ---- reviews ----

QCoro::Task<PeriodTotals> ops::readPeriodTotals(AppDb &db, PeriodBounds period, std::optional<int> watchedYear)
{
    auto job = db.run([period, watchedYear](Sql &sql) { return detail::periodTotals(sql, period, watchedYear); });
    co_return co_await job;
}

QCoro::Task<ReviewWeekReads> ops::readReviewWeek(AppDb &db, QDateTime weekStart, QDateTime now)
{
    // The last day is included in the week, hence six days and not seven: a week starting on the
    // 6th gets the keys of the 6th and the 12th.
    auto job = db.run([weekStart, now](Sql &sql) {
        return detail::reviewWeekReads(sql, weekStart, now, dayKey(weekStart.date()),
                                       dayKey(weekStart.date().addDays(6)));
    });
    co_return co_await job;
}

// ---- focus sessions ----

QCoro::Task<QList<FocusSession>> ops::focusSessions(AppDb &db, std::optional<QDateTime> since)
{
    auto job = db.run([since](Sql &sql) {
        if (!since)
            return queryRecords<FocusSession>(sql, kFocus,
                                              QStringLiteral("SELECT * FROM focus_sessions ORDER BY startedAt DESC"),
                                              {}, &FocusSession::fromRow);
        return queryRecords<FocusSession>(
            sql, kFocus, QStringLiteral("SELECT * FROM focus_sessions WHERE startedAt >= ? ORDER BY startedAt DESC"),
            {localIso(*since)}, &FocusSession::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<FocusReads> ops::readFocus(AppDb &db, QDateTime since, int recent)
{
    // Two days early as text: a start stored with another offset still falls inside.
    auto job = db.run([from = dayKey(since.date().addDays(-2)), recent](Sql &sql) {
        FocusReads r;
        // Read without regard to `since`, so the latest sessions are there even when all of them
        // are older.
        r.recent = queryRecords<FocusSession>(
            sql, kFocus, QStringLiteral("SELECT * FROM focus_sessions ORDER BY startedAt DESC LIMIT ?"), {recent},
            &FocusSession::fromRow);
        // Wider than asked on purpose: a `since` on the 10th reads from the 8th, and starts that
        // are NULL or do not begin like a date come along too. NULL needs its own test because a
        // comparison with it is never true. Callers must therefore still sort out by the parsed
        // start what truly falls inside.
        r.since = queryRecords<FocusSession>(
            sql, kFocus,
            QStringLiteral("SELECT * FROM focus_sessions WHERE startedAt >= ? OR startedAt IS NULL OR startedAt NOT "
                           "GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' ORDER BY startedAt DESC"),
            {from}, &FocusSession::fromRow);
        return r;
    });
    co_return co_await job;
}

// Takes no loaded state, unlike the saves of habits and goals, so there is no earlier version to
// compare the session with.
QCoro::Task<qint64> ops::saveFocusSession(AppDb &db, FocusSession session)
{
    return ops::saveRecord(db, kFocus, std::move(session));
}

QCoro::Task<RemovedRows> ops::deleteFocusSession(AppDb &db, qint64 id) { return ops::removeRecord(db, kFocus, id); }

} // namespace vexo
