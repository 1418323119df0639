// What the finances view reads and writes while it loads: the carry-over of recurring entries,
// the month's net-worth snapshot, one month's entries and the sums of all of them. Each runs as
// one job of the store's worker.
#pragma once

#include "core/records/finance.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// What entries add up to for one book, month, kind and category (as stored, untrimmed), in
// whole cents. A list of these may name a group more than once; its parts are added.
struct FinMonthSum {
    std::optional<qint64> profileId;
    QDate month; // its first day
    QString kind;
    QString category;
    qint64 cents = 0;
    bool operator==(const FinMonthSum &) const = default;
};

// One part per entry: its book, month, kind, category and amount in cents.
QList<FinMonthSum> finMonthSumsOf(const QList<FinEntry> &entries);

namespace ops {

// The entries of the month of `month`, every book, newest first.
QCoro::Task<QList<FinEntry>> finEntriesOfMonth(AppDb &db, QDate month);
// One book's entries (none: Personal), of the month of `month` or of all time, newest first.
QCoro::Task<QList<FinEntry>> finEntriesOfBook(AppDb &db, std::optional<qint64> profileId, std::optional<QDate> month);
// Every entry's amount added up per book, month, kind and category.
QCoro::Task<QList<FinMonthSum>> finMonthSums(AppDb &db);
// The amounts of the entries dated at or after `since`, added up per kind, in whole cents.
QCoro::Task<QMap<QString, qint64>> finCentsByKindSince(AppDb &db, QDateTime since);

// Carries recurring entries into the month of `now` (recurringCopies). The month is read and
// the copies saved in one job, so overlapping loads never save a copy twice. Advances the
// counters once when anything was saved; answers how many copies were saved.
QCoro::Task<int> materializeRecurring(AppDb &db, QDateTime now);

struct SnapshotRefresh {
    QList<NetWorthSnapshot> snapshots; // every month, oldest first
    bool wrote = false;
};
// Stores `snapshot` as its month's row unless the stored one is within 0.01 on every figure;
// advances no counter (the view that writes it is loading). Answers every snapshot.
QCoro::Task<SnapshotRefresh> refreshNetWorthSnapshot(AppDb &db, NetWorthSnapshot snapshot);

} // namespace ops
} // namespace vexo
