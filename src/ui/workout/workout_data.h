// What the workout section shows, read in one job off the interface thread, and the section's
// writes that take more than one store call. No widgets: the screen applies a snapshot; the
// benchmark and tests run these alone.
#pragma once

#include "core/ops/workout_ops.h"
#include "ui/kit/section_loader.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

namespace vexo {

struct WorkoutSnapshot {
    QDateTime now;
    QString today;
    bool perDay = false;
    WorkoutSectionReads reads;
};

// Reads at the clock's current moment; the recent log covers the last 7 days.
QCoro::Task<WorkoutSnapshot> loadWorkoutSnapshot();
// The section's loader: today's marks and the week follow the day.
SectionLoader<WorkoutSnapshot> workoutLoader();

// Copies a picked picture into the data folder's "exercises" folder as "<epochMs><extension>",
// with a counter added when that name exists; returns the copy's full path. Throws SqlError
// with a readable message when the copy fails.
QString copyExercisePicture(const QString &picked, qint64 epochMs);

} // namespace vexo
