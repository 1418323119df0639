// What needs the user's attention now: reminders that are due, subscriptions that renew within a
// week, unbooked events of the next two weeks and series with a newer season. Computed afresh on
// every call; the shell counts the list on its bell and the notification centre shows it.
#pragma once

#include "core/observable.h"
#include "core/records/collections.h"
#include "core/records/events.h"
#include "core/records/finance.h"
#include "core/records/reminders.h"
#include "core/records/sections.h"
#include "core/records/tone.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct PortalAlert {
    QString title;    // the thing's name
    QString subtitle; // what is the matter
    PortalSection section = PortalSection::dashboard;
    QString icon;            // glyph name of the icon font
    Tone color = Tone::warn; // warn or err; the views resolve it in the current palette

    bool operator==(const PortalAlert &) const = default;
};

class AlertsService : public QObject {
    Q_OBJECT
public:
    static AlertsService &instance();

    // The list at the process clock's moment: reminders, renewals, events, seasons, each in the
    // order its query gives. Database failures are not caught.
    QCoro::Task<QList<PortalAlert>> compute();
    QCoro::Task<QList<PortalAlert>> computeAt(QDateTime now);

    // The three switches; each is on only when its setting is "1".
    QCoro::Task<bool> monthlySubAlerts(); // "alert_subs_monthly", off when missing
    QCoro::Task<bool> yearlySubAlerts();  // "alert_subs_yearly", on when missing
    QCoro::Task<bool> newSeasonAlerts();  // "alert_new_seasons", off when missing

    // 1 asks the shell to bring the window forward and open the notification centre (a click on
    // a reminder's notification); the shell answers and sets it back to 0.
    ObservableInt openCenter;

    // One record's alert, or none. compute applies these to the rows it reads.
    static std::optional<PortalAlert> reminderAlert(const Reminder &r, const QDateTime &now);
    // Whole days to the next payment when the subscription is due for an alert (0 to 7).
    static std::optional<qint64> renewalDays(const Subscription &s, const QDateTime &now, bool monthlyOn,
                                             bool yearlyOn);
    static PortalAlert renewalAlert(const Subscription &s, qint64 days); // amounts in the active currency
    static std::optional<PortalAlert> eventAlert(const EventItem &e, const QDateTime &now);
    static std::optional<PortalAlert> seasonAlert(const MediaItem &m);

    // Whole days between two moments, truncated towards zero (negative when `to` is earlier).
    static qint64 wholeDays(const QDateTime &from, const QDateTime &to);
    static bool isYearlyCycle(const QString &cycle);
};

} // namespace vexo
