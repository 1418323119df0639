// Weights are stored in kilograms everywhere; this converts them for display and input in the
// unit the user chose, and formats weights and durations for the workout views.
#pragma once

#include "core/observable.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace vexo {

namespace settings {
class Stored;
} // namespace settings

enum class WeightUnit { kg, lb };

class Units {
public:
    static constexpr double kLbPerKg = 2.20462262;

    static WeightUnit weight();
    // Advances when the unit is loaded or changed; views that show weights watch it.
    static ObservableInt &changed();

    static QCoro::Task<> load();
    // The same from rows already read (start-up reads them with others in one job).
    static QStringList loadKeys();
    static void load(const settings::Stored &read);
    static QCoro::Task<> set(WeightUnit unit);

    static double toDisplay(double kg);
    static double toKg(double value);
    static double step();    // kilograms of one stepper increment: 2.5 kg or 5 lb
    static QString suffix(); // "kg" or "lb"
    static QString fmtWeight(double kg, bool withSuffix = true);
    static QString fmtSeconds(qint64 seconds);

    // Tests: the unit set without a store, the counter back at 0.
    static void _reset(WeightUnit unit = WeightUnit::kg);
};

} // namespace vexo
