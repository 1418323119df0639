// The cached rating figures of one project as stored in the setting "store_stats_<project id>",
// and the JSON reads they share with the App Store look-up. No network here: the stored text is
// decoded by views and by the fuzz targets alike.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vexo {

struct StoreStatsData {
    std::optional<double> pr;  // Play rating
    std::optional<qint64> pc;  // Play rating count
    std::optional<QString> pi; // Play downloads as the page shows them ("10K+")
    std::optional<double> ir;  // App Store rating
    std::optional<qint64> ic;  // App Store rating count
    QDateTime at;              // when fetched

    // Counts alone do not make a result worth keeping.
    bool hasAny() const;
    // The stored text: the six members in this order, absent ones as null.
    QString toJson() const;
    // None when a member has the wrong type; a missing or unreadable `at` reads as 1 January
    // 2000, which makes the cache stale.
    static std::optional<StoreStatsData> fromJson(const QJsonObject &obj);
    static std::optional<StoreStatsData> fromJsonText(const QString &text);
};

namespace storejson {
// One JSON value as Qt writes it (numbers, escaped text, null).
QString valueText(const QJsonValue &v);
// Null or absent: none. A number that is not a whole number within the exact range of a double,
// or a value of another type, sets *bad.
std::optional<qint64> integer(const QJsonValue &v, bool *bad);
// Null or absent: none; a value that is not a number sets *bad.
std::optional<double> number(const QJsonValue &v, bool *bad);
} // namespace storejson

} // namespace vexo
