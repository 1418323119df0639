#include "core/records/habit_day.h"

namespace vexo {

QString habitDayKey(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString habitDayKey(const QDateTime &moment) { return habitDayKey(moment.date()); }

} // namespace vexo
