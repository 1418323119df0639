// Finance entries, business profiles, debts, monthly net-worth snapshots and subscriptions.
#pragma once

#include "core/records/finance.h"

#include <qcoro/qcorotask.h>

namespace vexo {

class FinanceOps {
public:
    QCoro::Task<QList<FinEntry>> finEntries(); // newest first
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
