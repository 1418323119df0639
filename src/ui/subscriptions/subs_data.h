// Everything the subscriptions section shows, read in one load: the subscriptions with their
// next payments worked out once (never inside a sort), the totals and the two alert switches.
// No widgets: the screen applies a snapshot; tests and the benchmark run the load alone.
#pragma once

#include "core/records/finance.h"
#include "ui/kit/section_loader.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct SubRow {
    Subscription sub;
    bool active = false;
    bool ended = false;
    std::optional<QDate> next;
    std::optional<int> daysLeft;
    double monthly = 0;
    QString nameLower; // the "name" sort key
};

// Whether two rows show the same in the list and the band: the same subscription with the same
// name, price, cycle, category, status, renewal and next payment.
bool subsLookAlike(const SubRow &a, const SubRow &b);

struct SubsFilter {
    std::optional<QString> status, cycle, category;
    QString sort = QStringLiteral("due"); // "due", "costM", "category", "name"
    bool operator==(const SubsFilter &) const = default;
};

struct SubsSnapshot {
    QList<SubRow> rows; // by name, ignoring case
    bool alertsYearly = true;
    bool alertsMonthly = false;
    double monthlyTotal = 0, yearlyTotal = 0;
    int activeCount = 0;
    QStringList categories; // distinct, non-empty, character-code order
    QList<int> band;        // rows renewing within 30 days, soonest first
    // The list as the filter in force when the load began shows it (subsFiltered), worked out
    // with the rest; a filter changed since is applied on the spot.
    SubsFilter listedFor;
    QList<int> listed;
    // Beside the snapshot shown when the load began (`comparedWith`), when both hold the same
    // subscriptions in the same order: the rows whose look differs, and whether the band holds
    // the same rows. Worked out with the rest, so that applying a reload after one edit compares
    // nothing on the interface thread.
    std::weak_ptr<const SubsSnapshot> comparedWith;
    QList<int> changed;
    bool bandSame = false;
    // Whether `shown` is the snapshot this one was compared with.
    bool comparedWithIt(const std::shared_ptr<const SubsSnapshot> &shown) const
    {
        return shown && comparedWith.lock() == shown;
    }
};

SubsSnapshot subsSnapshotOf(QList<Subscription> subs, const QDate &today, bool yearly, bool monthly);
// Notes in `fresh` how it differs from `shown` (comparedWith, changed, bandSame).
void compareSubsSnapshots(SubsSnapshot &fresh, const std::shared_ptr<const SubsSnapshot> &shown);
// Reads the subscriptions, then the two alert settings, and lists them as `filter` shows them,
// compared with `shown` when given. Throws when a read fails.
QCoro::Task<SubsSnapshot> loadSubscriptions(SubsFilter filter = {}, std::shared_ptr<const SubsSnapshot> shown = {});
// `filter` gives the filter in force when a load begins, `shown` the snapshot on screen then.
SectionLoader<SubsSnapshot> subscriptionsLoader(std::function<SubsFilter()> filter = {},
                                                std::function<std::shared_ptr<const SubsSnapshot>()> shown = {});

// Indices into `s.rows`, filtered and sorted by keys computed at load.
QList<int> subsFiltered(const SubsSnapshot &s, const SubsFilter &f);

QString subsBandDue(int days);   // "today!", "in 1 day", "in 5 days"
QString subsRowDue(int days);    // "today", "1 d"
QString subsMobileDue(int days); // "today", "in 1d"
QString subsAlertsLabel(bool yearly, bool monthly);
// The narrow row's second line: "Monthly · next 5 Jun · won't renew · paused".
QString subsMobileLine(const SubRow &r);
QString subsMonthlyPill(double total);
QString subsYearlyPill(double total);

} // namespace vexo
