/*
 * Turns workout records into database rows and back, and holds the two text forms that pack a
 * structure into one column: the set plan as JSON and the routine start days as day=key pairs. The
 * fromRow functions read a Row, and the toRow functions fill a map keyed by column name.
 * RoutineItem passes its plan through encodePlan and decodePlan, and effectivePlan then gives the
 * sets, from the plan or from the plain counts. A damaged plan reads as none, while
 * SetLog::fromRow throws when exerciseId is not an integer.
 */
#include "core/records/workout.h"

#include "core/iso_time.h"

#include "core/records/field_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace vexo {

// An unset id is left out of the map altogether. Muscles are joined by commas, so a muscle name
// must not contain one: "chest,triceps" comes back from fromRow as two entries.
QVariantMap Exercise::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("muscles"), muscles.join(QLatin1Char(',')));
    m.insert(QStringLiteral("custom"), custom ? 1 : 0);
    m.insert(QStringLiteral("imagePath"), imagePath);
    m.insert(QStringLiteral("asset"), asset);
    m.insert(QStringLiteral("measure"), measure);
    m.insert(QStringLiteral("bodyweight"), bodyweight ? 1 : 0);
    return m;
}

Exercise Exercise::fromRow(const Row &r)
{
    Exercise e;
    e.id = r.optInteger(u"id");
    e.name = r.requireText(u"name");
    // Skipping empty parts makes an empty column an empty list, not a list with one empty name.
    e.muscles = r.text(u"muscles").split(QLatin1Char(','), Qt::SkipEmptyParts);
    e.custom = r.flag(u"custom");
    e.imagePath = r.text(u"imagePath");
    e.asset = r.text(u"asset");
    e.measure = r.text(u"measure", QStringLiteral("reps"));
    e.bodyweight = r.flag(u"bodyweight");
    return e;
}

namespace {
// A member that is absent or null is "not given"; a member of another type spoils the plan.
bool readNumber(const QJsonObject &o, const char *key, std::optional<double> &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}
// A count truncated to an integer; false when it lies outside what an int holds.
bool toCount(const std::optional<double> &v, std::optional<int> &out)
{
    if (!v || !std::isfinite(*v))
        return true;
    // The range is tested on the truncated double, because converting a double beyond int's range
    // is undefined in C++. 8.9 becomes 8; 3e9 is above 2147483647 and is refused.
    const double t = std::trunc(*v);
    if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
        return false;
    out = int(t);
    return true;
}
} // namespace

QList<PlanSet> decodePlan(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    QList<PlanSet> plan;
    for (const QJsonValue &v : doc.array()) {
        // One bad element empties the whole plan; dropping just that element would move the later
        // sets up by one.
        if (!v.isObject())
            return {};
        const QJsonObject o = v.toObject();
        std::optional<double> r, s, k;
        if (!readNumber(o, "r", r) || !readNumber(o, "s", s) || !readNumber(o, "k", k))
            return {};
        PlanSet p;
        if (!toCount(r, p.r) || !toCount(s, p.s))
            return {}; // a count no set could have: a bad element

        p.k = k.value_or(0);
        plan.append(p);
    }
    return plan;
}

QString encodePlan(const QList<PlanSet> &plan)
{
    // Absent counts and a zero weight are left out, and decodePlan reads them back the same way:
    // one set of 8 repetitions without weight becomes [{"r":8}]. An empty plan becomes [].
    QStringList sets;
    sets.reserve(plan.size());
    for (const PlanSet &p : plan) {
        QStringList members;
        if (p.r)
            members << QStringLiteral("\"r\":%1").arg(*p.r);
        if (p.s)
            members << QStringLiteral("\"s\":%1").arg(*p.s);
        if (p.k != 0)
            members << QStringLiteral("\"k\":") + jsonDouble(p.k);
        sets << QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return QLatin1Char('[') + sets.join(QLatin1Char(',')) + QLatin1Char(']');
}

QMap<int, QString> decodeRoutineSince(const QString &text)
{
    QMap<int, QString> since;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        bool ok = false;
        const int day = part.left(eq).trimmed().toInt(&ok);
        const QString key = part.mid(eq + 1).trimmed();
        // eq > 0 rejects a part without '=' as well as one with nothing before it. For a repeated
        // day the later part wins: "1=2026-12-01;1=2026-12-05" keeps the second key.
        if (eq > 0 && ok && day >= 0 && day <= 7 && parseDayKey(key))
            since.insert(day, key);
    }
    return since;
}

QString encodeRoutineSince(const QMap<int, QString> &since)
{
    QStringList parts;
    for (auto it = since.cbegin(); it != since.cend(); ++it)
        parts << QString::number(it.key()) + QLatin1Char('=') + it.value();
    return parts.join(QLatin1Char(';'));
}

QList<PlanSet> RoutineItem::effectivePlan(bool timed) const
{
    if (!plan.isEmpty())
        return plan;
    // With sets 3 and reps 10 this gives three sets with r = 10, or with s = 10 when timed. Sets
    // of 0 gives an empty list.
    QList<PlanSet> out;
    for (int i = 0; i < sets; ++i) {
        PlanSet p;
        if (timed)
            p.s = reps;
        else
            p.r = reps;
        out.append(p);
    }
    return out;
}

QVariantMap RoutineItem::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("day"), day);
    m.insert(QStringLiteral("exerciseId"), exerciseId);
    m.insert(QStringLiteral("sets"), sets);
    m.insert(QStringLiteral("reps"), reps);
    m.insert(QStringLiteral("plan"), encodePlan(plan));
    return m;
}

RoutineItem RoutineItem::fromRow(const Row &r)
{
    RoutineItem it;
    it.id = r.optInteger(u"id");
    it.day = int(requireInteger(r, u"day"));
    it.exerciseId = requireInteger(r, u"exerciseId");
    // A count beyond any routine (from sync or import) reads as the largest one: expanding
    // millions of planned sets would stall the view that shows them.
    const qint64 sets = r.integer(u"sets", 3), reps = r.integer(u"reps", 10);
    // A stored 500 becomes 100 and -2 becomes 0, whereas reps outside int's range fall back to 10.
    it.sets = int(std::clamp<qint64>(sets, 0, kMaxPlannedSets));
    it.reps = reps >= std::numeric_limits<int>::min() && reps <= std::numeric_limits<int>::max() ? int(reps) : 10;
    it.plan = decodePlan(r.text(u"plan"));
    return it;
}

SetLog SetLog::fromRow(const Row &r)
{
    // The stored type is tested, so text such as "12" is refused rather than converted. Both
    // exerciseId and day are checked here although the SetLog keeps neither.
    const int idType = r.value(u"exerciseId").typeId();
    if (idType != QMetaType::LongLong && idType != QMetaType::Int)
        throw RowError(QStringLiteral("column exerciseId is not an integer"));
    r.requireText(u"day");
    SetLog s;
    s.idx = int(r.integer(u"idx", 0));
    if (auto v = r.optInteger(u"reps"))
        s.reps = int(*v);
    if (auto v = r.optInteger(u"seconds"))
        s.seconds = int(*v);
    s.kg = r.real(u"kg", 0);
    return s;
}

} // namespace vexo
