// The reviews' figures, without widgets: the month and year totals with their texts, and the
// weekly review from Monday with its comparisons.
#pragma once

#include "core/ops/tracking_read_ops.h"
#include "core/records/tracking.h"
#include "ui/kit/section_loader.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// ---- month and year panel ----
enum class ReviewMode { month, year };
PeriodBounds reviewPeriod(ReviewMode mode, const QDate &anchor);
// One step back (-1) or forward (+1): a month, or a year.
QDate reviewShift(ReviewMode mode, const QDate &anchor, int step);
QString reviewCaption(ReviewMode mode, const QDate &anchor);
// "—", "45m", "2h 5m".
QString reviewFocusText(double minutes);
// "+0", "+1,250", "+1,130.35", "-30" of an amount in cents: the sign, then the locale's default
// number format (grouped, the cents only when there are any).
QString reviewNetText(qint64 cents);
using ReviewRows = QList<QPair<QString, QString>>;
ReviewRows reviewRows(const PeriodTotals &t);
QCoro::Task<ReviewRows> loadReviewRows(ReviewMode mode, QDate anchor);

// ---- weekly review ----
QDate reviewWeekStart(const QDate &today);
// "2026-03-09" with the year padded to four digits.
QString reviewDayKey(const QDate &day);
// No line when both are 0; "same as last week"; "+3 vs last week", "-2 vs last week".
std::optional<QString> reviewDelta(qint64 thisWeek, qint64 lastWeek);
// "45m", "1.5h".
QString reviewHm(qint64 minutes);
QString reviewPretty(const QDate &day); // "3/11"
QString reviewDays(qint64 n);           // "1 day", "0 days"

struct ReviewHabitLine {
    QString name;
    int done = 0;
    int scheduled = 0;
};

struct WeeklyReview {
    QDate weekStart;
    qint64 todosThis = 0, todosLast = 0;
    qint64 focusThis = 0, focusLast = 0;
    int workoutDays = 0;
    int journalDays = 0;
    // Money in is the income; money out every other kind, investments too.
    double moneyIn = 0, moneyOut = 0, moneyNet = 0;
    QList<Goal> openGoals;
    QList<ReviewHabitLine> habits;
};
using WeeklyReviewPtr = std::shared_ptr<const WeeklyReview>;
inline constexpr int kReviewGoalsShown = 6;

QCoro::Task<WeeklyReviewPtr> loadWeeklyReview(QDateTime now);
// The weekly review's loader: it follows every table it counts, and the day.
SectionLoader<WeeklyReviewPtr> weeklyReviewLoader();

} // namespace vexo
