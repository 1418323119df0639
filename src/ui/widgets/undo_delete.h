// The Undo of a delete that took other records with it: "Deleted "<name>"" with "Undo" for five
// seconds, as every delete shows; Undo puts back every row the delete removed.
#pragma once

#include "core/ops/removal_ops.h"

#include <QString>
#include <memory>

class QWidget;

namespace vexo {

void showUndoDelete(QWidget *anchor, const QString &name, RemovedRows removed);

// Awaits a delete that answers what it removed and keeps the answer in `into`: the write an
// editor's commit runs.
QCoro::Task<> keepRemoved(QCoro::Task<RemovedRows> deleting, std::shared_ptr<RemovedRows> into);

} // namespace vexo
