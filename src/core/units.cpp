/*
 * Holds the chosen weight unit in one state for the whole process, and converts and formats
 * kilogram values by it. Loading takes the unit from the settings and set() stores it there; both
 * then advance the counter that views watch. The conversions read the unit at each call, and it is
 * kilograms until a load or a set.
 */
#include "core/units.h"

#include "core/settings/setting_store.h"
#include "core/settings/workout_settings.h"

#include <cmath>

namespace vexo {

namespace {

struct UnitState {
    WeightUnit weight = WeightUnit::kg;
    ObservableInt changed;
};

UnitState &state()
{
    static UnitState s;
    return s;
}

} // namespace

WeightUnit Units::weight() { return state().weight; }
ObservableInt &Units::changed() { return state().changed; }

QCoro::Task<> Units::load()
{
    const settings::Stored read = co_await settings::getAll(loadKeys());
    load(read);
}

QStringList Units::loadKeys() { return {workout_settings::kWeightInPounds.name()}; }

void Units::load(const settings::Stored &read)
{
    state().weight = read.get(workout_settings::kWeightInPounds) ? WeightUnit::lb : WeightUnit::kg;
    state().changed.advance();
}

QCoro::Task<> Units::set(WeightUnit unit)
{
    // Conversions made while the store is still writing already use the new unit; watchers hear of
    // it after the write.
    state().weight = unit;
    co_await settings::set(workout_settings::kWeightInPounds, unit == WeightUnit::lb);
    state().changed.advance();
}

double Units::toDisplay(double kg) { return weight() == WeightUnit::lb ? kg * kLbPerKg : kg; }
double Units::toKg(double value) { return weight() == WeightUnit::lb ? value / kLbPerKg : value; }
// In kilograms even for pounds: 5 lb is about 2.268 kg, which toDisplay turns back into 5.
double Units::step() { return weight() == WeightUnit::lb ? 5.0 / kLbPerKg : 2.5; }
QString Units::suffix() { return weight() == WeightUnit::lb ? QStringLiteral("lb") : QStringLiteral("kg"); }

QString Units::fmtWeight(double kg, bool withSuffix)
{
    // Rounding comes before the whole-number test, so 59.98 kg shows as "60" and not "60.0"; 100
    // kg in pounds is 220.46 and shows as "220.5".
    const double v = std::round(toDisplay(kg) * 10) / 10; // std::round takes halves away from zero
    QString text;
    if (v == std::trunc(v))
        text = QString::number(qint64(v)); // also turns -0 into 0
    else
        text = QString::number(v, 'f', 1);
    return withSuffix ? text + QLatin1Char(' ') + suffix() : text;
}

QString Units::fmtSeconds(qint64 s)
{
    if (s < 60)
        return QString::number(s) + QLatin1Char('s');
    if (s % 60 == 0)
        return QString::number(s / 60) + QLatin1Char('m');
    // Minutes are not split into hours: 65 gives "1:05" and 3725 gives "62:05".
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void Units::_reset(WeightUnit unit)
{
    state().weight = unit;
    state().changed.set(0);
}

} // namespace vexo
