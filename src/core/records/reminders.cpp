#include "core/records/reminders.h"

#include "core/iso_time.h"
#include "core/records/moment_cols.h"

#include <algorithm>

namespace vexo {

QString repeatRuleName(RepeatRule r)
{
    switch (r) {
    case RepeatRule::none:
        return QStringLiteral("none");
    case RepeatRule::daily:
        return QStringLiteral("daily");
    case RepeatRule::weekdays:
        return QStringLiteral("weekdays");
    case RepeatRule::weekly:
        return QStringLiteral("weekly");
    case RepeatRule::monthly:
        return QStringLiteral("monthly");
    case RepeatRule::custom:
        return QStringLiteral("custom");
    }
    return QStringLiteral("none");
}

RepeatRule parseRepeatRule(const QString &text)
{
    for (auto r : {RepeatRule::none, RepeatRule::daily, RepeatRule::weekdays, RepeatRule::weekly, RepeatRule::monthly,
                   RepeatRule::custom})
        if (text == repeatRuleName(r))
            return r;
    return RepeatRule::none;
}

QString repeatUnitName(RepeatUnit u)
{
    switch (u) {
    case RepeatUnit::days:
        return QStringLiteral("days");
    case RepeatUnit::weeks:
        return QStringLiteral("weeks");
    case RepeatUnit::months:
        return QStringLiteral("months");
    }
    return QStringLiteral("days");
}

RepeatUnit parseRepeatUnit(const QString &text)
{
    for (auto u : {RepeatUnit::days, RepeatUnit::weeks, RepeatUnit::months})
        if (text == repeatUnitName(u))
            return u;
    return RepeatUnit::days;
}

bool Reminder::overdue() const { return !done && remindAt < Clock::current(); }

QString Reminder::repeatLabel() const
{
    switch (repeat) {
    case RepeatRule::none:
        return {};
    case RepeatRule::daily:
        return QStringLiteral("Daily");
    case RepeatRule::weekdays:
        return QStringLiteral("Weekdays");
    case RepeatRule::weekly:
        return QStringLiteral("Weekly");
    case RepeatRule::monthly:
        return QStringLiteral("Monthly");
    case RepeatRule::custom:
        break;
    }
    static const char *const one[] = {"day", "week", "month"};
    static const char *const many[] = {"days", "weeks", "months"};
    if (interval == 1)
        return QStringLiteral("Every ") + QString::fromLatin1(one[int(unit)]);
    return QStringLiteral("Every %1 %2").arg(interval).arg(QString::fromLatin1(many[int(unit)]));
}

WallTime Reminder::_addMonths(const WallTime &wall, int n)
{
    const QDate d = wall.date;
    const int m = d.month() - 1 + n;
    const int year = d.year() + (m >= 0 ? m / 12 : -((-m + 11) / 12));
    const int month = ((m % 12) + 12) % 12 + 1;
    const int last = QDate(year, month, 1).daysInMonth();
    return {QDate(year, month, std::min(d.day(), last)), QTime(wall.time.hour(), wall.time.minute())};
}

WallTime Reminder::_stepWall(const WallTime &wall) const
{
    // Every step counts calendar days or months on the wall clock, never elapsed time: the
    // time of day survives a daylight-saving change, and an occurrence the change skips does
    // not pull the ones after it off their time.
    const int n = int(std::clamp<qint64>(interval, 1, kMaxRepeatInterval));
    const auto days = [&wall](qint64 k) { return WallTime{wall.date.addDays(k), wall.time}; };
    switch (repeat) {
    case RepeatRule::none:
        return wall;
    case RepeatRule::daily:
        return days(1);
    case RepeatRule::weekdays: {
        WallTime t = days(1);
        while (t.date.dayOfWeek() >= 6)
            t.date = t.date.addDays(1);
        return t;
    }
    case RepeatRule::weekly:
        return days(7);
    case RepeatRule::monthly:
        return _addMonths(wall, 1);
    case RepeatRule::custom:
        switch (unit) {
        case RepeatUnit::days:
            return days(n);
        case RepeatUnit::weeks:
            return days(7 * qint64(n));
        case RepeatUnit::months:
            return _addMonths(wall, n);
        }
    }
    return wall;
}

QDateTime Reminder::_step(const QDateTime &moment) const
{
    const WallTime next = _stepWall({moment.date(), moment.time()});
    return localMoment(next.date, next.time);
}

WallTime Reminder::wallTime() const
{
    if (skippedWall && localMoment(skippedWall->date, skippedWall->time) == remindAt)
        return *skippedWall;
    return {remindAt.date(), remindAt.time()};
}

void Reminder::setWallTime(const WallTime &wall)
{
    remindAt = localMoment(wall.date, wall.time);
    if (remindAt.date() == wall.date && remindAt.time() == wall.time)
        skippedWall.reset();
    else
        skippedWall = wall;
}

namespace {
// Stored moments have four-digit years; a step past them would leave a row nobody can read.
bool storable(const WallTime &t)
{
    return t.date.isValid() && t.time.isValid() && t.date.year() >= 1 && t.date.year() <= 9999;
}
} // namespace

void Reminder::advance()
{
    if (repeat == RepeatRule::none)
        return;
    const QDateTime now = Clock::current();
    WallTime t = wallTime();
    // Steps of whole days first jump close to now, so that a reminder left for years is not
    // cut short by the step bound.
    const bool dayCount = repeat == RepeatRule::daily || repeat == RepeatRule::weekly ||
                          (repeat == RepeatRule::custom && unit != RepeatUnit::months);
    if (dayCount && t.date.isValid()) {
        const qint64 span = _stepWall(t).date.toJulianDay() - t.date.toJulianDay();
        const qint64 behind = t.date.daysTo(now.date()) - 1;
        if (span > 0 && behind > span)
            t.date = t.date.addDays(behind / span * span);
    }
    for (int i = 0; i <= 5000; ++i) {
        const WallTime next = _stepWall(t);
        if (!storable(next) || next == t)
            break;
        t = next;
        if (localMoment(t.date, t.time) > now)
            break;
    }
    setWallTime(t);
    // Whatever the step gave, a raised reminder is not left due.
    if (remindAt > now)
        notifiedAt.reset();
    else
        notifiedAt = now;
}

QVariant Reminder::remindAtValue() const
{
    const WallTime wall = wallTime();
    if (!skippedWall || !(wall == *skippedWall))
        return momentValue(remindAt);
    return QVariant(wall.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
                    wall.time.toString(QStringLiteral("HH:mm:ss.zzz")));
}

QVariantMap Reminder::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("projectId"), optIdValue(projectId)},
        {QStringLiteral("remindAt"), remindAtValue()},
        {QStringLiteral("notifiedAt"), momentValue(notifiedAt)},
        {QStringLiteral("done"), done ? 1 : 0},
        {QStringLiteral("createdAt"), momentValue(createdAt)},
        {QStringLiteral("repeat"), repeatRuleName(repeat)},
        {QStringLiteral("interval"), interval},
        {QStringLiteral("repeatUnit"), repeatUnitName(unit)},
    };
}

Reminder Reminder::fromRow(const Row &r)
{
    Reminder m;
    m.id = r.optInteger(u"id");
    m.title = r.requireText(u"title");
    m.projectId = r.optInteger(u"projectId");
    m.remindAt = requireMoment(r, u"remindAt");
    // A wall-clock time that local time skips reads as the first valid moment after it; the
    // record keeps the time as written. Only then do the written hour and minute differ.
    const QString written = r.text(u"remindAt");
    const auto num = [&written](int at) { return written.mid(at, 2).toInt(); };
    if (hasStoredMomentShape(reinterpret_cast<const char16_t *>(written.constData()), written.size()) &&
        (num(11) != m.remindAt.time().hour() || num(14) != m.remindAt.time().minute())) {
        const QDate day(written.left(4).toInt(), num(5), num(8));
        const QTime time(num(11), num(14), num(17), written.mid(20, 3).toInt());
        if (day.isValid() && time.isValid() && !QDateTime(day, time).isValid())
            m.skippedWall = WallTime{day, time};
    }
    m.notifiedAt = readOptMoment(r, u"notifiedAt");
    m.done = r.flag(u"done");
    if (auto c = readOptMoment(r, u"createdAt"))
        m.createdAt = *c;
    m.repeat = parseRepeatRule(r.text(u"repeat"));
    // Rows can arrive by sync or import: a step of zero or less would never move on, and one
    // beyond what the editor allows could step past the calendar. Clamped as the editor does.
    m.interval = std::clamp<qint64>(r.integer(u"interval", 1), 1, kMaxRepeatInterval);
    m.unit = parseRepeatUnit(r.text(u"repeatUnit"));
    return m;
}

} // namespace vexo
