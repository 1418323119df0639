/*
 * Turns a project's cached rating figures into their stored JSON text and back. Reading is strict
 * about types: the storejson helpers raise a shared flag on a wrong one, and a single raised flag
 * discards the whole record, while null or absent members simply stay empty.
 */
#include "services/store_stats_data.h"

#include "core/iso_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace vexo {

namespace storejson {

// QJsonDocument holds only an array or an object at its top level, so the value is wrapped in an
// array and the two brackets are cut off again: ["10K+"] leaves "10K+" with its quotes and
// escapes.
QString valueText(const QJsonValue &v)
{
    const QByteArray arr = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(arr.mid(1, arr.size() - 2));
}

// `bad` is only ever set, not cleared, so one flag can serve a series of reads. 4.5 is refused by
// the floor test; the limit is 2^53, so the cast below cannot overflow.
std::optional<qint64> integer(const QJsonValue &v, bool *bad)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || std::floor(d) != d || std::fabs(d) > 9.007199254740992e15) {
        *bad = true;
        return std::nullopt;
    }
    return qint64(d);
}

std::optional<double> number(const QJsonValue &v, bool *bad)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isDouble()) {
        *bad = true;
        return std::nullopt;
    }
    return v.toDouble();
}

} // namespace storejson

// An empty downloads text counts as absent, but a rating of 0 counts as present.
bool StoreStatsData::hasAny() const { return pr.has_value() || ir.has_value() || (pi && !pi->isEmpty()); }

// The texts are passed to one arg() call, which fills all places in a single pass; chained calls
// would also replace a "%1" occurring inside a value.
QString StoreStatsData::toJson() const
{
    auto num = [](const std::optional<double> &v) {
        return v ? storejson::valueText(QJsonValue(*v)) : QStringLiteral("null");
    };
    auto integer = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("null"); };
    auto text = [](const std::optional<QString> &v) {
        return v ? storejson::valueText(QJsonValue(*v)) : QStringLiteral("null");
    };
    // Written by hand: QJsonObject would sort the members.
    return QStringLiteral("{\"pr\":%1,\"pc\":%2,\"pi\":%3,\"ir\":%4,\"ic\":%5,\"at\":%6}")
        .arg(num(pr), integer(pc), text(pi), num(ir), integer(ic), storejson::valueText(QJsonValue(localIso(at))));
}

std::optional<StoreStatsData> StoreStatsData::fromJson(const QJsonObject &obj)
{
    bool bad = false;
    StoreStatsData d;
    d.pr = storejson::number(obj.value(QLatin1String("pr")), &bad);
    d.pc = storejson::integer(obj.value(QLatin1String("pc")), &bad);
    const QJsonValue pi = obj.value(QLatin1String("pi"));
    if (pi.isString())
        d.pi = pi.toString();
    else if (!pi.isNull() && !pi.isUndefined())
        bad = true;
    d.ir = storejson::number(obj.value(QLatin1String("ir")), &bad);
    d.ic = storejson::integer(obj.value(QLatin1String("ic")), &bad);
    // Checked once after all typed members, so a wrong type in one of them rejects the record.
    if (bad)
        return std::nullopt;
    const QDateTime stale(QDate(2000, 1, 1), QTime(0, 0));
    d.at = parseLocalIsoOr(obj.value(QLatin1String("at")).toString(), stale);
    return d;
}

std::optional<StoreStatsData> StoreStatsData::fromJsonText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

} // namespace vexo
