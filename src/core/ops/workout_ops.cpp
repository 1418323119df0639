/*
 * Keeps the workout data: exercises, the routine by day, the days marked done, and per exercise
 * and day the sets and one weight. The work goes to the store as jobs, and writes made of several
 * statements here share one Transaction. Jobs that change routine_items end with keepRoutineSince,
 * which must see the finished rows and commit with them. Sets live in set_log while exercise_log
 * holds the day's weight; saveSets writes both, setExerciseKg only the weight. Marking a day done
 * is a row in workout_log, which toggleDoneToday also mirrors to a habit.
 */
#include "core/ops/workout_ops.h"

#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/record_ops.h"
#include "core/records/tracking.h"
#include "core/settings/setting_store.h"
#include "core/settings/workout_settings.h"
#include "core/store_changes.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kExercises;
const QString &kRoutine = table::kRoutineItems;
using table::kSetLog;

// After a write to the routine, in its transaction: a routine day with items keeps the day its
// first item came (today for one that had none), a day without items has no entry.
void keepRoutineSince(Sql &sql)
{
    // The map is rebuilt from the days now in the table, so a day that lost its last item drops
    // out by itself. With day 1 known since 3 March and items now on days 1 and 3, a write on 10
    // May leaves day 1 at 3 March and gives day 3 10 May. A day emptied and filled again later
    // starts from the later date.
    const QString before = settings::get(sql, workout_settings::kRoutineSince);
    const QMap<int, QString> known = decodeRoutineSince(before);
    const QString today = dayKey(Clock::current().date());
    QMap<int, QString> since;
    for (const Row &r : sql.query(QStringLiteral("SELECT DISTINCT day FROM routine_items"))) {
        const int day = int(r.integer(u"day"));
        since.insert(day, known.value(day, today));
    }
    // The encoded texts are compared so that an edit which leaves the days as they were does not
    // write the setting.
    const QString after = encodeRoutineSince(since);
    if (after == before)
        return;
    if (after.isEmpty())
        settings::erase(sql, workout_settings::kRoutineSince);
    else
        settings::set(sql, workout_settings::kRoutineSince, after);
}

QList<QVariantMap> rowMaps(const QList<Row> &rows)
{
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.append(r.toMap());
    return out;
}
} // namespace

QCoro::Task<QList<Exercise>> ops::exercises(AppDb &db)
{
    co_return co_await ops::listRecords<Exercise>(db, kExercises,
                                                  QStringLiteral("SELECT * FROM exercises ORDER BY name"));
}

// Needs no keepRoutineSince: an exercise's own fields do not affect which routine days have items.
QCoro::Task<qint64> ops::saveExercise(AppDb &db, Exercise exercise, std::optional<Exercise> loaded)
{
    return ops::saveEdit(db, kExercises, std::move(exercise), std::move(loaded));
}

// Takes the exercise together with its routine items on every day, so no item is left pointing at
// a missing exercise. Both go into the one RemovedRows, which lets the caller bring them back
// together. No statement here addresses the logged sets or weights.
QCoro::Task<RemovedRows> ops::deleteExercise(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) {
        RemovedRows removed;
        Transaction tx(sql);
        ops::detail::takeRows(sql, removed, kExercises, QStringLiteral("id = ?"), {id});
        ops::detail::takeRows(sql, removed, kRoutine, QStringLiteral("exerciseId = ?"), {id});
        // Must follow the second takeRows: a day whose only item was this exercise has to be gone
        // from the table before the days are read.
        keepRoutineSince(sql);
        tx.commit();
        return removed;
    });
    co_return co_await job;
}

QCoro::Task<QList<RoutineItem>> ops::routineItems(AppDb &db)
{
    co_return co_await ops::listRecords<RoutineItem>(db, kRoutine,
                                                     QStringLiteral("SELECT * FROM routine_items ORDER BY id"));
}

// The row and the comparison with `loaded` are prepared before the job, which then works on its
// own copies. An item moved from day 2 to day 4 can change both days' since entries: day 2 loses
// its own if that was its last item, and day 4 gets one if it had none.
QCoro::Task<qint64> ops::saveRoutineItem(AppDb &db, RoutineItem item, std::optional<RoutineItem> loaded)
{
    auto job = db.run([row = item.toRow(), id = item.id, before = loadedRow(item, loaded)](Sql &sql) {
        Transaction tx(sql);
        const qint64 saved = saveEditedRow(sql, kRoutine, row, id, before);
        keepRoutineSince(sql);
        tx.commit();
        return saved;
    });
    co_return co_await job;
}

// Removing one of several items on a day leaves that day's since date alone; removing the last one
// drops it.
QCoro::Task<RemovedRows> ops::deleteRoutineItem(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) {
        RemovedRows removed;
        Transaction tx(sql);
        ops::detail::takeRows(sql, removed, kRoutine, QStringLiteral("id = ?"), {id});
        keepRoutineSince(sql);
        tx.commit();
        return removed;
    });
    co_return co_await job;
}

QCoro::Task<QSet<QString>> ops::workoutDays(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        QSet<QString> days;
        for (const Row &r : sql.query(QStringLiteral("SELECT day FROM workout_log")))
            days.insert(r.text(u"day"));
        return days;
    });
    co_return co_await job;
}

QCoro::Task<> ops::toggleWorkoutDay(AppDb &db, QString day)
{
    auto job = db.run([day](Sql &sql) {
        Transaction tx(sql);
        // exec answers the number of rows changed, so the DELETE is also the test: 0 means the day
        // was not marked, and it is marked now.
        if (sql.exec(QStringLiteral("DELETE FROM workout_log WHERE day = ?"), {day}) == 0)
            sql.exec(QStringLiteral("INSERT INTO workout_log (day) VALUES (?)"), {day});
        tx.commit();
    });
    co_await job;
}

// Toggles the day as toggleWorkoutDay does, then brings the workout habit into line with the
// outcome. Both happen in one transaction, so the workout and the habit cannot end up half changed
// by a failed statement.
QCoro::Task<> ops::toggleDoneToday(AppDb &db, QString day)
{
    auto job = db.run([day, now = Clock::current()](Sql &sql) {
        Transaction tx(sql);
        // True is the state after the toggle: nothing was deleted, so the day was unmarked and the
        // next line marks it.
        const bool done = sql.exec(QStringLiteral("DELETE FROM workout_log WHERE day = ?"), {day}) == 0;
        if (done)
            sql.exec(QStringLiteral("INSERT INTO workout_log (day) VALUES (?)"), {day});
        std::optional<qint64> habitId;
        const QList<Habit> habits = queryRecords<Habit>(
            sql, table::kHabits, QStringLiteral("SELECT * FROM habits ORDER BY id"), {}, &Habit::fromRow);
        // The lowest id wins when several names match. Case is ignored and any position counts, so
        // "Morning Workout" is taken.
        for (const Habit &h : habits)
            if (h.name.toLower().contains(QLatin1String("workout"))) {
                habitId = h.id;
                break;
            }
        // Without a match a habit is created, whichever way the day was toggled, and its new id is
        // used from here on.
        if (!habitId) {
            const Habit made(QStringLiteral("Workout"), std::nullopt, now);
            habitId = saveRow(sql, table::kHabits, made.toRow(), std::nullopt);
        }
        // The habit's mark for the day follows the workout's.
        const QVariantList key{*habitId, day};
        const bool kept =
            sql.queryOne(QStringLiteral("SELECT 1 FROM habit_log WHERE habitId = ? AND day = ?"), key).has_value();
        // The mark is set to `done`, not flipped: a habit already kept by hand stays kept when the
        // workout is marked, where a blind toggle would clear it.
        if (kept != done) {
            sql.exec(done ? QStringLiteral("INSERT INTO habit_log (habitId, day) VALUES (?, ?)")
                          : QStringLiteral("DELETE FROM habit_log WHERE habitId = ? AND day = ?"),
                     key);
            // The note carries the habit's id after the table name, so for habit 7 it ends in /7.
            // It is made only when the habit's mark really changed.
            noteWrittenAs(table::kHabitLog + u'/' + QString::number(*habitId));
        }
        tx.commit();
    });
    co_await job;
}

// saveSets numbers idx by list position, so the sets come back in the order they were saved.
QCoro::Task<QList<SetLog>> ops::setsFor(AppDb &db, qint64 exerciseId, QString day)
{
    // Parameters go into a local: g++ 12 rejects a braced list inside a co_await operand.
    const QVariantList params{exerciseId, day};
    co_return co_await ops::listRecords<SetLog>(
        db, kSetLog, QStringLiteral("SELECT * FROM set_log WHERE exerciseId = ? AND day = ? ORDER BY idx"), params);
}

// Replaces the whole day for one exercise, so the caller must pass every set to be kept and not
// just new ones. An empty list clears the day, including its weight in exercise_log.
QCoro::Task<> ops::saveSets(AppDb &db, qint64 exerciseId, QString day, QList<SetLog> sets)
{
    auto job = db.run([exerciseId, day, sets](Sql &sql) {
        // One transaction: a failed insert must not leave the day with its old sets deleted.
        Transaction tx(sql);
        sql.exec(QStringLiteral("DELETE FROM set_log WHERE exerciseId = ? AND day = ?"), {exerciseId, day});
        // The day's weight is the heaviest set: 40, 60 and 55 kg store 60. Sets without any load
        // store 0, which is a logged weight and not a NULL.
        double top = 0;
        for (int i = 0; i < sets.size(); ++i) {
            const SetLog &s = sets.at(i);
            // idx is numbered from 0 again on each save, so removing a middle set leaves no gap.
            // Reps or seconds that are not set are stored as NULL, which keeps them apart from a
            // real 0.
            sql.exec(QStringLiteral(
                         "INSERT INTO set_log (exerciseId, day, idx, reps, seconds, kg) VALUES (?, ?, ?, ?, ?, ?)"),
                     {exerciseId, day, i, s.reps ? QVariant(*s.reps) : QVariant(),
                      s.seconds ? QVariant(*s.seconds) : QVariant(), s.kg});
            top = std::max(top, s.kg);
        }
        if (sets.isEmpty())
            sql.exec(QStringLiteral("DELETE FROM exercise_log WHERE exerciseId = ? AND day = ?"), {exerciseId, day});
        else
            sql.exec(QStringLiteral("INSERT OR REPLACE INTO exercise_log (exerciseId, day, kg) VALUES (?, ?, ?)"),
                     {exerciseId, day, top});
        tx.commit();
        // Logging sets is frequent; views refresh, but the data stamp and data counter stay put.
        keepDataStamp();
    });
    co_await job;
}

// The newest day strictly before `day`, so sets already logged on that day are not taken for the
// previous session: with sets on the 1st, 4th and 8th, asking for the 8th answers the 4th. With no
// earlier day MAX is NULL, the comparison matches nothing and the list is empty.
QCoro::Task<QList<SetLog>> ops::lastSession(AppDb &db, qint64 exerciseId, QString day)
{
    auto job = db.run([exerciseId, day](Sql &sql) {
        const QList<Row> rows = sql.query(
            QStringLiteral("SELECT * FROM set_log WHERE exerciseId = ? AND day = (SELECT MAX(day) FROM set_log "
                           "WHERE exerciseId = ? AND day < ?) ORDER BY idx"),
            {exerciseId, exerciseId, day});
        return readRecords<SetLog>(kSetLog, rows, &SetLog::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<QList<QVariantMap>> ops::exerciseLogSince(AppDb &db, QString day)
{
    auto job = db.run([day](Sql &sql) {
        return rowMaps(sql.query(QStringLiteral("SELECT * FROM exercise_log WHERE day >= ? ORDER BY day"), {day}));
    });
    co_return co_await job;
}

// Two kinds of absence stay apart: an exercise without a row that day has no key, while one logged
// without a weight has a key holding nullopt.
QCoro::Task<QMap<qint64, std::optional<double>>> ops::exerciseLogOn(AppDb &db, QString day)
{
    auto job = db.run([day](Sql &sql) {
        QMap<qint64, std::optional<double>> out;
        for (const Row &r : sql.query(QStringLiteral("SELECT exerciseId, kg FROM exercise_log WHERE day = ?"), {day}))
            out.insert(r.integer(u"exerciseId"), r.optReal(u"kg"));
        return out;
    });
    co_return co_await job;
}

QCoro::Task<QList<QVariantMap>> ops::exerciseHistory(AppDb &db, qint64 exerciseId)
{
    auto job = db.run([exerciseId](Sql &sql) {
        return rowMaps(
            sql.query(QStringLiteral("SELECT * FROM exercise_log WHERE exerciseId = ? ORDER BY day"), {exerciseId}));
    });
    co_return co_await job;
}

// Days without a weight are skipped, so they do not hide an older one: 50 kg on Monday and an
// unweighed Wednesday still answer 50. An exercise never weighed has no key.
QCoro::Task<QMap<qint64, double>> ops::lastKgAll(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        QMap<qint64, double> out;
        // Ascending by day, so each exercise ends with its latest weight.
        for (const Row &r :
             sql.query(QStringLiteral("SELECT exerciseId, kg FROM exercise_log WHERE kg IS NOT NULL ORDER BY day")))
            out.insert(r.integer(u"exerciseId"), r.real(u"kg"));
        return out;
    });
    co_return co_await job;
}

// The same rule as lastKgAll for one exercise, read from the newest day down and stopped at the
// first weight; nullopt when there is none.
QCoro::Task<std::optional<double>> ops::lastExerciseKg(AppDb &db, qint64 exerciseId)
{
    auto job = db.run([exerciseId](Sql &sql) -> std::optional<double> {
        const auto r =
            sql.queryOne(QStringLiteral("SELECT kg FROM exercise_log WHERE exerciseId = ? AND kg IS NOT NULL "
                                        "ORDER BY day DESC LIMIT 1"),
                         {exerciseId});
        return r ? r->optReal(u"kg") : std::nullopt;
    });
    co_return co_await job;
}

// An empty `kg` does not delete the day's row but stores NULL in it, so the exercise still counts
// as logged that day. The sets are left as they are.
QCoro::Task<> ops::setExerciseKg(AppDb &db, qint64 exerciseId, QString day, std::optional<double> kg)
{
    auto job = db.run([exerciseId, day, kg](Sql &sql) {
        const QVariant v = kg ? QVariant(*kg) : QVariant();
        Transaction tx(sql);
        // SQLite counts a matched row as changed even when the value is the same, so saving an
        // equal weight again does not fall through to the INSERT.
        if (sql.exec(QStringLiteral("UPDATE exercise_log SET kg = ? WHERE exerciseId = ? AND day = ?"),
                     {v, exerciseId, day}) == 0)
            sql.exec(QStringLiteral("INSERT INTO exercise_log (exerciseId, day, kg) VALUES (?, ?, ?)"),
                     {exerciseId, day, v});
        tx.commit();
    });
    co_await job;
}

// Gathers in a single job what the section shows, much of it the same data the separate readers
// above give one by one. `today` picks the day's weights and sets, and `since` is the first day of
// the recent log, itself included.
QCoro::Task<WorkoutSectionReads> ops::workoutSection(AppDb &db, QString today, QString since)
{
    auto job = db.run([today, since](Sql &sql) {
        WorkoutSectionReads r;
        r.exercises = queryRecords<Exercise>(sql, kExercises, QStringLiteral("SELECT * FROM exercises ORDER BY name"),
                                             {}, &Exercise::fromRow);
        r.routine = queryRecords<RoutineItem>(sql, kRoutine, QStringLiteral("SELECT * FROM routine_items ORDER BY id"),
                                              {}, &RoutineItem::fromRow);
        r.perDay = settings::get(sql, workout_settings::kPerDay);
        for (const Row &row : sql.query(QStringLiteral("SELECT day FROM workout_log")))
            r.doneDays.insert(row.text(u"day"));
        for (const Row &row :
             sql.query(QStringLiteral("SELECT exerciseId, kg FROM exercise_log WHERE day = ?"), {today}))
            r.todayLog.insert(row.integer(u"exerciseId"), row.optReal(u"kg"));
        // Today's sets of every exercise, kept for those in the routine.
        QSet<qint64> inRoutine;
        // A set, because one exercise may stand on several routine days. Each gets an empty list
        // up front, so a routine exercise with nothing logged today is still found in todaySets.
        for (const RoutineItem &i : r.routine)
            inRoutine.insert(i.exerciseId);
        for (const qint64 id : inRoutine)
            r.todaySets.insert(id, {});
        for (const Row &row :
             sql.query(QStringLiteral("SELECT * FROM set_log WHERE day = ? ORDER BY exerciseId, idx"), {today})) {
            const qint64 id = row.integer(u"exerciseId");
            if (!inRoutine.contains(id))
                continue;
            // The try sits inside the loop so that one unreadable row costs only itself and the
            // sets after it are still read.
            try {
                r.todaySets[id].append(SetLog::fromRow(row));
            } catch (const RowError &) {
                // A malformed row is left out, as the other readers of the table do.
            }
        }
        // Each exercise's latest weight: one step down the weighed days' index per exercise, not a
        // walk through years of logged days.
        for (const Row &row : sql.query(QStringLiteral(
                 "SELECT e.exerciseId AS exerciseId, (SELECT kg FROM exercise_log WHERE exerciseId = e.exerciseId "
                 "AND kg IS NOT NULL ORDER BY day DESC LIMIT 1) AS kg FROM (SELECT DISTINCT exerciseId FROM "
                 "exercise_log WHERE kg IS NOT NULL) AS e")))
            r.lastKg.insert(row.integer(u"exerciseId"), row.real(u"kg"));
        r.recentLog =
            rowMaps(sql.query(QStringLiteral("SELECT * FROM exercise_log WHERE day >= ? ORDER BY day"), {since}));
        r.routineSince = decodeRoutineSince(settings::get(sql, workout_settings::kRoutineSince));
        return r;
    });
    co_return co_await job;
}

// Target days are replaced, not added to: their old items go first, and copying an empty day
// clears them. A day listed twice ends with one copy, as its second round deletes the first.
QCoro::Task<> ops::copyRoutineDay(AppDb &db, int fromDay, QList<int> toDays)
{
    auto job = db.run([fromDay, toDays](Sql &sql) {
        // One transaction: either every chosen day holds the copy or none changed.
        Transaction tx(sql);
        // Read once before anything is deleted, so each target gets the same items in the same
        // order.
        const QList<RoutineItem> source = queryRecords<RoutineItem>(
            sql, kRoutine, QStringLiteral("SELECT * FROM routine_items WHERE day = ? ORDER BY id"), {fromDay},
            &RoutineItem::fromRow);
        for (const int day : toDays) {
            // Copying a day onto itself would delete its items and insert them again under new
            // ids.
            if (day == fromDay)
                continue;
            sql.exec(QStringLiteral("DELETE FROM routine_items WHERE day = ?"), {day});
            // Taken by value, as the id and day are changed for each copy. Clearing the id makes
            // saveRow add a new row instead of addressing the source item's.
            for (RoutineItem item : source) {
                item.id.reset();
                item.day = day;
                saveRow(sql, kRoutine, item.toRow(), std::nullopt);
            }
        }
        // Run once after all days are written, not between a delete and its inserts: a target that
        // had items before and after thus keeps its since date, and only one that was empty starts
        // today.
        keepRoutineSince(sql);
        tx.commit();
    });
    co_await job;
}

} // namespace vexo
