#include "services/alerts_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/record_io.h"
#include "core/settings/films_settings.h"
#include "core/settings/subs_settings.h"

#include <QtConcurrent/QtConcurrentRun>

namespace vexo {

namespace {

const QString kMonthlyKey = QString::fromLatin1(subs::kAlertsMonthly);
const QString kYearlyKey = QString::fromLatin1(subs::kAlertsYearly);
const QString kSeasonsKey = QString::fromLatin1(films_settings::kAlertNewSeasons);

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr qint64 kReminderLeadSecs = 12 * 60 * 60;

bool switchOn(const std::optional<QString> &stored, bool whenMissing)
{
    return stored ? *stored == QLatin1String("1") : whenMissing;
}

std::optional<QString> readSetting(Sql &sql, const QString &key)
{
    const auto row = sql.queryOne(QStringLiteral("SELECT value FROM settings WHERE key=?"), {key});
    if (!row)
        return std::nullopt;
    return row->text(u"value");
}

// The rows below are what the full lists would give after the alert rules, read with narrower
// queries so that 100k-row tables stay cheap. Every narrowing only drops rows the rules in C++
// would drop anyway; anything the SQL cannot judge safely (odd text, mistyped columns) is read
// and left to those rules.

// The stored form of a moment (is_stored_moment, a function of the store's connection): for it,
// text order is time order (up to a clock change) and the first ten characters are the date.
QString storedMoment(const QString &col) { return QStringLiteral("is_stored_moment(%1)").arg(col); }

// Open general reminders up to the lead time, in remindAt order. The text bound is a day wider
// than the lead time (clock changes, microseconds), and forms other than the stored one are
// always read.
const QString kRemindersQuery =
    QStringLiteral("SELECT * FROM reminders WHERE done = 0 AND projectId IS NULL AND (remindAt <= ? OR NOT %1) "
                   "ORDER BY remindAt")
        .arg(storedMoment(QStringLiteral("remindAt")));

// Subscriptions whose next payment could fall in the window, which is a day wider on each side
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
// A cycle reads as yearly only when it is text beginning with y or Y.
const QString kYearlyCycle = QStringLiteral("(typeof(cycle) = 'text' AND cycle GLOB '[yY]*')");

// Series whose seasons could give an alert: only plain integer seasons that plainly fail the rule
// are left out (the record reads other values its own way).
const QString kSeriesQuery = QStringLiteral("SELECT * FROM media WHERE type = 'Series' AND NOT ("
                                            "is_int32(currentSeason) AND is_int32(totalSeasons) "
                                            "AND NOT (currentSeason >= 1 AND currentSeason < totalSeasons)"
                                            ") ORDER BY name COLLATE NOCASE");

// Events of the next two weeks (the same range as the store's eventsInRange) that are not plainly
// booked: a booked flag stored as anything but the integer 1 is left to the record.
const QString kEventsQuery = QStringLiteral("SELECT * FROM events WHERE startAt < ? AND COALESCE(endAt, startAt) >= ? "
                                            "AND NOT (typeof(booked) = 'integer' AND booked = 1) ORDER BY startAt");

struct Candidates {
    QList<Reminder> reminders;
    QList<QPair<Subscription, qint64>> renewals;
    QList<EventItem> events;
    QList<MediaItem> series;
};

// Subscriptions renewing within the alert window, with their days left, in name order.
QList<QPair<Subscription, qint64>> renewalsDue(Sql &sql, const QDateTime &now, bool monthly, bool yearly)
{
    QString where = kActiveSubs + QStringLiteral(" AND ") + kPaymentInWindow;
    if (monthly != yearly)
        where += (yearly ? QStringLiteral(" AND ") : QStringLiteral(" AND NOT ")) + kYearlyCycle;
    const QString query =
        QStringLiteral("SELECT * FROM subscriptions WHERE ") + where + QStringLiteral(" ORDER BY name COLLATE NOCASE");
    const QDate lo = now.date().addDays(-1);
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
    QList<QPair<Subscription, qint64>> out;
    for (Subscription &s :
         queryRecords<Subscription>(sql, QStringLiteral("subscriptions"), query, params, &Subscription::fromRow))
        if (const auto days = AlertsService::renewalDays(s, now, monthly, yearly))
            out.append({std::move(s), *days});
    return out;
}

} // namespace

AlertsService &AlertsService::instance()
{
    static AlertsService service;
    return service;
}

qint64 AlertsService::wholeDays(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / kDayMs; // integer division truncates towards zero
}

bool AlertsService::isYearlyCycle(const QString &cycle) { return cycle.toLower().startsWith(QLatin1Char('y')); }

std::optional<PortalAlert> AlertsService::reminderAlert(const Reminder &r, const QDateTime &now)
{
    if (r.done || r.remindAt > now.addSecs(kReminderLeadSecs))
        return std::nullopt;
    const bool overdue = r.remindAt < now;
    return PortalAlert{r.title, overdue ? QStringLiteral("Reminder overdue") : QStringLiteral("Reminder due soon"),
                       PortalSection::dashboard, QStringLiteral("notifications_active"),
                       overdue ? Tone::err : Tone::warn};
}

std::optional<qint64> AlertsService::renewalDays(const Subscription &s, const QDateTime &now, bool monthlyOn,
                                                 bool yearlyOn)
{
    const QDate today = now.date();
    if (s.status != QLatin1String("Active") || s.endedOn(today))
        return std::nullopt;
    if (!(isYearlyCycle(s.cycle) ? yearlyOn : monthlyOn))
        return std::nullopt;
    const auto next = s.nextPaymentOn(today);
    if (!next)
        return std::nullopt;
    const qint64 days = wholeDays(now, next->startOfDay());
    if (days < 0 || days > 7)
        return std::nullopt;
    return days;
}

PortalAlert AlertsService::renewalAlert(const Subscription &s, qint64 days)
{
    const QString when = days == 0
                             ? QStringLiteral("less than a day")
                             : QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    return PortalAlert{s.name, QStringLiteral("Renews in ") + when + QStringLiteral(" \u00B7 ") + Money::fmt(s.price),
                       PortalSection::subscriptions, QStringLiteral("autorenew"), days <= 2 ? Tone::err : Tone::warn};
}

std::optional<PortalAlert> AlertsService::eventAlert(const EventItem &e, const QDateTime &now)
{
    if (e.booked)
        return std::nullopt;
    return PortalAlert{e.title,
                       QStringLiteral("Not booked yet \u2014 starts %1 day(s) from now").arg(wholeDays(now, e.startAt)),
                       PortalSection::events, QStringLiteral("pending_actions"), Tone::warn};
}

std::optional<PortalAlert> AlertsService::seasonAlert(const MediaItem &m)
{
    if (!m.isSeries() || m.totalSeasons < 1 || m.currentSeason < 1 || m.currentSeason >= m.totalSeasons)
        return std::nullopt;
    return PortalAlert{
        m.name,
        QStringLiteral("New season out \u2014 you're on S%1, S%2 available").arg(m.currentSeason).arg(m.totalSeasons),
        PortalSection::backlog, QStringLiteral("new_releases"), Tone::warn};
}

QCoro::Task<bool> AlertsService::monthlySubAlerts()
{
    const auto v = co_await AppDb::instance().getSetting(kMonthlyKey);
    co_return switchOn(v, false);
}

QCoro::Task<bool> AlertsService::yearlySubAlerts()
{
    const auto v = co_await AppDb::instance().getSetting(kYearlyKey);
    co_return switchOn(v, true);
}

QCoro::Task<bool> AlertsService::newSeasonAlerts()
{
    const auto v = co_await AppDb::instance().getSetting(kSeasonsKey);
    co_return switchOn(v, false);
}

QCoro::Task<QList<PortalAlert>> AlertsService::compute() { return computeAt(Clock::current()); }

QCoro::Task<QList<PortalAlert>> AlertsService::computeAt(QDateTime now)
{
    AppDb &db = AppDb::instance();
    // One trip to the worker. Reminders, events and series are read on the store's second
    // connection on a pool thread while the worker reads subscriptions: every table is scanned
    // whole, and the two halves take about as long. The subscription rules run there too, since
    // every active subscription has to be looked at.
    auto job = db.run([now, &db](Sql &sql) {
        const bool seasons = switchOn(readSetting(sql, kSeasonsKey), false);
        const bool monthly = switchOn(readSetting(sql, kMonthlyKey), false);
        const bool yearly = switchOn(readSetting(sql, kYearlyKey), true);

        struct Side {
            Candidates found;
            std::exception_ptr error;
        };
        const auto readSide = [now, seasons](Sql &conn) {
            Side out;
            try {
                const QString bound = localIso(now.addSecs(kReminderLeadSecs).addDays(1));
                for (Reminder &r : queryRecords<Reminder>(conn, QStringLiteral("reminders"), kRemindersQuery, {bound},
                                                          &Reminder::fromRow))
                    if (reminderAlert(r, now))
                        out.found.reminders.append(std::move(r));
                out.found.events =
                    queryRecords<EventItem>(conn, QStringLiteral("events"), kEventsQuery,
                                            {localIso(now.addDays(14)), localIso(now)}, &EventItem::fromRow);
                if (seasons)
                    out.found.series =
                        queryRecords<MediaItem>(conn, QStringLiteral("media"), kSeriesQuery, {}, &MediaItem::fromRow);
            } catch (...) {
                out.error = std::current_exception();
            }
            return out;
        };
        Sql *side = db.sideReader();
        QFuture<Side> sideJob;
        if (side)
            sideJob = QtConcurrent::run([side, readSide] { return readSide(*side); });

        // The side job always ends before this job does, also when the subscriptions fail: its
        // connection must be idle when the next job, or the store's close, comes.
        QList<QPair<Subscription, qint64>> renewals;
        std::exception_ptr failed;
        try {
            if (monthly || yearly)
                renewals = renewalsDue(sql, now, monthly, yearly);
        } catch (...) {
            failed = std::current_exception();
        }
        // Waiting on a side job that has not started yet runs it here, which is as correct.
        Side rest = side ? sideJob.result() : failed ? Side{} : readSide(sql);
        for (const std::exception_ptr &error : {failed, rest.error})
            if (error)
                std::rethrow_exception(error);
        Candidates c = std::move(rest.found);
        c.renewals = std::move(renewals);
        return c;
    });

    const Candidates c = co_await job;

    QList<PortalAlert> out;
    for (const Reminder &r : c.reminders)
        if (auto a = reminderAlert(r, now))
            out.append(std::move(*a));
    for (const auto &[s, days] : c.renewals)
        out.append(renewalAlert(s, days));
    for (const EventItem &e : c.events)
        if (auto a = eventAlert(e, now))
            out.append(std::move(*a));
    for (const MediaItem &m : c.series)
        if (auto a = seasonAlert(m))
            out.append(std::move(*a));
    co_return out;
}

} // namespace vexo
