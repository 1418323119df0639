/*
 * Computes the figures behind the month and year review and the weekly review, and formats them as
 * text. For a month or year, an anchor date becomes period bounds, one database read returns the
 * totals, and these become label and value rows. The weekly review makes one read for the week
 * from Monday and then counts habits, workouts and journal entries day by day in memory. Money
 * stays in whole cents until the final conversion.
 */
#include "ui/reviews/review_data.h"

#include "core/app_db.h"
#include "core/cents.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/ops/tracking_ops.h"
#include "core/records/habit_day.h"
#include "core/tables.h"

#include <QLocale>
#include <cmath>

namespace vexo {

PeriodBounds reviewPeriod(ReviewMode mode, const QDate &anchor)
{
    // The period ends at the first midnight after it: an anchor of 11 March 2026 gives 1 March to
    // 1 April in month mode, and 1 January 2026 to 1 January 2027 in year mode.
    const QDate from = mode == ReviewMode::month ? QDate(anchor.year(), anchor.month(), 1) : QDate(anchor.year(), 1, 1);
    const QDate to = mode == ReviewMode::month ? from.addMonths(1) : from.addYears(1);
    const QDateTime start(from, QTime(0, 0)), end(to, QTime(0, 0));
    return {localIso(start), localIso(end), habitDayKey(from), habitDayKey(to), start, end};
}

QDate reviewShift(ReviewMode mode, const QDate &anchor, int step)
{
    // Stepping from the first of the month keeps short months from changing the day: 31 March back
    // one step gives 1 February. A year step keeps the month, so returning to month mode lands on
    // the same month of the other year.
    const QDate first(anchor.year(), anchor.month(), 1);
    return mode == ReviewMode::month ? first.addMonths(step) : first.addYears(step);
}

QString reviewCaption(ReviewMode mode, const QDate &anchor)
{
    return mode == ReviewMode::month ? QLocale().toString(anchor, QStringLiteral("MMMM yyyy"))
                                     : QString::number(anchor.year());
}

QString reviewFocusText(double minutes)
{
    // Rounding comes before the unit is chosen, so 59.6 minutes becomes 60 and reads "1h 0m", not
    // "60m", and 0.4 minutes reads as a dash.
    const qint64 m = std::llround(minutes);
    if (m == 0)
        return QStringLiteral("—");
    if (m < 60)
        return QStringLiteral("%1m").arg(m);
    return QStringLiteral("%1h %2m").arg(m / 60).arg(m % 60);
}

QString reviewNetText(qint64 cents)
{
    // Grouped as the locale groups, with the cents only when there are any: "+1,130.35", "+0".
    QString digits = QLocale().toString(fromCents(cents), 'f', cents % 100 == 0 ? 0 : 2);
    // Two decimals were written, so a last digit of zero can go: 25050 cents gives "250.50" and
    // then "250.5". Whole amounts are left out of this, as they have no decimals and would lose a
    // real digit. A negative amount already carries its minus sign, so only the plus is added
    // below.
    if (cents % 10 == 0 && cents % 100 != 0)
        digits.chop(1); // "+250.5"
    return cents >= 0 ? QStringLiteral("+") + digits : digits;
}

ReviewRows reviewRows(const PeriodTotals &t)
{
    ReviewRows rows{
        {QStringLiteral("✅ To-dos done"), QString::number(t.todosDone)},
        {QStringLiteral("🔥 Habit check-ins"), QString::number(t.habitCheckins)},
        {QStringLiteral("💪 Workouts"), QString::number(t.workouts)},
        {QStringLiteral("⏱️ Focused"), reviewFocusText(t.focusMinutes)},
        {QStringLiteral("📓 Journal days"), QString::number(t.journalDays)},
        {QStringLiteral("🙂 Avg mood"), t.avgMood ? QString::number(*t.avgMood, 'f', 1) : QStringLiteral("—")},
        {QStringLiteral("🚀 Releases shipped"), QString::number(t.releases)},
        {QStringLiteral("🏆 Goals achieved"), QString::number(t.goalsAchieved)},
        {QStringLiteral("📚 Books finished"), QString::number(t.booksFinished)},
    };
    if (t.watched)
        rows.append({QStringLiteral("🎬 Watched"), QString::number(*t.watched)});
    // Income against every other kind: money put into investments has left the account.
    rows.append({QStringLiteral("💰 Net cashflow"), reviewNetText(t.money.income - t.money.outgoing())});
    return rows;
}

QCoro::Task<ReviewRows> loadReviewRows(ReviewMode mode, QDate anchor)
{
    const PeriodBounds b = reviewPeriod(mode, anchor);
    const std::optional<int> year = mode == ReviewMode::year ? std::optional<int>(anchor.year()) : std::nullopt;
    const PeriodTotals t = co_await ops::readPeriodTotals(AppDb::instance(), b, year);
    co_return reviewRows(t);
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Wednesday 11 March 2026 goes back two
// days to 9 March and a Monday stays put.
QDate reviewWeekStart(const QDate &today) { return today.addDays(-(today.dayOfWeek() - 1)); }

QString reviewDayKey(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> reviewDelta(qint64 thisWeek, qint64 lastWeek)
{
    if (thisWeek == 0 && lastWeek == 0)
        return std::nullopt;
    if (thisWeek == lastWeek)
        return QStringLiteral("same as last week");
    const qint64 d = thisWeek - lastWeek;
    return (d > 0 ? QStringLiteral("+") : QString()) + QString::number(d) + QStringLiteral(" vs last week");
}

QString reviewHm(qint64 minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    return QString::number(minutes / 60.0, 'f', 1) + QStringLiteral("h");
}

QString reviewPretty(const QDate &day) { return QStringLiteral("%1/%2").arg(day.day()).arg(day.month()); }

QString reviewDays(qint64 n) { return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? "day" : "days"); }

// The time is taken by value because it is used again after the database read, when a caller's
// variable might be gone.
QCoro::Task<WeeklyReviewPtr> loadWeeklyReview(QDateTime now)
{
    auto r = std::make_shared<WeeklyReview>();
    const QDate ws = reviewWeekStart(now.date());
    r->weekStart = ws;
    const ReviewWeekReads w = co_await ops::readReviewWeek(AppDb::instance(), QDateTime(ws, QTime(0, 0)), now);
    r->todosThis = w.todosThis;
    r->todosLast = w.todosLast;
    r->focusThis = w.focusThis;
    r->focusLast = w.focusLast;

    // The days of the week that have begun, stepped by calendar days.
    QList<QDate> passed;
    for (int i = 0; i < 7; ++i) {
        const QDate d = ws.addDays(i);
        // A day counts from its first midnight on, so today is included: on a Wednesday the list
        // holds Monday, Tuesday and Wednesday.
        if (QDateTime(d, QTime(0, 0)) > now)
            break;
        passed << d;
    }
    // An empty set that outlives the loop, so a habit with no logged days can be handled through
    // the same reference without copying a set.
    static const QSet<QString> none;
    for (const Habit &h : w.habits) {
        if (!h.id)
            continue;
        const auto it = w.habitDays.constFind(*h.id);
        const QSet<QString> &done = it == w.habitDays.constEnd() ? none : *it;
        ReviewHabitLine line{h.name, 0, 0};
        for (const QDate &d : passed) {
            // An empty schedule means the habit is due every day. With a schedule of Monday,
            // Wednesday and Friday, a review on Wednesday counts two due days, and a check-in on
            // Tuesday is not counted.
            if (!h.schedule.isEmpty() && !h.schedule.contains(d.dayOfWeek()))
                continue;
            ++line.scheduled;
            if (done.contains(reviewDayKey(d)))
                ++line.done;
        }
        // A habit that has not been due yet this week is left out rather than shown as 0 of 0.
        if (line.scheduled > 0)
            r->habits << line;
    }
    for (const QDate &d : passed)
        if (w.workoutDays.contains(reviewDayKey(d)))
            ++r->workoutDays;
    // In is the income; out every other kind, investments too, as the week's money is counted.
    r->moneyIn = fromCents(w.money.income);
    r->moneyOut = fromCents(w.money.outgoing());
    // The subtraction is done in cents and converted once, so it does not pick up rounding from
    // two converted amounts.
    r->moneyNet = fromCents(w.money.income - w.money.outgoing());
    r->openGoals = w.activeGoals;
    for (const QString &day : w.journalDays) {
        const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        // Keys that are not valid dates, and days before this Monday, are not counted.
        if (d.isValid() && d >= ws)
            ++r->journalDays;
    }
    co_return r;
}

SectionLoader<WeeklyReviewPtr> weeklyReviewLoader()
{
    // These tables feed the figures above, so a new source in loadWeeklyReview() needs its table
    // here too. The clock is read inside the function, at each load, so a reload after midnight
    // works with the new day.
    return {{table::kTodos, table::kFocusSessions, table::kHabits, table::kHabitLog, table::kWorkoutLog,
             table::kFinEntries, table::kGoals, table::kJournal},
            true,
            [](LiveReload::Ticket) { return loadWeeklyReview(Clock::current()); }};
}

} // namespace vexo
