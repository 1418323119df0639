// Everything the subscriptions section shows, read in one load: the subscriptions with their
// next payments worked out once (never inside a sort), the totals and the two alert switches.
// No widgets: the screen applies a snapshot; tests and the benchmark run the load alone.
#pragma once

#include "core/records/finance.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/theme.h"

#include <QDate>
#include <QList>
#include <QString>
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

struct SubsSnapshot {
    QList<SubRow> rows; // by name, ignoring case
    bool alertsYearly = true;
    bool alertsMonthly = false;
    double monthlyTotal = 0, yearlyTotal = 0;
    int activeCount = 0;
    QStringList categories; // distinct, non-empty, character-code order
    QList<int> band;        // rows renewing within 30 days, soonest first
};

SubsSnapshot subsSnapshotOf(QList<Subscription> subs, const QDate &today, bool yearly, bool monthly);
// Reads the subscriptions, then the two alert settings. Throws when a read fails.
QCoro::Task<SubsSnapshot> loadSubscriptions();
SectionLoader<SubsSnapshot> subscriptionsLoader();

struct SubsFilter {
    std::optional<QString> status, cycle, category;
    QString sort = QStringLiteral("due"); // "due", "costM", "category", "name"
    bool operator==(const SubsFilter &) const = default;
};
// Indices into `s.rows`, filtered and sorted by keys computed at load.
QList<int> subsFiltered(const SubsSnapshot &s, const SubsFilter &f);

// err up to 7 days, warn up to 30, muted beyond.
VColor subsDueColor(int days);
QString subsBandDue(int days);   // "today!", "in 1 day", "in 5 days"
QString subsRowDue(int days);    // "today", "1 d"
QString subsMobileDue(int days); // "today", "in 1d"
QString subsAlertsLabel(bool yearly, bool monthly);
// The narrow row's second line: "Monthly · next 5 Jun · won't renew · paused".
QString subsMobileLine(const SubRow &r);
QString subsMonthlyPill(double total);
QString subsYearlyPill(double total);

} // namespace vexo
