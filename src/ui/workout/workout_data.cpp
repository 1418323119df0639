/*
 * Gathers what the section shows into one snapshot and copies exercise pictures into the data
 * folder. The loader calls loadWorkoutSnapshot() for each load, so a load reads everything anew
 * instead of patching an earlier snapshot.
 */
#include "ui/workout/workout_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/workout_ops.h"
#include "core/settings/workout_settings.h"
#include "core/tables.h"
#include "ui/workout/workout_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexo {

QCoro::Task<WorkoutSnapshot> loadWorkoutSnapshot()
{
    WorkoutSnapshot s;
    // The clock is read once, so today and the start of the week can't fall on different sides of
    // midnight.
    s.now = Clock::current();
    s.today = dayKeyOf(s.now);
    // Six days back plus today makes seven: on the 10th the log starts at the 4th.
    auto job = ops::workoutSection(AppDb::instance(), s.today, dayKeyBefore(s.now, 6));
    s.reads = co_await std::move(job);
    s.perDay = s.reads.perDay;
    co_return s;
}

SectionLoader<WorkoutSnapshot> workoutLoader()
{
    return {{table::kExercises, table::kRoutineItems, table::kWorkoutLog, table::kExerciseLog, table::kSetLog,
             workout_settings::kPerDay.change(), workout_settings::kRoutineSince.change()},
            true,
            [](LiveReload::Ticket) { return loadWorkoutSnapshot(); }};
}

QString copyExercisePicture(const QString &picked, qint64 epochMs)
{
    // Only the picked file's own name gives the extension, so nothing of its folder can leak
    // into the destination's name.
    const QString name = QFileInfo(picked).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.jpg" gives ".jpg"; a name without a dot, or with only a leading one such as ".png",
    // gives no extension.
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QDir dir(AppDb::subDir(QStringLiteral("exercises"))); // lint: not a table (folder)
    const QString base = QString::number(epochMs);
    QString dest = dir.filePath(base + ext);
    // Tries 1000.jpg, 1000-1.jpg, 1000-2.jpg and so on until a name is free, because QFile::copy
    // fails rather than overwrite a file.
    for (int n = 1; QFileInfo::exists(dest); ++n)
        dest = dir.filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(ext));
    if (!QFile::copy(picked, dest))
        throw SqlError(QStringLiteral("Could not copy the picture %1").arg(name));
    return dest;
}

} // namespace vexo
