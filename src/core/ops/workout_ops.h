// Exercises, the routine, trained days, performed sets and the working weight per day.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/workout.h"

#include <QMap>
#include <QSet>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// Everything the workout section shows, read in one job on the store's worker.
struct WorkoutSectionReads {
    QList<Exercise> exercises;  // by name
    QList<RoutineItem> routine; // every day, by id
    bool perDay = false;
    QSet<QString> doneDays;
    QMap<qint64, std::optional<double>> todayLog;
    QMap<qint64, QList<SetLog>> todaySets; // for the exercises of the routine
    QMap<qint64, double> lastKg;
    QList<QVariantMap> recentLog;    // exercise_log rows from `since` on
    QMap<int, QString> routineSince; // the day each routine day got its first item, where known
};

namespace ops {
QCoro::Task<QList<Exercise>> exercises(AppDb &db);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveExercise(AppDb &db, Exercise exercise, std::optional<Exercise> loaded = std::nullopt);
// Removes its routine items too and answers them with it, for the Undo; its logged sets and
// weights stay.
QCoro::Task<RemovedRows> deleteExercise(AppDb &db, qint64 id);

QCoro::Task<QList<RoutineItem>> routineItems(AppDb &db);
// The routine's writes also keep the day each routine day got its first item (today for a day
// that had none), and drop it for a day left without items.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveRoutineItem(AppDb &db, RoutineItem item, std::optional<RoutineItem> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteRoutineItem(AppDb &db, qint64 id); // answered for the Undo

QCoro::Task<QSet<QString>> workoutDays(AppDb &db);
QCoro::Task<> toggleWorkoutDay(AppDb &db, QString day);
// Marks or unmarks `day` (the today the screen shows) and keeps the first habit named like
// "workout" in step with it (creating "Workout" when there is none), in one transaction.
QCoro::Task<> toggleDoneToday(AppDb &db, QString day);

QCoro::Task<QList<SetLog>> setsFor(AppDb &db, qint64 exerciseId, QString day);
// Replaces the day's sets and weight; advances only `changed`.
QCoro::Task<> saveSets(AppDb &db, qint64 exerciseId, QString day, QList<SetLog> sets);
// The sets of the latest day before `day` that has any.
QCoro::Task<QList<SetLog>> lastSession(AppDb &db, qint64 exerciseId, QString day);

QCoro::Task<QList<QVariantMap>> exerciseLogSince(AppDb &db, QString day);
QCoro::Task<QMap<qint64, std::optional<double>>> exerciseLogOn(AppDb &db, QString day);
QCoro::Task<QList<QVariantMap>> exerciseHistory(AppDb &db, qint64 exerciseId);
QCoro::Task<QMap<qint64, double>> lastKgAll(AppDb &db);
QCoro::Task<std::optional<double>> lastExerciseKg(AppDb &db, qint64 exerciseId);
QCoro::Task<> setExerciseKg(AppDb &db, qint64 exerciseId, QString day, std::optional<double> kg);

QCoro::Task<WorkoutSectionReads> workoutSection(AppDb &db, QString today, QString since);
// Replaces the routine of every day in `toDays` with a copy of `fromDay`'s items, all or none.
QCoro::Task<> copyRoutineDay(AppDb &db, int fromDay, QList<int> toDays);
} // namespace ops

} // namespace vexo
