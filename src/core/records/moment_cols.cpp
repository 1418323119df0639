/*
 * Turns stored text into local date-times and back for the record types. The readers fetch a
 * column, check that it holds a string and pass it to parseMoment; they differ in whether a
 * failure becomes none, a fallback or a RowError. The momentValue overloads write through
 * localIso.
 */
#include "core/records/moment_cols.h"

#include "core/iso_time.h"

namespace vexo {

namespace {
// The caller guarantees that the range lies inside s. Only ASCII digits count, and -1 can mark
// failure because no digit run is negative: "07" gives 7, "0a" gives -1.
int digits(QStringView s, qsizetype from, qsizetype n)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
} // namespace

std::optional<QDateTime> parseMoment(QStringView s)
{
    // What our own writers store; everything else goes through the general parser.
    if (s.size() == 23 && s[4] == u'-' && s[7] == u'-' && s[10] == u'T' && s[13] == u':' && s[16] == u':' &&
        s[19] == u'.') {
        const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
        const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2), ms = digits(s, 20, 3);
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && sec >= 0 && ms >= 0) {
            const QDate date(y, mo, d);
            const QTime time(h, mi, sec, ms);
            // Right shape but impossible date, such as 2026-02-30, ends here as none; only a
            // non-digit falls through to the general parser.
            if (!date.isValid() || !time.isValid())
                return std::nullopt;
            return localMoment(date, time);
        }
    }
    return parseLocalIso(s.toString());
}

std::optional<QDateTime> readOptMoment(const Row &row, QStringView col)
{
    const QVariant v = row.value(col);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return parseMoment(v.toString());
}

QDateTime readMomentOr(const Row &row, QStringView col, const QDateTime &fallback)
{
    return readOptMoment(row, col).value_or(fallback);
}

QDateTime requireMoment(const Row &row, QStringView col)
{
    const QVariant v = row.value(col);
    if (v.typeId() != QMetaType::QString)
        throw RowError(QStringLiteral("column %1 is not text").arg(col.toString()));
    auto t = parseMoment(v.toString());
    if (!t)
        throw RowError(QStringLiteral("column %1 is not a moment: %2").arg(col.toString(), v.toString()));
    return *t;
}

QVariant momentValue(const std::optional<QDateTime> &t) { return t ? QVariant(localIso(*t)) : QVariant(); }
QVariant momentValue(const QDateTime &t) { return QVariant(localIso(t)); }

} // namespace vexo
