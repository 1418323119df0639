// The workout section's rules that need no widgets: summaries and labels of sets and plans, the
// exercise search, the week figures, the typed numbers of the dialogs and the copy dialog's days.
#pragma once

#include "core/records/workout.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QUrl>
#include <optional>

namespace vexo {

// "3 × 10 · 60 kg", "10, 8, 6 · 60, 62.5 kg", "45s, 1m, 1:30"; weights in the user's unit.
QString setsSummary(const QList<SetLog> &sets, bool timed);
// "3×10", "12 · 10 · 8", "2×45s", "0×"; weights never appear.
QString routinePlanLabel(const RoutineItem &item, bool timed);
// Name or muscle label contains the trimmed, lower-cased query; all when it is empty.
QList<Exercise> filterExercises(const QList<Exercise> &exercises, const QString &query);

// A weight without unit: 60, 62.5, 61.25 (whole numbers without decimals, else shortest exact form).
QString fmtKg(double kg);
// The week panel's volume: 1.0t from 1000 on, else whole kilograms ("1000 kg" for 999.6).
QString fmtVolume(double kg);
// "1 session", "0 sessions".
QString sessionsText(int n);
QString dayKeyOf(const QDateTime &moment);
// The day key of the calendar day n days before `now`.
QString dayKeyBefore(const QDateTime &now, int days);

// The routine items of the shown day, in id order.
QList<RoutineItem> shownItems(const QList<RoutineItem> &routine, bool perDay, int weekday);
std::optional<Exercise> exerciseById(const QList<Exercise> &exercises, qint64 id);
QMap<QString, int> muscleCounts(const QList<RoutineItem> &shown, const QList<Exercise> &exercises);

enum class DayDot { done, missed, today, rest };
struct WeekDayFigure {
    QString key;
    int weekday = 1;
    bool isToday = false;
    DayDot dot = DayDot::rest;
    bool operator==(const WeekDayFigure &) const = default;
};
struct WeekFigures {
    int sessions = 0;
    double volume = 0;
    double best = 0;
    QList<WeekDayFigure> days; // 6 days ago .. today
};
// `since`: the day each routine day got its first item, where known; a day before it was not
// scheduled, so it is a rest day and not missed.
WeekFigures weekFigures(const QDateTime &now, const QSet<QString> &doneDays, const QList<QVariantMap> &recentLog,
                        const QList<RoutineItem> &routine, bool perDay, const QMap<int, QString> &since = {});

// What a typed field holds: nothing (empty), a number, or text that is not a number.
struct TypedNumber {
    bool ok = true;
    std::optional<double> value;
};
// A weight, as a quantity (readAmount: "72,5" and "72.5" are 72.5).
TypedNumber readDecimal(const QString &text);
// A whole number (readWholeNumber); text that is none is not a number.
TypedNumber readCount(const QString &text);

// The routine dialog's plan from its rows (rows without a count above 0 dropped; one default
// set when none is left); `sets` and `reps` follow the plan.
void applyPlanRows(RoutineItem &item, const QList<PlanSet> &rows, bool timed);
QList<PlanSet> newItemPlan(); // three sets of 10

// The set logger's first rows; `fromLast` tells whether they came from the last session.
QList<SetLog> loggerRows(const QList<SetLog> &daySets, const QList<SetLog> &lastSession, const QList<PlanSet> &plan,
                         int reps, int sets, bool timed, bool *fromLast);
// The rows Save keeps: timed with seconds ≥ 1; else reps ≥ 1 or a weight; numbered from 0.
QList<SetLog> keptSets(const QList<SetLog> &rows, bool timed);
SetLog nextLoggerRow(const QList<SetLog> &rows, int reps, bool timed);
PlanSet nextPlanRow(const QList<PlanSet> &rows, bool timed);

// "last 60 kg → 62.5 kg?" in the user's unit.
QString progressHint(double lastKg);
// A weight in the user's unit without the unit: kilograms as fmtKg writes them, pounds to one
// decimal.
QString fmtInUnit(double kg);
// "Last time: 60 kg — try 62.5 for progressive overload", in the user's unit (2.5 kg or 5 lb more).
QString weightDialogHint(double lastKg);

// The video site's search for "how to <name> form".
QUrl videoSearchUrl(const QString &exerciseName);

// The copy dialog's chosen days in the order chosen; tapping a chosen day removes it.
void toggleChosenDay(QList<int> &chosen, int weekday);
QString copiedMessage(const QList<int> &days); // "Copied to Mon, Fri."

} // namespace vexo
