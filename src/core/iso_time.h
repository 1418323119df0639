// Stored moments and day keys: local ISO-8601 text without a zone letter, and "YYYY-MM-DD".
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vexo {

// "2026-01-01T00:00:00.000" in local time.
QString localIso(const QDateTime &t);
// The local moment of a wall-clock date and time. One that local time skips (the hour a
// daylight-saving change leaves out) is the first valid moment after it: 02:30 on the day
// Berlin moves from 02:00 to 03:00 is 03:00. One that local time repeats is one of its two moments.
QDateTime localMoment(const QDate &date, const QTime &time);
// The current moment of the process clock in that form.
QString nowIso();
// Parses the stored local form (also accepts no fraction, a fraction of 1-6 digits, a space for
// the T, a bare date, and a trailing "Z" or offset, which is converted to local time).
std::optional<QDateTime> parseLocalIso(const QString &text);
// Lenient read: the moment, or `fallback` when the text does not parse.
QDateTime parseLocalIsoOr(const QString &text, const QDateTime &fallback);

// True when the n characters (UTF-16 units or UTF-8 bytes) at c are a moment in the form every
// moment is written in: "yyyy-MM-ddTHH:mm:ss.zzz", or with six fraction digits. For such text,
// text order is time order; the date and time it names may still be invalid.
template <typename Ch>
constexpr bool hasStoredMomentShape(const Ch *c, qsizetype n)
{
    constexpr char shape[] = "0000-00-00T00:00:00.000000";
    if (n != 23 && n != 26)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (shape[i] == '0' ? (c[i] < Ch('0') || c[i] > Ch('9')) : c[i] != Ch(shape[i]))
            return false;
    return true;
}

QString dayKey(const QDate &d);
std::optional<QDate> parseDayKey(const QString &text);
QString todayKey();
// English short weekday names whatever the locale: 1 = "Mon" .. 7 = "Sun"; empty otherwise.
QString weekdayShort(int weekday);

// With TZ unset, glibc re-reads /etc/localtime on every local-time conversion, which makes
// reading dated rows several times slower. Pin the zone file once at start-up; the cost is
// that a change of the system's zone is seen at the next start.
void pinLocalTimeZone();

} // namespace vexo
