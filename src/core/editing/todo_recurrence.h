// The to-do editor's view of a stored repeat rule: a kind, a weekday set and a day of month,
// read leniently from the text and written back in its one canonical form.
#pragma once

#include <QDate>
#include <QString>
#include <set>

namespace vexo {

struct RecurrenceDraft {
    QString kind = QStringLiteral("none"); // "none", "daily", "weekly" or "monthly"
    std::set<int> weekdays;                // 1 (Monday) .. 7 (Sunday)
    int monthDay = 1;

    // Reads "daily", "weekly:1,3", "monthly:15"; anything else is "none". Weekly pieces outside
    // 1..7 or not numbers are dropped; a monthly day that is no number reads as 1.
    // `fallbackMonthDay` is the day of month when the rule is not monthly.
    static RecurrenceDraft parse(const QString &recur, int fallbackMonthDay);

    // "daily", "weekly:2,7", "monthly:15", or "" (also for weekly with no day chosen).
    QString format() const;

    // Switches the kind; a switch to weekly with no day chosen picks the weekday of `startDay`.
    void chooseKind(const QString &newKind, const QDate &startDay);
    void toggleWeekday(int day);
};

} // namespace vexo
