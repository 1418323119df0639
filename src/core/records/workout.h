// Workout records: the exercise list, the routine with its per-set plan, and the performed sets.
// Weights are kilograms; days are "YYYY-MM-DD" keys.
#pragma once

#include "core/sqlite.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace vexo {

struct Exercise {
    std::optional<qint64> id;
    QString name;
    QStringList muscles;
    bool custom = false;
    QString imagePath;
    QString asset;
    QString measure = QStringLiteral("reps"); // "reps" or "time"
    bool bodyweight = false;

    bool timed() const { return measure == QLatin1String("time"); }

    QVariantMap toRow() const;
    static Exercise fromRow(const Row &r);
};

// One planned set: repetitions or seconds, and a weight (0 = none planned).
struct PlanSet {
    std::optional<int> r;
    std::optional<int> s;
    double k = 0;
    bool operator==(const PlanSet &) const = default;
};

// The stored plan: a JSON array of {"r","s","k"} objects; anything else reads as no plan.
QList<PlanSet> decodePlan(const QString &text);
QString encodePlan(const QList<PlanSet> &plan);

// The day each routine day (0 every day, 1..7 Monday..Sunday) got its first item, as day keys,
// in the stored form "0=2026-12-01;3=2026-12-05". Parts that are not a day and a key are skipped.
QMap<int, QString> decodeRoutineSince(const QString &text);
QString encodeRoutineSince(const QMap<int, QString> &since);

// The most sets a routine item expands to when it has no plan; a stored count above it reads as 3.
inline constexpr qint64 kMaxPlannedSets = 100;

struct RoutineItem {
    std::optional<qint64> id;
    int day = 0; // 0 = every day; 1..7 = Monday..Sunday
    qint64 exerciseId = 0;
    int sets = 3;
    int reps = 10; // seconds for a timed exercise
    QList<PlanSet> plan;

    // The plan, or `sets` plain sets of `reps` (seconds when timed) when there is none.
    QList<PlanSet> effectivePlan(bool timed) const;

    QVariantMap toRow() const;
    static RoutineItem fromRow(const Row &r);
};

// One performed set of an exercise on a day; the exercise and day are the caller's.
struct SetLog {
    int idx = 0;
    std::optional<int> reps;
    std::optional<int> seconds;
    double kg = 0;
    bool operator==(const SetLog &) const = default;

    static SetLog fromRow(const Row &r);
};

} // namespace vexo
