// Finance entries, business profiles, debts, monthly net-worth snapshots and subscriptions.
#pragma once

#include "core/records/finance.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// The income and expenses of one book in one month, summed by the store.
struct FinMonthSum {
    std::optional<qint64> profileId; // none: Personal
    int year = 0, month = 0;
    double income = 0, expense = 0;
    int entries = 0; // how many income and expense entries were summed
};

class FinanceOps {
public:
    QCoro::Task<QList<FinEntry>> finEntries(); // newest first
    // Hands the entries of one book (none: Personal), newest first, one at a time to `take` on the
    // store's worker, so that a file of every entry is written without a list of them all; gives
    // how many there were.
    QCoro::Task<int> eachFinEntryOfProfile(std::optional<qint64> profileId, std::function<void(const FinEntry &)> take);
    // The entries dated within [from, to), newest first.
    QCoro::Task<QList<FinEntry>> finEntriesBetween(QDateTime from, QDateTime to);
    // Every book's income and expenses of each month within [from, to).
    QCoro::Task<QList<FinMonthSum>> finMonthSums(QDateTime from, QDateTime to);
    // The trimmed categories of the expense entries, each once, newest entry first.
    QCoro::Task<QStringList> expenseCategories();
    QCoro::Task<qint64> saveFinEntry(FinEntry entry);
    QCoro::Task<> deleteFinEntry(qint64 id);

    QCoro::Task<QList<FinProfile>> finProfiles();
    QCoro::Task<qint64> saveFinProfile(FinProfile profile);
    // Its entries stay, without a profile.
    QCoro::Task<> deleteFinProfile(qint64 id);

    QCoro::Task<QList<DebtItem>> debts(); // largest remaining first
    QCoro::Task<qint64> saveDebt(DebtItem debt);
    QCoro::Task<> deleteDebt(qint64 id);

    QCoro::Task<QList<NetWorthSnapshot>> netWorthSnapshots();
    // One row per month, named "nws:<month>" on every device; advances no counter. Answers the
    // month's row id.
    QCoro::Task<qint64> upsertNetWorthSnapshot(NetWorthSnapshot snapshot);

    QCoro::Task<QList<Subscription>> subscriptions();
    QCoro::Task<qint64> saveSubscription(Subscription subscription);
    QCoro::Task<> deleteSubscription(qint64 id);
};

} // namespace vexo
