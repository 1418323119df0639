// Everything the finances section shows, read in one load, and the figures derived from it for
// one selection (profile, month, kind). No widgets: the screen applies a snapshot; tests and the
// benchmark run the load alone.
#pragma once

#include "core/clock.h"
#include "core/ops/fin_sums.h"
#include "core/ops/finance_ops.h"
#include "core/records/collections.h"
#include "core/records/finance.h"
#include "ui/kit/section_loader.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct FinSnapshot {
    QDate month;             // the first day of the month read
    QList<FinEntry> entries; // that month's entries of every profile, newest first
    // Every profile's money per month, the current month and the eleven before it (fireWindow).
    QList<FinSum> monthSums;
    // Every profile's money of the month read, by category (finMonthQuery).
    QList<FinSum> monthCategories;
    SubscriptionCosts subs; // the active subscriptions
    double savings = 0;
    double houseBought = 0, housePaid = 0, houseWorth = 0;
    double inventoryValue = 0;
    QList<DebtItem> debts;
    double totalDebt = 0;
    QList<FinProfile> profiles;
    std::optional<qint64> profileId; // none: Personal
    QMap<QString, double> budgets;
    QList<double> savingsSeries;  // oldest first
    QList<double> netWorthSeries; // oldest month first
    int carried = 0;              // copies saved by this load's carry-over
};

// The load, in its order: carry-over, the entries of `month` (none: this month), its sums, the
// twelve months' sums, subscriptions, settings, inventory, debts, the month's net-worth snapshot,
// profiles, budgets. Throws when a read fails.
QCoro::Task<FinSnapshot> loadFinances(QDate month = {});
// The section's loader; `month` answers the month on show.
SectionLoader<FinSnapshot> financesLoader(std::function<QDate()> month);
// The sums of the month shown: every book by category.
FinSumsQuery finMonthQuery(const QDate &month);

// The pieces of the load that are plain rules. Sums are added in whole cents.
double inventoryValueOf(const QList<InventoryItem> &items);
QList<double> savingsSeriesOf(const QString &json);
QMap<QString, double> budgetsOf(const QString &json);
std::optional<qint64> profileIdOf(const QString &text, const QList<FinProfile> &profiles);
double houseEquityOf(double worth, double bought, double paid);
double netWorthOf(double liquid, double inventory, double houseEquity, double debt);
QString profileNameOf(std::optional<qint64> id, const QList<FinProfile> &profiles);

// One month of the twelve-month trend.
struct FinTrendMonth {
    QString label; // "MMM"
    double income = 0, expense = 0;
    bool operator==(const FinTrendMonth &) const = default;
};

// What the cash-flow tab shows for one selection; computed once per load and selection, not
// on every repaint.
struct FinView {
    QList<qsizetype> prof;                        // indices into FinSnapshot::entries of the selected book
    QList<FinEntry> month;                        // the book's entries of the month, kind filter applied, newest first
    double income = 0, expense = 0, invested = 0; // the month's sums; the kind filter does not apply
    QString profileName;
    bool personal = true;
    double subs = 0;                       // subscriptions per month counted against the book (Personal only)
    double net = 0;                        // income − expense − subs; investments do not lower it
    FireStats fire;                        // the last twelve months up to today
    QMap<QString, double> spendByCategory; // the month's expenses by trimmed category, "Other" without one
    QList<FinTrendMonth> trend;            // twelve months up to today's, oldest first
};
FinView deriveFinView(const FinSnapshot &s, std::optional<qint64> profileId, const QDate &month,
                      const std::optional<QString> &kindFilter, const QDateTime &now = Clock::current());

} // namespace vexo
