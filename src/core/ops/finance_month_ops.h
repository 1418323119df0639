// What the finances view writes while it loads: the carry-over of recurring entries and the
// month's net-worth snapshot. Each runs as one job of the store's worker.
#pragma once

#include "core/records/finance.h"

#include <QDateTime>
#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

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
