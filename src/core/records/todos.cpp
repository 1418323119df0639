/*
 * Interprets a to-do's repeat rule, moves the to-do on when it is completed, and converts it to
 * and from a database row. The rule is kept as plain text and parsed again at each use, once for
 * its label and once for the next date. Completing asks for the next date first, and the answer
 * decides whether the to-do is closed or given a new due moment. Changes stay in memory until the
 * caller saves the row.
 */
#include "core/records/todos.h"

#include "core/records/moment_cols.h"

#include <QSet>

namespace vexo {

Swatch todoPriorityColor(TodoPriority p)
{
    switch (p) {
    case TodoPriority::none:
        return Swatch::palette("faint");
    case TodoPriority::low:
        return Swatch::fixed(0xFF4EA7E7);
    case TodoPriority::medium:
        return Swatch::palette("warn");
    case TodoPriority::high:
        return Swatch::palette("err");
    }
    return Swatch::palette("faint");
}

TodoPriority todoPriorityFromOrdinal(qint64 ordinal)
{
    // The range is tested before the cast, so a stored number outside the enumeration cannot
    // become a priority that no switch case handles.
    return ordinal >= 0 && ordinal <= 3 ? TodoPriority(ordinal) : TodoPriority::none;
}

// A completed to-do or one without a due moment is never overdue, and one due exactly now is not
// overdue yet.
bool Todo::overdue() const { return !completedAt && dueAt && *dueAt < Clock::current(); }

QString Todo::recurLabel() const
{
    if (recur == QLatin1String("daily"))
        return QStringLiteral("daily");
    if (recur.startsWith(QLatin1String("weekly:"))) {
        static const char *const names[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        QStringList out;
        // mid(7) skips the prefix "weekly:". From "weekly:1,3,5" the pieces 1, 3 and 5 give "Mo We
        // Fr"; pieces that are not numbers from 1 to 7 are left out, which also keeps the index
        // into names in bounds.
        for (const QString &piece : recur.mid(7).split(QLatin1Char(','))) {
            bool ok = false;
            const int d = piece.toInt(&ok);
            if (ok && d >= 1 && d <= 7)
                out << QString::fromLatin1(names[d - 1]);
        }
        return out.isEmpty() ? QStringLiteral("weekly") : out.join(QLatin1Char(' '));
    }
    if (recur.startsWith(QLatin1String("monthly:")))
        return QStringLiteral("monthly on the ") + recur.mid(8);
    return {};
}

// Tries the days after `from` one by one and returns the first that fits the rule, at the to-do's
// own time of day.
std::optional<QDateTime> Todo::nextOccurrence(const QDateTime &from) const
{
    enum { daily, weekly, monthly } kind;
    QSet<int> weekdays;
    int monthDay = 1;
    if (recur == QLatin1String("daily")) {
        kind = daily;
    } else if (recur.startsWith(QLatin1String("weekly:"))) {
        kind = weekly;
        for (const QString &piece : recur.mid(7).split(QLatin1Char(','))) {
            bool ok = false;
            const int d = piece.toInt(&ok);
            // Numbers outside 1..7 may enter the set, but dayOfWeek never equals them. A set with
            // no usable day therefore finds nothing and the function returns none.
            if (ok)
                weekdays.insert(d);
        }
    } else if (recur.startsWith(QLatin1String("monthly:"))) {
        kind = monthly;
        bool ok = false;
        const int d = recur.mid(8).toInt(&ok);
        monthDay = ok ? d : 1;
    } else {
        return std::nullopt; // empty or unknown rule
    }

    // Keeps the hour and minute of the current due time and drops its seconds; a to-do without a
    // due time gets 9:00.
    const QTime at = dueAt ? QTime(dueAt->time().hour(), dueAt->time().minute()) : QTime(9, 0);
    // Whole calendar days: adding 24 h to a midnight lands on the same day when the clocks go back.
    const QDate base = from.date();
    // Starting at 1 leaves out the day of `from` itself, so completing a daily to-do in the
    // morning does not make it due again that evening.
    for (int i = 1; i <= 366; ++i) {
        const QDate day = base.addDays(i);
        bool take = false;
        switch (kind) {
        case daily:
            take = true;
            break;
        case weekly:
            take = weekdays.contains(day.dayOfWeek());
            break;
        case monthly:
            // A day past the month's end falls on its last day: with monthDay 31, April gives
            // min(31, 30) = 30. monthDay itself is not changed, so May returns to the 31st. Zero
            // or a negative number matches no day.
            take = day.day() == std::min(monthDay, day.daysInMonth());
            break;
        }
        if (take)
            return QDateTime(day, at);
    }
    return std::nullopt;
}

bool Todo::complete()
{
    const QDateTime now = Clock::current();
    // Counted from now rather than from the old due date, so a daily to-do that is five days late
    // moves to tomorrow in one step instead of through each missed day.
    const auto next = nextOccurrence(now);
    // Without a next date, whether the rule is empty, unknown or matches no day, the to-do is
    // finished for good.
    if (!next) {
        completedAt = now;
        return false;
    }
    dueAt = *next;
    // A repeating to-do stays open, so a stamp left from an earlier completion must go, or overdue
    // would keep returning false.
    completedAt.reset();
    return true;
}

QVariantMap Todo::toRow() const
{
    return {
        {QStringLiteral("id"), optIdValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("projectId"), optIdValue(projectId)},
        {QStringLiteral("onDashboard"), onDashboard ? 1 : 0},
        {QStringLiteral("boardCol"), boardCol},
        {QStringLiteral("priority"), int(priority)},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("dueAt"), momentValue(dueAt)},
        {QStringLiteral("completedAt"), momentValue(completedAt)},
        {QStringLiteral("createdAt"), momentValue(createdAt)},
        {QStringLiteral("buildId"), optIdValue(buildId)},
        {QStringLiteral("recur"), recur},
    };
}

Todo Todo::fromRow(const Row &r)
{
    Todo t{Unstamped{}};
    t.id = r.optInteger(u"id");
    t.title = r.requireText(u"title");
    t.projectId = r.optInteger(u"projectId");
    t.onDashboard = r.flag(u"onDashboard");
    t.boardCol = r.optText(u"boardCol").value_or(QStringLiteral("backlog")); // lint: not a table (board column)
    t.priority = todoPriorityFromOrdinal(r.integer(u"priority", 0));
    t.sortOrder = r.integer(u"sortOrder", 0);
    t.dueAt = readOptMoment(r, u"dueAt");
    t.completedAt = readOptMoment(r, u"completedAt");
    // An invalid moment serves as the fallback, so that the test below can tell a missing stamp
    // and read the clock only then.
    t.createdAt = readMomentOr(r, u"createdAt", QDateTime());
    if (!t.createdAt.isValid())
        t.createdAt = Clock::current();
    t.buildId = r.optInteger(u"buildId");
    t.recur = r.optText(u"recur").value_or(QString());
    return t;
}

} // namespace vexo
