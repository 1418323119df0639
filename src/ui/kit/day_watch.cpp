#include "ui/kit/day_watch.h"

#include "core/clock.h"

#include <algorithm>

namespace vexo {

DayWatch &DayWatch::instance()
{
    static DayWatch *watch = new DayWatch; // lives as long as the process
    return *watch;
}

DayWatch::DayWatch() : m_day(Clock::current().date())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DayWatch::check);
    arm();
}

void DayWatch::check()
{
    const QDate day = Clock::current().date();
    if (day != m_day) {
        m_day = day;
        Q_EMIT dayChanged(day);
    }
    arm();
}

void DayWatch::arm()
{
    const QDateTime now = Clock::current();
    const qint64 toMidnight = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    // A few milliseconds past midnight, so that the clock reads the new day when it fires.
    m_timer.start(int(std::clamp<qint64>(toMidnight + 5, 1, kBackstopMs)));
}

} // namespace vexo
