#include "core/records/reminders.h"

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

QDateTime Reminder::_addMonths(const QDateTime &moment, int n)
{
    const QDate d = moment.date();
    const int m = d.month() - 1 + n;
    const int year = d.year() + (m >= 0 ? m / 12 : -((-m + 11) / 12));
    const int month = ((m % 12) + 12) % 12 + 1;
    const int last = QDate(year, month, 1).daysInMonth();
    return QDateTime(QDate(year, month, std::min(d.day(), last)), QTime(moment.time().hour(), moment.time().minute()));
}

QDateTime Reminder::_step(const QDateTime &moment) const
{
    // Day and week steps count calendar days, so the wall-clock time survives a daylight-saving
    // change instead of drifting by an hour (and a daily step never lands on the same day).
    const int n = int(std::clamp<qint64>(interval, 1, kMaxRepeatInterval));
    switch (repeat) {
    case RepeatRule::none:
        return moment;
    case RepeatRule::daily:
        return moment.addDays(1);
    case RepeatRule::weekdays: {
        QDateTime t = moment.addDays(1);
        while (t.date().dayOfWeek() >= 6)
            t = t.addDays(1);
        return t;
    }
    case RepeatRule::weekly:
        return moment.addDays(7);
    case RepeatRule::monthly:
        return _addMonths(moment, 1);
    case RepeatRule::custom:
        switch (unit) {
        case RepeatUnit::days:
            return moment.addDays(n);
        case RepeatUnit::weeks:
            return moment.addDays(7 * qint64(n));
        case RepeatUnit::months:
            return _addMonths(moment, n);
        }
    }
    return moment;
}

namespace {
// Stored moments have four-digit years; a step past them would leave a row nobody can read.
bool storable(const QDateTime &t) { return t.isValid() && t.date().year() >= 1 && t.date().year() <= 9999; }
} // namespace

void Reminder::advance()
{
    if (repeat == RepeatRule::none)
        return;
    const QDateTime now = Clock::current();
    QDateTime t = remindAt;
    for (int i = 0; i <= 5000; ++i) {
        const QDateTime next = _step(t);
        if (!storable(next))
            break; // keeps the last moment that can be stored, as the step bound does
        t = next;
        if (t > now)
            break;
    }
    remindAt = t;
    notifiedAt.reset();
}

QVariantMap Reminder::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("projectId"), optIdValue(projectId)},
        {QStringLiteral("remindAt"), momentValue(remindAt)},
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
