/*
 * Turns a stored repeat rule into an editable draft and back again. parse() fills the draft,
 * chooseKind() and toggleWeekday() change it, and format() writes the text. Weekdays sit in an
 * ordered set, so "weekly:7,2,9,2" comes back as "weekly:2,7". Changing the kind leaves the chosen
 * days in place, so they are there again on a return to weekly.
 */
#include "core/editing/todo_recurrence.h"

#include <QStringList>

namespace vexo {

RecurrenceDraft RecurrenceDraft::parse(const QString &recur, int fallbackMonthDay)
{
    RecurrenceDraft d;
    d.monthDay = fallbackMonthDay;
    if (recur == QLatin1String("daily")) {
        d.kind = QStringLiteral("daily");
    } else if (recur.startsWith(QLatin1String("weekly:"))) {
        d.kind = QStringLiteral("weekly");
        for (const QString &piece : recur.mid(7).split(QLatin1Char(','))) {
            bool ok = false;
            const int day = piece.toInt(&ok);
            if (ok && day >= 1 && day <= 7)
                d.weekdays.insert(day);
        }
    } else if (recur.startsWith(QLatin1String("monthly:"))) {
        d.kind = QStringLiteral("monthly");
        bool ok = false;
        const int day = recur.mid(8).toInt(&ok);
        d.monthDay = ok ? day : 1;
    }
    return d;
}

QString RecurrenceDraft::format() const
{
    if (kind == QLatin1String("daily"))
        return QStringLiteral("daily");
    if (kind == QLatin1String("weekly") && !weekdays.empty()) {
        QStringList days;
        for (int d : weekdays)
            days << QString::number(d);
        return QStringLiteral("weekly:") + days.join(QLatin1Char(','));
    }
    if (kind == QLatin1String("monthly"))
        return QStringLiteral("monthly:") + QString::number(monthDay);
    return {};
}

void RecurrenceDraft::chooseKind(const QString &newKind, const QDate &startDay)
{
    kind = newKind.isEmpty() ? QStringLiteral("none") : newKind;
    // The validity test matters because dayOfWeek() of an invalid date is 0, outside the set's
    // 1..7.
    if (kind == QLatin1String("weekly") && weekdays.empty() && startDay.isValid())
        weekdays.insert(startDay.dayOfWeek());
}

void RecurrenceDraft::toggleWeekday(int day)
{
    // erase() returns how many it removed, so 0 means the day was not set yet.
    if (!weekdays.erase(day))
        weekdays.insert(day);
}

} // namespace vexo
