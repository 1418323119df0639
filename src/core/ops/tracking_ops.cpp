#include "core/ops/tracking_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/store_changes.h"

namespace vexo {

namespace {

const QString kHabits = QStringLiteral("habits");
const QString kJournal = QStringLiteral("journal");
const QString kGoals = QStringLiteral("goals");
const QString kMilestones = QStringLiteral("goal_milestones");
const QString kFocus = QStringLiteral("focus_sessions");

std::optional<JournalEntry> journalForDay(Sql &sql, const QString &day)
{
    const auto found = queryRecords<JournalEntry>(
        sql, kJournal, QStringLiteral("SELECT * FROM journal WHERE day = ? LIMIT 1"), {day}, &JournalEntry::fromRow);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// One delete by id, then the counters.
QCoro::Task<> deleteAndBump(AppDb &db, QString table, qint64 id)
{
    auto job = db.run([table, id](Sql &sql) {
        sql.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id});
    });
    co_await job;
    bumpTables(db, {table});
}

} // namespace

// ---- habits ----

QCoro::Task<QList<Habit>> TrackingOps::habits()
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([](Sql &sql) {
        return queryRecords<Habit>(sql, kHabits, QStringLiteral("SELECT * FROM habits ORDER BY id"), {},
                                   &Habit::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<QSet<QString>> TrackingOps::habitDays(qint64 habitId)
{
    AppDb &db = static_cast<AppDb &>(*this);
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

QCoro::Task<> TrackingOps::toggleHabitDay(qint64 habitId, QString day)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([habitId, day](Sql &sql) {
        const int removed =
            sql.exec(QStringLiteral("DELETE FROM habit_log WHERE habitId = ? AND day = ?"), {habitId, day});
        if (removed == 0)
            sql.exec(QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (?, ?)"), {habitId, day});
    });
    co_await job;
    bumpTables(db, {QStringLiteral("habit_log")});
}

QCoro::Task<qint64> TrackingOps::saveHabit(Habit habit)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kHabits, std::move(habit));
}

QCoro::Task<> TrackingOps::deleteHabit(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) {
        sql.exec(QStringLiteral("DELETE FROM habit_log WHERE habitId = ?"), {id});
        sql.exec(QStringLiteral("DELETE FROM habits WHERE id = ?"), {id});
    });
    co_await job;
    bumpTables(db, {kHabits, QStringLiteral("habit_log")});
}

// ---- journal ----

QCoro::Task<QList<JournalEntry>> TrackingOps::journalEntries(std::optional<int> limit)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([limit](Sql &sql) {
        // LIMIT -1 means no limit in SQLite.
        return queryRecords<JournalEntry>(sql, kJournal,
                                          QStringLiteral("SELECT * FROM journal ORDER BY day DESC LIMIT ?"),
                                          {limit ? qint64(*limit) : qint64(-1)}, &JournalEntry::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<std::optional<JournalEntry>> TrackingOps::journalFor(QString day)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([day](Sql &sql) { return journalForDay(sql, day); });
    co_return co_await job;
}

QCoro::Task<qint64> TrackingOps::saveJournal(JournalEntry entry)
{
    // A new entry for a day that already has one writes that day's row; the look-up runs in the
    // save's own job, so no other write can slip in between.
    const QString day = entry.day;
    auto target = [day](Sql &sql, std::optional<qint64> id) -> std::optional<qint64> {
        if (!id)
            if (auto existing = journalForDay(sql, day))
                return existing->id;
        return id;
    };
    return ops::saveRecord(static_cast<AppDb &>(*this), kJournal, std::move(entry), std::move(target));
}

QCoro::Task<> TrackingOps::deleteJournal(qint64 id)
{
    co_await deleteAndBump(static_cast<AppDb &>(*this), kJournal, id);
}

// ---- goals and milestones ----

QCoro::Task<QList<Goal>> TrackingOps::goals()
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([](Sql &sql) {
        return queryRecords<Goal>(sql, kGoals, QStringLiteral("SELECT * FROM goals ORDER BY sortOrder, id"), {},
                                  &Goal::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> TrackingOps::saveGoal(Goal goal)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kGoals, std::move(goal));
}

QCoro::Task<> TrackingOps::deleteGoal(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) {
        sql.exec(QStringLiteral("DELETE FROM goal_milestones WHERE goalId = ?"), {id});
        sql.exec(QStringLiteral("DELETE FROM goals WHERE id = ?"), {id});
    });
    co_await job;
    bumpTables(db, {kGoals, kMilestones});
}

QCoro::Task<MilestonesByGoal> TrackingOps::allMilestones()
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([](Sql &sql) {
        MilestonesByGoal out;
        const auto all = queryRecords<GoalMilestone>(
            sql, kMilestones, QStringLiteral("SELECT * FROM goal_milestones ORDER BY sortOrder, id"), {},
            &GoalMilestone::fromRow);
        for (const GoalMilestone &m : all) {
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

QCoro::Task<qint64> TrackingOps::saveMilestone(GoalMilestone milestone)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kMilestones, std::move(milestone));
}

QCoro::Task<> TrackingOps::deleteMilestone(qint64 id)
{
    co_await deleteAndBump(static_cast<AppDb &>(*this), kMilestones, id);
}

// ---- focus sessions ----

QCoro::Task<QList<FocusSession>> TrackingOps::focusSessions(std::optional<QDateTime> since)
{
    AppDb &db = static_cast<AppDb &>(*this);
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

QCoro::Task<qint64> TrackingOps::saveFocusSession(FocusSession session)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kFocus, std::move(session));
}

QCoro::Task<> TrackingOps::deleteFocusSession(qint64 id)
{
    co_await deleteAndBump(static_cast<AppDb &>(*this), kFocus, id);
}

} // namespace vexo
