/*
 * Turns sets, plans, routine items and log rows into the texts, figures and lists that the workout
 * views show. The functions keep no state between calls; those that write weights for the user
 * also depend on the unit set in Units. For the set logger, loggerRows supplies the first rows,
 * nextLoggerRow one more, and keptSets filters and numbers what is saved. For the routine dialog,
 * newItemPlan and nextPlanRow supply rows, and applyPlanRows writes them back into the item.
 */
#include "ui/workout/workout_rules.h"

#include "core/amount.h"
#include "core/iso_time.h"
#include "core/text_lists.h"
#include "core/units.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace vexo {

namespace {

const QString kVideoSite = QStringLiteral("https://www.youtube.com");

// An empty list counts as equal, because the loop body never runs. Callers therefore have to rule
// out emptiness themselves before they read first().
template <typename T>
bool allEqual(const QList<T> &values)
{
    for (const T &v : values)
        if (!(v == values.first()))
            return false;
    return true;
}

QString joined(const QStringList &parts, const QString &sep) { return parts.join(sep); }

} // namespace

QString setsSummary(const QList<SetLog> &sets, bool timed)
{
    // Past this point there is at least one set, which the first() calls below need.
    if (sets.isEmpty())
        return {};
    const int n = int(sets.size());
    if (timed) {
        QList<int> secs;
        QStringList texts;
        for (const SetLog &s : sets) {
            // A set without seconds counts as 0 and still takes its place in the list, so the
            // number of texts matches the number of sets.
            secs << s.seconds.value_or(0);
            texts << Units::fmtSeconds(secs.last());
        }
        if (allEqual(secs))
            return QStringLiteral("%1 × %2").arg(n).arg(texts.first());
        return joined(texts, QStringLiteral(", "));
    }
    QList<int> counts;
    QStringList countTexts;
    QList<double> weights;
    for (const SetLog &s : sets) {
        counts << s.reps.value_or(0);
        countTexts << QString::number(counts.last());
        // Sets without a weight are left out, so this list can be shorter than the counts. Three
        // sets of 10 with 0, 60 and 60 kg give "3 × 10 · 60 kg" in kilograms.
        if (s.kg > 0)
            weights << s.kg;
    }
    const QString repPart = allEqual(counts) ? QStringLiteral("%1 × %2").arg(n).arg(counts.first())
                                             : joined(countTexts, QStringLiteral(", "));
    if (weights.isEmpty())
        return repPart;
    if (allEqual(weights))
        return repPart + QStringLiteral(" · ") + Units::fmtWeight(weights.first());
    QStringList w;
    // Each weight is written without its unit here; the suffix follows once after the last one.
    for (const double kg : weights)
        w << Units::fmtWeight(kg, false);
    return repPart + QStringLiteral(" · ") + w.join(QStringLiteral(", ")) + QLatin1Char(' ') + Units::suffix();
}

QString routinePlanLabel(const RoutineItem &item, bool timed)
{
    const QList<PlanSet> plan = item.effectivePlan(timed);
    QStringList labels;
    for (const PlanSet &p : plan)
        labels << (timed ? Units::fmtSeconds(p.s.value_or(0)) : QString::number(p.r.value_or(0)));
    // Duplicates are removed from a copy, just to learn whether the labels differ. The text still
    // lists each set: 10, 10 and 8 give "10 · 10 · 8".
    QStringList distinct = labels;
    distinct.removeDuplicates();
    if (distinct.size() > 1)
        return labels.join(QStringLiteral(" · "));
    return QString::number(plan.size()) + QStringLiteral("×") + (labels.isEmpty() ? QString() : labels.first());
}

QList<Exercise> filterExercises(const QList<Exercise> &exercises, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return exercises;
    QList<Exercise> out;
    for (const Exercise &e : exercises) {
        bool match = e.name.toLower().contains(q);
        // The muscles are searched only while the name has not matched, and by their shown label,
        // not by the stored key.
        for (int i = 0; !match && i < e.muscles.size(); ++i)
            match = muscleLabel(e.muscles.at(i)).toLower().contains(q);
        if (match)
            out << e;
    }
    return out;
}

QString fmtKg(double kg)
{
    // The limit keeps the cast to qint64 in range; larger values and infinity take the general
    // form below.
    if (kg == std::trunc(kg) && std::abs(kg) < 1e15)
        return QString::number(qint64(kg));
    return QString::number(kg, 'g', QLocale::FloatingPointShortest);
}

QString fmtVolume(double kg)
{
    // The limit is tested before rounding, which is why 999.6 stays in kilograms, while 1240
    // becomes "1.2t".
    if (kg >= 1000)
        return QString::number(kg / 1000, 'f', 1) + QLatin1Char('t');
    return QString::number(qRound64(kg)) + QStringLiteral(" kg");
}

QString sessionsText(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"));
}

QString dayKeyOf(const QDateTime &moment) { return dayKey(moment.date()); }

// Steps back on the date alone, so a day of 23 or 25 hours cannot shift the result.
QString dayKeyBefore(const QDateTime &now, int days) { return dayKey(now.date().addDays(-days)); }

QList<RoutineItem> shownItems(const QList<RoutineItem> &routine, bool perDay, int weekday)
{
    // Day 0 marks the items of the routine that is the same every day; without `perDay` the
    // weekday passed in has no effect.
    const int day = perDay ? weekday : 0;
    QList<RoutineItem> out;
    for (const RoutineItem &i : routine)
        if (i.day == day)
            out << i;
    return out;
}

std::optional<Exercise> exerciseById(const QList<Exercise> &exercises, qint64 id)
{
    // Exercises that have no id yet are passed over and can never be found here.
    for (const Exercise &e : exercises)
        if (e.id && *e.id == id)
            return e;
    return std::nullopt;
}

// An item whose exercise is not found adds nothing, and two items of one exercise count its
// muscles twice.
QMap<QString, int> muscleCounts(const QList<RoutineItem> &shown, const QList<Exercise> &exercises)
{
    QMap<QString, int> counts;
    for (const RoutineItem &i : shown)
        if (const auto e = exerciseById(exercises, i.exerciseId))
            for (const QString &k : e->muscles)
                counts[k] += 1;
    return counts;
}

// Volume and best cover every log row passed in, whatever its day; sessions and dots are limited
// to the seven days ending with `now`.
WeekFigures weekFigures(const QDateTime &now, const QSet<QString> &doneDays, const QList<QVariantMap> &recentLog,
                        const QList<RoutineItem> &routine, bool perDay, const QMap<int, QString> &since)
{
    WeekFigures f;
    QSet<QString> logged;
    for (const QVariantMap &row : recentLog) {
        // Noted before the weight is looked at, so a day logged without any weight still counts as
        // a session.
        logged.insert(row.value(QStringLiteral("day")).toString());
        const QVariant kgv = row.value(QStringLiteral("kg"));
        if (!kgv.isValid() || kgv.isNull())
            continue;
        const double kg = kgv.toDouble();
        f.best = std::max(f.best, kg);
        const qint64 ex = row.value(QStringLiteral("exerciseId")).toLongLong();
        double sets = 1, reps = 1;
        // The first routine item of the exercise supplies sets and reps, whatever its day. 60 kg
        // at 3 sets of 10 adds 1800; without an item both factors stay 1 and it adds 60.
        for (const RoutineItem &i : routine)
            if (i.exerciseId == ex) {
                sets = i.sets;
                reps = i.reps;
                break;
            }
        f.volume += kg * sets * reps;
    }
    for (int back = 6; back >= 0; --back) {
        // Calendar days: the day the clocks go back has 25 hours, and 24 of them would land on it twice.
        const QDate day = now.date().addDays(-back);
        WeekDayFigure d;
        d.key = dayKey(day);
        d.weekday = day.dayOfWeek();
        d.isToday = back == 0;
        const bool done = doneDays.contains(d.key) || logged.contains(d.key);
        const int routineDay = perDay ? d.weekday : 0;
        bool scheduled = false;
        for (const RoutineItem &i : routine)
            if (i.day == routineDay) {
                scheduled = true;
                break;
            }
        // Day keys compare as dates.
        if (const auto from = since.constFind(routineDay); from != since.cend() && d.key < *from)
            scheduled = false;
        // Done wins over the schedule, so training on a rest day counts as a session. A scheduled
        // day not done is missed only once it is past; the current day gets its own dot.
        if (done) {
            d.dot = DayDot::done;
            ++f.sessions;
        } else if (scheduled) {
            d.dot = d.isToday ? DayDot::today : DayDot::missed;
        } else {
            d.dot = DayDot::rest;
        }
        f.days << d;
    }
    return f;
}

// An empty field is ok but has no value, so callers have to look at both members before using the
// number.
TypedNumber readDecimal(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> v = readAmount(text, AmountKind::quantity);
    return {v.has_value(), v};
}

TypedNumber readCount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<qint64> v = readWholeNumber(text);
    // A number outside the range of int is refused like text that is none. What passes fits an int
    // and is exact as a double.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return {false, std::nullopt};
    return {true, double(*v)};
}

QList<PlanSet> newItemPlan()
{
    return {PlanSet{10, std::nullopt, 0}, PlanSet{10, std::nullopt, 0}, PlanSet{10, std::nullopt, 0}};
}

void applyPlanRows(RoutineItem &item, const QList<PlanSet> &rows, bool timed)
{
    QList<PlanSet> plan;
    for (const PlanSet &row : rows) {
        // If the row lacks the value for the current measure, the number of the other one stands
        // in unchanged: a row with only a count of 10 becomes 10 seconds in a timed plan.
        const std::optional<int> value = timed ? (row.s ? row.s : row.r) : (row.r ? row.r : row.s);
        if (!value || *value <= 0)
            continue;
        plan << (timed ? PlanSet{std::nullopt, value, row.k} : PlanSet{value, std::nullopt, row.k});
    }
    // The plan is never left empty, which the first() calls below rely on.
    if (plan.isEmpty())
        plan << (timed ? PlanSet{std::nullopt, 30, 0} : PlanSet{10, std::nullopt, 0});
    item.plan = plan;
    item.sets = int(plan.size());
    // For a timed item `reps` holds seconds. Only the first set is reflected: a plan of 12, 10 and
    // 8 gives 3 sets and 12 reps.
    item.reps = timed ? plan.first().s.value_or(0) : plan.first().r.value_or(0);
}

QList<SetLog> loggerRows(const QList<SetLog> &daySets, const QList<SetLog> &lastSession, const QList<PlanSet> &plan,
                         int reps, int sets, bool timed, bool *fromLast)
{
    // Cleared before any return, so the flag is true only when the last session supplied the rows.
    // The pointer may be null.
    if (fromLast)
        *fromLast = false;
    if (!daySets.isEmpty())
        return daySets;
    QList<SetLog> rows;
    if (!lastSession.isEmpty()) {
        if (fromLast)
            *fromLast = true;
        // The first field starts at 0 instead of being copied; keptSets numbers the rows it keeps.
        for (const SetLog &s : lastSession)
            rows << SetLog{0, s.reps, s.seconds, s.kg};
        return rows;
    }
    if (!plan.isEmpty()) {
        for (const PlanSet &p : plan) {
            SetLog s;
            // A planned set without a number of its own falls back to `reps`, which means seconds
            // when timed.
            if (timed)
                s.seconds = p.s ? *p.s : reps;
            else
                s.reps = p.r ? *p.r : reps;
            s.kg = p.k;
            rows << s;
        }
        return rows;
    }
    for (int i = 0; i < sets; ++i) {
        SetLog s;
        // Below 1 a timed set starts at 30 seconds, while a counted one takes `reps` as it is,
        // even 0.
        if (timed)
            s.seconds = reps >= 1 ? reps : 30;
        else
            s.reps = reps;
        rows << s;
    }
    return rows;
}

QList<SetLog> keptSets(const QList<SetLog> &rows, bool timed)
{
    QList<SetLog> kept;
    for (const SetLog &s : rows) {
        // A weight alone is enough to keep a counted set, but not a timed one.
        const bool counts = timed ? s.seconds.value_or(0) >= 1 : (s.reps.value_or(0) >= 1 || s.kg > 0);
        if (counts) {
            kept << s;
            // Numbered by the place among the kept sets, so dropping the second of three rows
            // leaves 0 and 1 without a gap.
            kept.last().idx = int(kept.size()) - 1;
        }
    }
    return kept;
}

// Repeats the last row, including a number that was left unset; the defaults apply only when there
// is no row yet.
SetLog nextLoggerRow(const QList<SetLog> &rows, int reps, bool timed)
{
    SetLog s;
    if (timed)
        s.seconds = rows.isEmpty() ? 30 : rows.last().seconds;
    else
        s.reps = rows.isEmpty() ? std::optional<int>(reps) : rows.last().reps;
    s.kg = rows.isEmpty() ? 0 : rows.last().kg;
    return s;
}

// Unlike nextLoggerRow, this also falls back to the default, 30 or 10, when the last row has no
// number.
PlanSet nextPlanRow(const QList<PlanSet> &rows, bool timed)
{
    PlanSet p;
    if (timed)
        p.s = rows.isEmpty() || !rows.last().s ? 30 : *rows.last().s;
    else
        p.r = rows.isEmpty() || !rows.last().r ? 10 : *rows.last().r;
    p.k = rows.isEmpty() ? 0 : rows.last().k;
    return p;
}

QString progressHint(double lastKg)
{
    // The step is added to the kilogram value first, and both weights are then written in the
    // user's unit.
    return QStringLiteral("last ") + Units::fmtWeight(lastKg) + QStringLiteral(" → ") +
           Units::fmtWeight(lastKg + Units::step()) + QLatin1Char('?');
}

QString fmtInUnit(double kg)
{
    if (Units::weight() == WeightUnit::kg)
        return fmtKg(kg);
    // Rounded in the shown unit, so that the conversion leaves no long fraction: 60 kg is about
    // 132.277 lb and is written "132.3".
    return fmtKg(std::round(Units::toDisplay(kg) * 10) / 10);
}

QString weightDialogHint(double lastKg)
{
    return QStringLiteral("Last time: ") + fmtInUnit(lastKg) + QLatin1Char(' ') + Units::suffix() +
           QStringLiteral(" — try ") + fmtInUnit(lastKg + Units::step()) + QStringLiteral(" for progressive overload");
}

QUrl videoSearchUrl(const QString &exerciseName)
{
    // encodeURIComponent leaves these marks as they are; toPercentEncoding would encode them.
    const QByteArray name = QUrl::toPercentEncoding(exerciseName, "!'()*");
    // The name is already encoded, so it must be read as encoded text. An "&" in it travels as %26
    // and cannot end the query.
    return QUrl::fromEncoded(kVideoSite.toLatin1() + "/results?search_query=how+to+" + name + "+form",
                             QUrl::StrictMode);
}

void toggleChosenDay(QList<int> &chosen, int weekday)
{
    // removeOne tells whether the day was chosen. A day removed and chosen again moves to the end
    // of the order.
    if (!chosen.removeOne(weekday))
        chosen << weekday;
}

QString copiedMessage(const QList<int> &days)
{
    QStringList names;
    for (const int d : days)
        names << weekdayShort(d);
    return QStringLiteral("Copied to ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace vexo
