// Finance entries, business profiles, debts, monthly net-worth snapshots and subscriptions.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/finance.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
QCoro::Task<QList<FinEntry>> finEntries(AppDb &db); // newest first
// Hands the entries of one book (none: Personal), newest first, one at a time to `take` on the
// store's worker, so that a file of every entry is written without a list of them all; gives
// how many there were.
QCoro::Task<int> eachFinEntryOfProfile(AppDb &db, std::optional<qint64> profileId,
                                       std::function<void(const FinEntry &)> take);
// The entries dated within [from, to), newest first.
QCoro::Task<QList<FinEntry>> finEntriesBetween(AppDb &db, QDateTime from, QDateTime to);
// The trimmed categories of the expense entries, each once, newest entry first.
QCoro::Task<QStringList> expenseCategories(AppDb &db);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveFinEntry(AppDb &db, FinEntry entry, std::optional<FinEntry> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteFinEntry(AppDb &db, qint64 id); // with its attachments, for the Undo

QCoro::Task<QList<FinProfile>> finProfiles(AppDb &db);
// With `select`, it also becomes the book the finances show, in the same transaction.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveFinProfile(AppDb &db, FinProfile profile, bool select = false,
                                   std::optional<FinProfile> loaded = std::nullopt);
// Its entries stay, without a profile. With `deselect`, the finances show Personal again, in the
// same transaction.
QCoro::Task<> deleteFinProfile(AppDb &db, qint64 id, bool deselect = false);

QCoro::Task<QList<DebtItem>> debts(AppDb &db); // largest remaining first
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveDebt(AppDb &db, DebtItem debt, std::optional<DebtItem> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteDebt(AppDb &db, qint64 id); // answered for the Undo

QCoro::Task<QList<NetWorthSnapshot>> netWorthSnapshots(AppDb &db);
// One row per month, named "nws:<month>" on every device; advances no counter. Answers the
// month's row id.
QCoro::Task<qint64> upsertNetWorthSnapshot(AppDb &db, NetWorthSnapshot snapshot);

QCoro::Task<QList<Subscription>> subscriptions(AppDb &db);
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveSubscription(AppDb &db, Subscription subscription,
                                     std::optional<Subscription> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteSubscription(AppDb &db, qint64 id); // answered for the Undo
} // namespace ops

} // namespace vexo
