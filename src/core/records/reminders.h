// A reminder: a titled moment that raises a desktop notification, optionally repeating.
#pragma once

#include "core/clock.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace vexo {

enum class RepeatRule { none, daily, weekdays, weekly, monthly, custom };
QString repeatRuleName(RepeatRule r);
RepeatRule parseRepeatRule(const QString &text); // exact name, else none

enum class RepeatUnit { days, weeks, months };
QString repeatUnitName(RepeatUnit u);
RepeatUnit parseRepeatUnit(const QString &text); // exact name, else days

// The editor clamps the custom rule's step count to 1..999; reads and steps keep to it too.
inline constexpr qint64 kMaxRepeatInterval = 999;

struct Reminder {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> projectId;
    QDateTime remindAt;
    std::optional<QDateTime> notifiedAt;
    bool done = false;
    QDateTime createdAt = Clock::current();
    RepeatRule repeat = RepeatRule::none;
    qint64 interval = 1; // units per step of the custom rule
    RepeatUnit unit = RepeatUnit::days;

    bool overdue() const;
    QString repeatLabel() const;

    // Moves a repeating reminder to its first moment after now and clears notifiedAt; the
    // caller saves. A one-off reminder is left alone.
    void advance();
    QDateTime _step(const QDateTime &moment) const;
    // n calendar months later, the day clamped to the target month, seconds dropped.
    static QDateTime _addMonths(const QDateTime &moment, int n);

    QVariantMap toRow() const;
    // Throws RowError when `title` is not text or `remindAt` does not parse.
    static Reminder fromRow(const Row &row);
};

} // namespace vexo
