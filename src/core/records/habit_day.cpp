#include "core/records/habit_day.h"

namespace vexo {

QString habitDayKey(const QDate &day)
{
    // Put together by hand: the streaks make thousands of keys per reload, and three passes of
    // arg() per key cost most of that.
    QString key = QString::number(day.year());
    key.reserve(key.size() + 6);
    const auto twoDigits = [&key](int n) {
        key += QLatin1Char(char('0' + n / 10));
        key += QLatin1Char(char('0' + n % 10));
    };
    key += QLatin1Char('-');
    twoDigits(day.month());
    key += QLatin1Char('-');
    twoDigits(day.day());
    return key;
}

QString habitDayKey(const QDateTime &moment) { return habitDayKey(moment.date()); }

} // namespace vexo
