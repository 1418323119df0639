// Reading and writing the moment columns of records: local ISO-8601 text, read leniently or
// strictly. Lists of records parse thousands of these, so the stored form has a fast path.
#pragma once

#include "core/sqlite.h"

#include <QDateTime>
#include <QVariant>
#include <optional>

namespace vexo {

// The stored form "YYYY-MM-DDTHH:MM:SS.mmm" (and every other form parseLocalIso accepts).
std::optional<QDateTime> parseMoment(QStringView text);

// Lenient: none when null, not text or unparsable.
std::optional<QDateTime> readOptMoment(const Row &row, QStringView col);
// Lenient with a fallback (creation stamps read as the current moment).
QDateTime readMomentOr(const Row &row, QStringView col, const QDateTime &fallback);
// Strict: throws RowError when the column is null, not text or unparsable.
QDateTime requireMoment(const Row &row, QStringView col);

QVariant momentValue(const std::optional<QDateTime> &t); // ISO text or NULL
QVariant momentValue(const QDateTime &t);
inline QVariant optIdValue(const std::optional<qint64> &id) { return id ? QVariant(*id) : QVariant(); }

} // namespace vexo
