/*
 * Converts between moments and their stored local text, and between dates and day keys.
 * parseLocalIso first tries a hand-written reader for the stored form and uses a regular
 * expression for the looser forms. Text without a zone goes through localMoment, which moves a
 * skipped hour forward, while text with a zone is converted from its offset. "Now" and "today"
 * come from Clock, not straight from the system.
 */
#include "core/iso_time.h"

#include "core/clock.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <ctime>

namespace vexo {

QString localIso(const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

QString nowIso() { return localIso(Clock::current()); }

QDateTime localMoment(const QDate &date, const QTime &time)
{
    QDateTime t(date, time);
    if (t.isValid() || !date.isValid() || !time.isValid())
        return t;
    // Skipped: the change itself comes on a whole minute, and no change skips more than a day.
    const QDateTime wall(date, QTime(time.hour(), time.minute()), Qt::UTC);
    // Steps in UTC, which has no gaps, and tests each wall time as local: 02:30 in a gap that ends
    // at 03:00 is found at m = 30.
    for (int m = 1; m <= 26 * 60; ++m) {
        const QDateTime next = wall.addSecs(60 * m);
        const QDateTime local(next.date(), next.time());
        if (local.isValid())
            return local;
    }
    return t;
}

namespace {

// The form every moment is written in, read by hand: record lists parse thousands of these and
// the general pattern costs far more.
std::optional<std::optional<QDateTime>> parseStoredForm(const QString &text)
{
    const char16_t *c = reinterpret_cast<const char16_t *>(text.constData());
    // The outer empty value means "not this shape, try the pattern". The inner one means the shape
    // fits but names no real moment, such as February 30.
    if (!hasStoredMomentShape(c, text.size()))
        return std::nullopt;
    // Needs no digit check, since the shape test has already passed.
    const auto num = [c](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i)
            v = v * 10 + (c[i] - u'0');
        return v;
    };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    // Reads three fraction digits even when six are stored, so ".123456" gives 123 ms.
    const QTime time(num(11, 2), num(14, 2), num(17, 2), num(20, 3));
    if (!date.isValid() || !time.isValid())
        return std::optional<QDateTime>();
    return std::optional<QDateTime>(localMoment(date, time));
}

} // namespace

std::optional<QDateTime> parseLocalIso(const QString &text)
{
    // A filled outer value settles the result, even when it holds no moment.
    if (auto quick = parseStoredForm(text))
        return *quick;
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|[+-]\d{2}:?\d{2})?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int h = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    int mi = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    int s = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    int ms = 0;
    // Pads, then cuts to milliseconds: "5" gives "500", and "1239" gives 123 without rounding.
    if (!m.captured(7).isEmpty())
        ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    QTime time(h, mi, s, ms);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return localMoment(date, time);
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        QString z = zone;
        z.remove(QLatin1Char(':'));
        // With the colon gone both spellings read alike: "+0530" is 5 * 3600 + 30 * 60 = 19800
        // seconds.
        offset = (z.mid(1, 2).toInt() * 3600 + z.mid(3, 2).toInt() * 60) * (z.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

QDateTime parseLocalIsoOr(const QString &text, const QDateTime &fallback)
{
    return parseLocalIso(text).value_or(fallback);
}

QString dayKey(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<QDate> parseDayKey(const QString &text)
{
    // Exactly "dddd-dd-dd" in ASCII digits, read by hand: the journal's and the habits' streaks
    // read thousands of keys per reload, and a pattern match per key cost most of that read.
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    // Returns -1 on a non-digit, a value that digits can't produce.
    const auto number = [&text](int from, int to) {
        int n = 0;
        for (int i = from; i < to; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const int y = number(0, 4), m = number(5, 7), d = number(8, 10);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, m, d);
    // Digits alone are not enough: "2026-02-30" gets this far and is refused here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString todayKey() { return dayKey(Clock::current().date()); }

void pinLocalTimeZone()
{
    // A TZ already set in the environment wins. The variable must be in place before tzset() reads
    // it.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}

QString weekdayShort(int weekday)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(names[weekday - 1]) : QString();
}

} // namespace vexo
