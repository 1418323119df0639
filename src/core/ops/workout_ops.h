// Exercises, the routine, trained days, performed sets and the working weight per day.
#pragma once

#include "core/records/workout.h"

#include <QMap>
#include <QSet>
#include <qcoro/qcorotask.h>

namespace vexo {

// Everything the workout section shows, read in one job on the store's worker.
struct WorkoutSectionReads {
    QList<Exercise> exercises;  // by name
    QList<RoutineItem> routine; // every day, by id
    std::optional<QString> mode;
    QSet<QString> doneDays;
    QMap<qint64, std::optional<double>> todayLog;
    QMap<qint64, QList<SetLog>> todaySets; // for the exercises of the routine
    QMap<qint64, double> lastKg;
    QList<QVariantMap> recentLog; // exercise_log rows from `since` on
};

class WorkoutOps {
public:
    QCoro::Task<QList<Exercise>> exercises();
    QCoro::Task<qint64> saveExercise(Exercise exercise);
    // Removes its routine items too; its logged sets and weights stay.
    QCoro::Task<> deleteExercise(qint64 id);

    QCoro::Task<QList<RoutineItem>> routineItems();
    QCoro::Task<qint64> saveRoutineItem(RoutineItem item);
    QCoro::Task<> deleteRoutineItem(qint64 id);

    QCoro::Task<QSet<QString>> workoutDays();
    QCoro::Task<> toggleWorkoutDay(QString day);

    QCoro::Task<QList<SetLog>> setsFor(qint64 exerciseId, QString day);
    // Replaces the day's sets and weight; advances only `changed`.
    QCoro::Task<> saveSets(qint64 exerciseId, QString day, QList<SetLog> sets);
    // The sets of the latest day before `day` that has any.
    QCoro::Task<QList<SetLog>> lastSession(qint64 exerciseId, QString day);

    QCoro::Task<QList<QVariantMap>> exerciseLogSince(QString day);
    QCoro::Task<QMap<qint64, std::optional<double>>> exerciseLogOn(QString day);
    QCoro::Task<QList<QVariantMap>> exerciseHistory(qint64 exerciseId);
    QCoro::Task<QMap<qint64, double>> lastKgAll();
    QCoro::Task<std::optional<double>> lastExerciseKg(qint64 exerciseId);
    QCoro::Task<> setExerciseKg(qint64 exerciseId, QString day, std::optional<double> kg);

    QCoro::Task<WorkoutSectionReads> workoutSection(QString today, QString since);
    // Replaces the routine of every day in `toDays` with a copy of `fromDay`'s items, all or none.
    QCoro::Task<> copyRoutineDay(int fromDay, QList<int> toDays);
};

} // namespace vexo
