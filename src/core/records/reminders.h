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

// A date and time on the wall clock, which local time may skip.
struct WallTime {
    QDate date;
    QTime time;
    bool operator==(const WallTime &) const = default;
};

struct Reminder {
    std::optional<qint64> id;
    QString title;
    std::optional<qint64> projectId;
    QDateTime remindAt;
    // The wall-clock time of this occurrence when local time skips it (a daylight-saving change);
    // remindAt is then the first valid moment after it. Stored as the row's remindAt text, so
    // that the occurrences after it return to the reminder's own time. Ignored once remindAt
    // is set to another moment.
    std::optional<WallTime> skippedWall;
    std::optional<QDateTime> notifiedAt;
    bool done = false;
    QDateTime createdAt = Clock::current();
    RepeatRule repeat = RepeatRule::none;
    qint64 interval = 1; // units per step of the custom rule
    RepeatUnit unit = RepeatUnit::days;

    bool overdue() const;
    QString repeatLabel() const;

    // The wall-clock date and time the current occurrence stands for.
    WallTime wallTime() const;
    // Sets the occurrence to a wall-clock date and time; remindAt becomes its moment.
    void setWallTime(const WallTime &wall);

    // Moves a repeating reminder to its first occurrence after now and clears notifiedAt; the
    // caller saves. When no occurrence after now can be stored, the reminder is stamped as
    // notified instead, so that it is never left due. A one-off reminder is left alone.
    void advance();
    // One step of the rule on the wall clock: calendar days and months, the time of day kept.
    WallTime _stepWall(const WallTime &wall) const;
    // The step from a moment's wall-clock time, as a moment.
    QDateTime _step(const QDateTime &moment) const;
    // n calendar months later, the day clamped to the target month, seconds dropped.
    static WallTime _addMonths(const WallTime &wall, int n);

    QVariantMap toRow() const;
    // The row's remindAt: the skipped wall-clock time while it stands, else the moment.
    QVariant remindAtValue() const;
    // Throws RowError when `title` is not text or `remindAt` does not parse.
    static Reminder fromRow(const Row &row);
};

} // namespace vexo
