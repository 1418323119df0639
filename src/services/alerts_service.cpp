/*
 * Gathers reminders, subscriptions, events and series from the database and turns those that need
 * attention into alerts. computeAt runs one database job that reads the switches and collects
 * candidates, then builds the list from them after the await. The rules are static functions that
 * take the moment as an argument, so one value of now holds for the queries, the filters and the
 * wording.
 */
#include "services/alerts_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/alerts_ops.h"
#include "core/settings/films_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/subs_settings.h"
#include "core/store_reader.h"

namespace vexo {

namespace {

// A fixed 24 hours, not a calendar day, so a day with a clock change is not treated specially.
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
// Used both for the query's limit and in reminderAlert; the two must agree, or due reminders would
// be missed.
constexpr qint64 kReminderLeadSecs = 12 * 60 * 60;

// What the job hands back. The two halves that run at the same time fill different lists, so they
// need no lock between them.
struct Candidates {
    QList<Reminder> reminders;
    QList<QPair<Subscription, qint64>> renewals;
    QList<EventItem> events;
    QList<MediaItem> series;
};

// Subscriptions renewing within the alert window, with their days left, in name order.
QList<QPair<Subscription, qint64>> renewalsDue(Sql &sql, const QDateTime &now, bool monthly, bool yearly)
{
    QList<QPair<Subscription, qint64>> out;
    for (Subscription &s : ops::detail::renewalCandidates(sql, now.date(), monthly, yearly))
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
    // 47 hours give 1, and 5 hours in the past give 0, not -1.
    return from.msecsTo(to) / kDayMs; // integer division truncates towards zero
}

// A cycle of any other length than twelve months falls under the monthly switch in renewalDays.
bool AlertsService::isYearlyCycle(const QString &cycle) { return Subscription::cycleMonthsOf(cycle) == 12; }

std::optional<PortalAlert> AlertsService::reminderAlert(const Reminder &r, const QDateTime &now)
{
    // At 08:00 a reminder for 20:00 is in and one for 20:01 is not.
    if (r.done || r.remindAt > now.addSecs(kReminderLeadSecs))
        return std::nullopt;
    // A reminder for exactly this moment is still due soon, not overdue.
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
    // Counted to the midnight that starts the payment day. At 10:00, a payment tomorrow is 14
    // hours off and gives 0; one today is 10 hours back and gives 0 too. One eight dates ahead
    // gives 7 and is still in.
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
    // Red for 0 to 2 days, the warning tone for 3 to 7. The day count is trusted to come from
    // renewalDays.
    return PortalAlert{s.name, QStringLiteral("Renews in ") + when + QStringLiteral(" \u00B7 ") + Money::fmt(s.price),
                       PortalSection::subscriptions, QStringLiteral("autorenew"), days <= 2 ? Tone::err : Tone::warn};
}

// Looks only at the booking; computeAt sets the two-week window through its query.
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
    // Someone on season 2 of 3 gets an alert, on 3 of 3 none. A current season below 1 gives none
    // either.
    if (!m.isSeries() || m.totalSeasons < 1 || m.currentSeason < 1 || m.currentSeason >= m.totalSeasons)
        return std::nullopt;
    return PortalAlert{
        m.name,
        QStringLiteral("New season out \u2014 you're on S%1, S%2 available").arg(m.currentSeason).arg(m.totalSeasons),
        PortalSection::backlog, QStringLiteral("new_releases"), Tone::warn};
}

// This and the next two each read a single switch. computeAt does not use them, as it reads the
// same three settings inside its own job.
QCoro::Task<bool> AlertsService::monthlySubAlerts() { co_return co_await settings::get(subs::kAlertsMonthly); }

QCoro::Task<bool> AlertsService::yearlySubAlerts() { co_return co_await settings::get(subs::kAlertsYearly); }

QCoro::Task<bool> AlertsService::newSeasonAlerts()
{
    co_return co_await settings::get(films_settings::kAlertNewSeasons);
}

// The clock is read once here, so the steps cannot disagree about the time.
QCoro::Task<QList<PortalAlert>> AlertsService::compute() { return computeAt(Clock::current()); }

QCoro::Task<QList<PortalAlert>> AlertsService::computeAt(QDateTime now)
{
    // One trip to the worker. Reminders, events and series are read on the store's reader on a
    // pool thread while the worker reads subscriptions: every table is scanned whole, and the two
    // halves take about as long. The subscription rules run there too, since every active
    // subscription has to be looked at.
    auto job = AppDb::instance().run([now](Sql &sql) {
        const settings::Stored switches = settings::getAll(
            sql, {films_settings::kAlertNewSeasons.name(), subs::kAlertsMonthly.name(), subs::kAlertsYearly.name()});
        const bool seasons = switches.get(films_settings::kAlertNewSeasons);
        const bool monthly = switches.get(subs::kAlertsMonthly);
        const bool yearly = switches.get(subs::kAlertsYearly);
        // Both lambdas below hold c by reference, so it has to outlive them and may be returned
        // only when both are done.
        Candidates c;
        StoreReader::instance().beside(
            sql,
            [&c, now, seasons](Sql &conn) {
                // The loop variable is a non-const reference so that a kept reminder can be moved
                // out of the query's result.
                for (Reminder &r : ops::detail::remindersDueBy(conn, now.addSecs(kReminderLeadSecs)))
                    if (reminderAlert(r, now))
                        c.reminders.append(std::move(r));
                c.events = ops::detail::unbookedEvents(conn, now, now.addDays(14));
                if (seasons)
                    c.series = ops::detail::seriesWithSeasonsAhead(conn);
            },
            [&c, now, monthly, yearly](Sql &main) {
                // With both switches off the subscriptions are not read at all.
                if (monthly || yearly)
                    c.renewals = renewalsDue(main, now, monthly, yearly);
            });
        return c;
    });

    const Candidates c = co_await job;

    QList<PortalAlert> out;
    // The same rule with the same now as in the job, so what passed there passes again; this time
    // the alert itself is kept.
    for (const Reminder &r : c.reminders)
        if (auto a = reminderAlert(r, now))
            out.append(std::move(*a));
    // The days were worked out in the job and travel with the subscription.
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
