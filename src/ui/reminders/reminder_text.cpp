/*
 * Turns reminder moments and typed repeat intervals into the texts and numbers the reminder views
 * use, and a preset into a moment. The functions work only from their arguments: the current time
 * is passed in, so one clock reading can serve several calls. No widget or database is touched.
 */
#include "ui/reminders/reminder_text.h"
#include "ui/kit/us_locale.h"

#include <QLocale>
#include <QRegularExpression>

namespace vexo {

QString relativeLabel(const QDateTime &moment, const QDateTime &now)
{
    const qint64 ms = now.msecsTo(moment);
    if (ms < 0)
        return QStringLiteral("overdue");
    // Each unit is cut down from the full difference, not rounded: 90 minutes ahead fails the test
    // below, gives 1 whole hour and reads "in 1h". Less than a minute ahead reads "in 0m".
    const qint64 minutes = ms / 60000;
    if (minutes < 60)
        return QStringLiteral("in %1m").arg(minutes);
    const qint64 hours = ms / 3600000;
    if (hours < 24)
        return QStringLiteral("in %1h").arg(hours);
    const qint64 days = ms / 86400000;
    if (days == 1)
        return QStringLiteral("tomorrow");
    return QStringLiteral("in %1d").arg(days);
}

QString dialogMomentText(const QDateTime &moment)
{
    return usLocale().toString(moment, QStringLiteral("ddd d MMM yyyy · HH:mm"));
}

QString tileMomentText(const QDateTime &moment)
{
    return usLocale().toString(moment, QStringLiteral("ddd d MMM · HH:mm"));
}

QString presetLabel(ReminderPreset preset)
{
    switch (preset) {
    case ReminderPreset::inOneHour:
        return QStringLiteral("In 1 hour");
    case ReminderPreset::tonight:
        return QStringLiteral("Tonight 18:00");
    case ReminderPreset::tomorrowMorning:
        return QStringLiteral("Tomorrow 9:00");
    case ReminderPreset::nextWeek:
        return QStringLiteral("Next week");
    }
    return {};
}

QDateTime presetMoment(ReminderPreset preset, const QDateTime &now)
{
    switch (preset) {
    case ReminderPreset::inOneHour:
        return now.addSecs(3600);
    case ReminderPreset::tonight:
        return QDateTime(now.date(), QTime(18, 0));
    case ReminderPreset::tomorrowMorning:
        return QDateTime(now.date().addDays(1), QTime(9, 0));
    case ReminderPreset::nextWeek:
        return now.addSecs(604800);
    }
    return now;
}

qint64 intervalFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // A number that parses is clamped, so "1200" gives 999 and "-5" gives 1. "2.5" fails here and
    // in the pattern below as well, so it ends at the last return with 1.
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return std::clamp(n, kMinInterval, kMaxInterval);
    // A whole number too long for 64 bits is still far out on one side.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (digits.match(t).hasMatch())
        return t.startsWith(u'-') ? kMinInterval : kMaxInterval;
    return kMinInterval;
}

} // namespace vexo
