// Stored moments and day keys: local ISO-8601 text without a zone letter, and "YYYY-MM-DD".
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vexo {

// "2026-01-01T00:00:00.000" in local time.
QString localIso(const QDateTime &t);
// The current moment of the process clock in that form.
QString nowIso();
// Parses the stored local form (also accepts no fraction, a fraction of 1-6 digits, a space for
// the T, a bare date, and a trailing "Z" or offset, which is converted to local time).
std::optional<QDateTime> parseLocalIso(const QString &text);
// Lenient read: the moment, or `fallback` when the text does not parse.
QDateTime parseLocalIsoOr(const QString &text, const QDateTime &fallback);

QString dayKey(const QDate &d);
std::optional<QDate> parseDayKey(const QString &text);
QString todayKey();

// With TZ unset, glibc re-reads /etc/localtime on every local-time conversion, which makes
// reading dated rows several times slower. Pin the zone file once at start-up; the cost is
// that a change of the system's zone is seen at the next start.
void pinLocalTimeZone();

} // namespace vexo
