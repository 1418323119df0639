#include "core/ops/alerts_ops.h"

#include "core/iso_time.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

namespace {

// The stored form of a moment (is_stored_moment, a function of the store's connections): for it,
// text order is time order (up to a clock change) and the first ten characters are the date.
QString storedMoment(const QString &col) { return QStringLiteral("is_stored_moment(%1)").arg(col); }

// A subscription's next payment could fall in the window, which is a day wider on each side
// than the eight days an alert can be away. A renewing payment falls on the start's day of the
// month (yearly: also its month), or on a month's last day when the start's day is past it (the
// 29th to the 31st); a start in the window or later pays on the start; one that does not renew
// pays on its last day. :days has bit d set when day d of a month falls in the window, and bits
// 29 up when a month ends in it. Dates not in the stored form are always read.
const QString kPaymentInWindow =
    QStringLiteral("(NOT %1 OR substr(startDate, 1, 10) >= :lo"
                   " OR (:days >> min(CAST(substr(startDate, 9, 2) AS INTEGER), 62)) & 1"
                   " OR (willNotRenew IS NOT 0 AND (NOT %2 OR substr(endDate, 1, 10) BETWEEN :lo AND :hi)))")
        .arg(storedMoment(QStringLiteral("startDate")), storedMoment(QStringLiteral("endDate")));
constexpr int kWindowDays = 11;

// A status that is null (or a blob) reads as "Active". Every blob sorts at or after the empty
// one, and nothing else does.
const QString kActiveSubs = QStringLiteral("(status = 'Active' OR coalesce(status, x'') >= x'')");
// A cycle reads as yearly only when it is text beginning with y or Y (Subscription::cycleMonthsOf).
const QString kYearlyCycle = QStringLiteral("(typeof(cycle) = 'text' AND cycle GLOB '[yY]*')");

} // namespace

QList<Reminder> ops::detail::remindersDueBy(Sql &sql, const QDateTime &until)
{
    static const QString query = QStringLiteral("SELECT * FROM reminders WHERE done = 0 AND (remindAt <= ? OR NOT %1) "
                                                "ORDER BY remindAt")
                                     .arg(storedMoment(QStringLiteral("remindAt")));
    return queryRecords<Reminder>(sql, table::kReminders, query, {localIso(until.addDays(1))}, &Reminder::fromRow);
}

QList<EventItem> ops::detail::unbookedEvents(Sql &sql, const QDateTime &from, const QDateTime &to)
{
    return queryRecords<EventItem>(
        sql, table::kEvents,
        QStringLiteral("SELECT * FROM events WHERE startAt < ? AND COALESCE(endAt, startAt) >= ? "
                       "AND NOT (typeof(booked) = 'integer' AND booked = 1) ORDER BY startAt"),
        {localIso(to), localIso(from)}, &EventItem::fromRow);
}

QList<MediaItem> ops::detail::seriesWithSeasonsAhead(Sql &sql)
{
    return queryRecords<MediaItem>(sql, table::kMedia,
                                   QStringLiteral("SELECT * FROM media WHERE type = 'Series' AND NOT ("
                                                  "is_int32(currentSeason) AND is_int32(totalSeasons) "
                                                  "AND NOT (currentSeason >= 1 AND currentSeason < totalSeasons)"
                                                  ") ORDER BY name COLLATE NOCASE"),
                                   {}, &MediaItem::fromRow);
}

QList<Subscription> ops::detail::renewalCandidates(Sql &sql, const QDate &today, bool monthly, bool yearly)
{
    QString where = kActiveSubs + QStringLiteral(" AND ") + kPaymentInWindow;
    if (monthly != yearly)
        where += (yearly ? QStringLiteral(" AND ") : QStringLiteral(" AND NOT ")) + kYearlyCycle;
    const QString query =
        QStringLiteral("SELECT * FROM subscriptions WHERE ") + where + QStringLiteral(" ORDER BY name COLLATE NOCASE");
    const QDate lo = today.addDays(-1);
    constexpr quint64 kLateDays = ((quint64(1) << 63) - 1) & ~((quint64(1) << 29) - 1); // bits 29 to 62
    quint64 monthDays = 0;
    for (int i = 0; i < kWindowDays; ++i) {
        const QDate d = lo.addDays(i);
        monthDays |= quint64(1) << d.day();
        // A start after the 28th pays on a shorter month's last day and, once clamped, keeps
        // that day (28 or 29) in every later month: any day from the 28th on may be its payment.
        if (d.day() >= 28)
            monthDays |= kLateDays;
    }
    const QVariantList params{dayKey(lo), qint64(monthDays), dayKey(lo.addDays(kWindowDays - 1))};
    return queryRecords<Subscription>(sql, table::kSubscriptions, query, params, &Subscription::fromRow);
}

} // namespace vexo
